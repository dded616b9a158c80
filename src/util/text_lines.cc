#include "util/text_lines.h"

namespace brennick {

std::vector<std::string> SplitTextLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    if (bytes[i] == '\x1a') break;  // end-of-file mark at the start of a line
    std::string line;
    bool cut = false;  // a byte 26 inside the line ended it
    while (i < n && bytes[i] != '\n') {
      char c = bytes[i++];
      if (cut || c == '\r') continue;
      if (c == '\x1a') {
        cut = true;
        continue;
      }
      line.push_back(c);
    }
    if (i < n) ++i;  // the LF
    lines.push_back(line);
  }
  return lines;
}

}  // namespace brennick
