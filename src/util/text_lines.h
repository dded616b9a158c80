#ifndef BRENNICK_UTIL_TEXT_LINES_H_
#define BRENNICK_UTIL_TEXT_LINES_H_

#include <string>
#include <vector>

namespace brennick {

// Splits the bytes of a text file into lines: a line ends at LF or CR LF; a
// CR not followed by LF is dropped and does not end the line; a byte 26 ends
// its line (the rest of that physical line is skipped) and, at the start of a
// line, ends the file; a last line without a line end is kept whole.
std::vector<std::string> SplitTextLines(const std::string& bytes);

}  // namespace brennick

#endif  // BRENNICK_UTIL_TEXT_LINES_H_
