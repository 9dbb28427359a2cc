#pragma once

// Qt's X11 layer calls exit() from inside the event loop when the display goes
// away. Static objects would then be destroyed under a live application, QML
// engine and helper threads, which can crash or hang the exit and leave the
// runs going; ending at once instead lets the kernel's parent-death signal and
// the run guard end every converter's process group.
//
// While a guard lives, such an exit ends the process at once with status 1.
// Two hooks catch it: Qt's warning about the broken connection, which comes
// just before the exit(), and an exit handler for any other way out. The exit
// handler alone is not enough, because handlers of statics first used during
// the event loop (Qt Network's host lookups, say) run before it.
class EventLoopExitGuard {
public:
  EventLoopExitGuard();
  ~EventLoopExitGuard();
  EventLoopExitGuard(const EventLoopExitGuard &) = delete;
  EventLoopExitGuard &operator=(const EventLoopExitGuard &) = delete;
};
