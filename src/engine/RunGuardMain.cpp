// brevanto-run-guard: kills the converters' process groups that the application
// leaves behind when it dies without ending them (SIGKILL, a crash). The kernel's
// parent-death signal reaches the converter only, not the helpers it started.
//
// The application names each live group on the socket given as the only argument,
// a line "+<group>" when a run starts and "-<group>" once the run has ended its
// group. Only the application holds the other end, so end of file means it is
// gone: every group still named is killed, then the guard exits.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

void apply(const std::string &line, std::set<pid_t> &groups) {
  if (line.size() < 2 || (line[0] != '+' && line[0] != '-')) {
    return;
  }
  char *end = nullptr;
  const long group = std::strtol(line.c_str() + 1, &end, 10);
  // Group 0 and 1 would be the guard's own group and every process there is.
  if (*end != '\0' || group <= 1) {
    return;
  }
  if (line[0] == '+') {
    groups.insert(pid_t(group));
  } else {
    groups.erase(pid_t(group));
  }
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    return 2;
  }
  const int socket = std::atoi(argv[1]);
  // A terminal's Ctrl+C or hang-up is the application's to handle; the guard
  // stays until the application has gone.
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGHUP, SIG_IGN);

  std::set<pid_t> groups;
  std::string line;
  char buffer[512];
  for (;;) {
    const ssize_t count = ::read(socket, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    for (ssize_t index = 0; index < count; ++index) {
      if (buffer[index] == '\n') {
        apply(line, groups);
        line.clear();
      } else if (line.size() < 32) {
        line += buffer[index];
      }
    }
  }
  for (const pid_t group : groups) {
    ::kill(-group, SIGKILL);
  }
  return 0;
}
