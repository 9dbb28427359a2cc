#pragma once

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// A benchmark's report keeps the real standard output; whatever the code under
// test writes there (the logger's copy, a run's echo) goes to /dev/null, as for
// a GUI started without a terminal. Null when either cannot be opened.
inline FILE *reportStreamWithOutputSilenced() {
  FILE *report = fdopen(::dup(STDOUT_FILENO), "w");
  const int devNull = ::open("/dev/null", O_WRONLY);
  if (!report || devNull < 0) {
    return nullptr;
  }
  std::fflush(stdout);
  ::dup2(devNull, STDOUT_FILENO);
  ::close(devNull);
  return report;
}
