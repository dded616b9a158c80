#include "run/parameter_line.h"
// placeholder: to be written
namespace brennick {
void BuildParameterLine(RunState&) {}
void ParseParameterLine(RunState&) {}
}  // namespace brennick
