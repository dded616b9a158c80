#ifndef BRENNICK_UTIL_TEXT_LINES_H_
#define BRENNICK_UTIL_TEXT_LINES_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brennick {

// The lines of a text file's bytes: a line ends at LF or CR LF; a CR not
// followed by LF is dropped and does not end the line; a byte 26 ends its
// line (the rest of that physical line is skipped) and, at the start of a
// line, ends the file; a last line without a line end is kept whole.
//
// Calls `take` with each line in turn; the view lasts until `take` returns.
void ForEachTextLine(std::string_view bytes, const std::function<void(std::string_view)>& take);
// The same lines, as a list.
std::vector<std::string> SplitTextLines(const std::string& bytes);

}  // namespace brennick

#endif  // BRENNICK_UTIL_TEXT_LINES_H_
