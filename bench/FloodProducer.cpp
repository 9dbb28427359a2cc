// The benchmarks' converter and floor producer: writes the same flood as the
// stand-in's BREVANTO_STANDIN_FLOOD=<N> (records, progress redraws, the step
// markers of the modules on its command line, the end markers last) with plain
// buffered writes, so the time it takes is the pipe's and the reader's, not its own.
//
// BREVANTO_FLOOD_STAMP=<path> makes it write "start <ns>" and "end <ns>"
// (CLOCK_MONOTONIC) to that file around the flood; BREVANTO_FLOOD_AFTER=<seconds>
// makes it wait before it starts, so a benchmark can first open another panel.
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// The seconds are widened to long long before the multiplication, so the product is formed in 64
// bits.
long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

class Output {
public:
  // Empties the buffer first when the text would not fit, so one piece is never split between two
  // fills. A text longer than the capacity is still appended whole. Nothing flushes on
  // destruction: the caller must call flush() after the last write.
  void write(std::string_view text) {
    if (m_buffer.size() + text.size() > capacity) {
      flush();
    }
    m_buffer.append(text);
  }
  void flush() {
    std::string_view rest = m_buffer;
    // A pipe may accept only part of the bytes, so the loop drops what was taken and offers the
    // rest again.
    while (!rest.empty()) {
      const ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
      if (written < 0 && errno == EINTR) {
        continue;
      }
      // Ending the process here also leaves the "end" stamp unwritten, so a broken flood does not
      // look complete.
      if (written <= 0) {
        std::exit(1);
      }
      rest.remove_prefix(static_cast<size_t>(written));
    }
    m_buffer.clear();
  }

private:
  static constexpr size_t capacity = 64 * 1024;
  std::string m_buffer;
};

// Compares whole arguments after the program name: "--convert-unet=1" would not match
// "--convert-unet".
bool hasFlag(int argc, char **argv, std::string_view flag) {
  for (int index = 1; index < argc; ++index) {
    if (flag == argv[index]) {
      return true;
    }
  }
  return false;
}

// The markers come out in the order of the checks below, whatever the order on the command line.
std::vector<std::string> stepMarkers(int argc, char **argv) {
  std::vector<std::string> markers;
  if (hasFlag(argc, argv, "--embeddings-location")) {
    markers.emplace_back("INFO:__main__:Loading embeddings\n");
  }
  const std::array<std::pair<const char *, const char *>, 5> modules{{
      {"--convert-vae-encoder", "vae_encoder"},
      {"--convert-vae-decoder", "vae_decoder"},
      {"--convert-unet", "unet"},
      {"--convert-text-encoder", "text_encoder"},
      {"--convert-safety-checker", "safety_checker"},
  }};
  for (const auto &[flag, module] : modules) {
    if (hasFlag(argc, argv, flag)) {
      markers.push_back(std::string("INFO:__main__:Converting ") + module + "\n");
    }
  }
  if (hasFlag(argc, argv, "--quantize-nbits")) {
    markers.emplace_back("INFO:__main__:Quantizing weights\n");
  }
  return markers;
}

std::vector<std::string> endMarkers(int argc, char **argv) {
  std::vector<std::string> markers;
  if (hasFlag(argc, argv, "--bundle-resources-for-brevanto")) {
    markers.emplace_back("INFO:__main__:Bundling resources for Brevanto\n");
  }
  if (hasFlag(argc, argv, "--clean-up-mlpackages")) {
    markers.emplace_back("INFO:__main__:MLPackages removed\n");
  }
  return markers;
}

// Three bars of three redraws each, the last ending its line, as tqdm draws them.
const std::array<std::array<const char *, 3>, 3> bars{{
    {"\rRunning MIL default pipeline:  33%|███▎      | 26/79 [00:00<00:01, 30.1 passes/s]",
     "\rRunning MIL default pipeline:  67%|██████▋   | 53/79 [00:01<00:00, 30.1 passes/s]",
     "\rRunning MIL default pipeline: 100%|██████████| 79/79 [00:02<00:00, 30.1 passes/s]\n"},
    {"\rRunning MIL backend_mlprogram pipeline:  33%|███▎      | 26/79 [00:00<00:01, 30.1 "
     "passes/s]",
     "\rRunning MIL backend_mlprogram pipeline:  67%|██████▋   | 53/79 [00:01<00:00, 30.1 "
     "passes/s]",
     "\rRunning MIL backend_mlprogram pipeline: 100%|██████████| 79/79 [00:02<00:00, 30.1 "
     "passes/s]\n"},
    {"\rConverting PyTorch Frontend ==> MIL Ops:  33%|███▎      | 26/79 [00:00<00:01, 30.1 "
     "passes/s]",
     "\rConverting PyTorch Frontend ==> MIL Ops:  67%|██████▋   | 53/79 [00:01<00:00, 30.1 "
     "passes/s]",
     "\rConverting PyTorch Frontend ==> MIL Ops: 100%|██████████| 79/79 [00:02<00:00, 30.1 "
     "passes/s]\n"},
}};

