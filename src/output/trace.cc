#include "output/trace.h"
// placeholder: to be written
namespace brennick {
bool OpenTrace(RunState&) { return false; }
void WriteTrace(RunState&, const std::string&) {}
void CloseTrace(RunState&) {}
std::string FormatTime(const LocalTime&) { return std::string(); }
}  // namespace brennick
