#include "util/text_lines.h"

namespace brennick {

void ForEachTextLine(std::string_view bytes, const std::function<void(std::string_view)>& take) {
  std::string scratch;  // for the rare line that holds a CR of its own
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] == '\x1a') return;  // end-of-file mark at the start of a line
    const size_t lf = bytes.find('\n', at);
    const size_t next = lf == std::string_view::npos ? bytes.size() : lf + 1;
    std::string_view line = bytes.substr(at, next - at);
    line = line.substr(0, line.find('\x1a'));  // the rest of the physical line is skipped
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos) {
      scratch.clear();
      for (char c : line) {
        if (c != '\r') scratch += c;
      }
      line = scratch;
    }
    take(line);
    at = next;
  }
}

std::vector<std::string> SplitTextLines(const std::string& bytes) {
  std::vector<std::string> lines;
  ForEachTextLine(bytes, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

}  // namespace brennick