// Appends, so the "end" line does not erase "start"; lines of earlier runs in the same file stay
// too. Closing after each stamp hands the line over before the flood goes on. A null path or a
// failed open writes nothing.
void writeStamp(const char *path, const char *what, long long ns) {
  if (!path) {
    return;
  }
  if (FILE *file = std::fopen(path, "a")) {
    std::fprintf(file, "%s %lld\n", what, ns);
    std::fclose(file);
  }
}

} // namespace

int main(int argc, char **argv) {
  // An ignored SIGPIPE is inherited from the parent across exec; the default action ends the
  // producer once its reader is gone.
  std::signal(SIGPIPE, SIG_DFL);
  const char *countText = std::getenv("BREVANTO_STANDIN_FLOOD");
  const long long count = countText ? std::atoll(countText) : 0;
  // Unset, zero, negative and non-numeric values all end here, as atoll gives 0 for text without a
  // number.
  if (count <= 0) {
    std::fputs("flood producer: set BREVANTO_STANDIN_FLOOD=<lines>\n", stderr);
    return 1;
  }
  const char *stampPath = std::getenv("BREVANTO_FLOOD_STAMP");
  const std::vector<std::string> markers = stepMarkers(argc, argv);
  const std::vector<std::string> ends = endMarkers(argc, argv);

  // The same division as the stand-in: groups of one record and up to three
  // progress redraws, step markers spread evenly over the records.
  const long long bodyCount = std::max<long long>(count - 1 - static_cast<long long>(ends.size()),
                                                  static_cast<long long>(markers.size()));
  // Rounding up keeps the redraws at three per group or fewer. With count 100, six markers and two
  // end markers, bodyCount is 97, groups 25 and barCount 72: 1 + 25 + 72 + 2 = 100. Very small
  // counts still get every marker and at least one group, so they can exceed count.
  const long long groups =
      std::max<long long>({(bodyCount + 3) / 4, static_cast<long long>(markers.size()), 1LL});
  const long long barCount = std::max<long long>(bodyCount - groups, 0);
  size_t nextMarker = 0;

  if (const char *after = std::getenv("BREVANTO_FLOOD_AFTER")) {
    const double seconds = std::atof(after);
    // Splits fractional seconds: 1.5 becomes 1 s and 500,000,000 ns.
    const timespec pause{
        static_cast<time_t>(seconds),
        static_cast<long>((seconds - static_cast<double>(static_cast<time_t>(seconds))) * 1e9)};
    nanosleep(&pause, nullptr);
  }
  writeStamp(stampPath, "start", monotonicNs());
  Output out;
  out.write("WARNING:__main__:This is a stand-in converter: it writes placeholder files, not "
            "Core ML models\n");
  for (long long group = 0; group < groups; ++group) {
    // Marker n replaces the record of group n * groups / markers: 0, 4, 8, 12, 16 and 20 for six
    // markers in 25 groups. As groups is at least the number of markers, these positions differ
    // and none is skipped. The size check comes first and also prevents a division by zero.
    if (nextMarker < markers.size() && group == static_cast<long long>(nextMarker) * groups /
                                                    static_cast<long long>(markers.size())) {
      out.write(markers[nextMarker++]);
    } else if (group % 5 == 0) {
      out.write("WARNING:coremltools:Constant folding skipped for a dynamic shape\n");
    } else {
      char record[64];
      std::snprintf(record, sizeof record, "INFO:coremltools:Graph pass %lld finished\n",
                    group % 7);
      out.write(record);
    }
    // The difference of running totals spreads the remainder and sums exactly to barCount: 72
    // redraws over 25 groups give 2, then 3, then 3.
    const long long inGroup = barCount * (group + 1) / groups - barCount * group / groups;
    // Starts late rather than stopping early: two redraws show 67% and 100%, so a bar that is
    // drawn ends with its line feed and the next record starts on a new line.
    for (long long update = 3 - inGroup; update < 3; ++update) {
      out.write(bars[static_cast<size_t>(group % 3)][static_cast<size_t>(update)]);
    }
  }
  for (const std::string &end : ends) {
    out.write(end);
  }
  // Must precede the "end" stamp, so that the time covers the last bytes entering the pipe.
  out.flush();
  writeStamp(stampPath, "end", monotonicNs());
  return 0;
}
