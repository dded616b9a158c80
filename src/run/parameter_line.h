#ifndef BRENNICK_RUN_PARAMETER_LINE_H_
#define BRENNICK_RUN_PARAMETER_LINE_H_

#include <string>

#include "run/run_state.h"

namespace brennick {

// Joins arguments 1 to 5 into parameterLine.
void BuildParameterLine(RunState& state);
// Derives areaPrefix, dbNumber, selector, startByte, baseByte, byteCount and
// overviewMode. A value that does not convert is an unexpected failure.
void ParseParameterLine(RunState& state);
// The area the line names: the second word up to its first comma (empty
// without a comma), "Merkers" read as "Merker".
std::string AreaWord(const std::string& parameterLine);

}  // namespace brennick

#endif  // BRENNICK_RUN_PARAMETER_LINE_H_
