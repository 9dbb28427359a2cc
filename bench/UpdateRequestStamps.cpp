// Benchmarks only, loaded with LD_PRELOAD into the application: prints
// "request <ns>" (CLOCK_MONOTONIC) on standard error when a window asks for a
// frame, beside the application's own "frame <ns>" stamps. A screen that draws
// only what changes leaves long gaps between frames while nothing changes; the
// wait from a request to the frame that follows is what the user can feel.
//
// It stands in for QWindow::requestUpdate(), which Qt Quick's render loops
// call whenever an item changes, and hands each call on to Qt's own.
#include <cstdio>
#include <ctime>
#include <dlfcn.h>

class QWindow;

namespace {

long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A change touches dozens of items, each asking again within microseconds;
// one stamp stands for such a burst.
constexpr long long burstNs = 100'000;

} // namespace

// NOLINTNEXTLINE(bugprone-reserved-identifier): the mangled name of QWindow::requestUpdate()
extern "C" void _ZN7QWindow13requestUpdateEv(QWindow *window) {
  using RequestUpdate = void (*)(QWindow *);
  static const auto qtRequestUpdate =
      reinterpret_cast<RequestUpdate>(dlsym(RTLD_NEXT, "_ZN7QWindow13requestUpdateEv"));
  static long long lastStamp = 0;
  const long long now = monotonicNs();
  if (now - lastStamp >= burstNs) {
    lastStamp = now;
    std::fprintf(stderr, "request %lld\n", now);
  }
  qtRequestUpdate(window);
}
