#include "plc/connection.h"
// placeholder: to be written
namespace brennick {
bool ConnectPlc(RunState&) { return false; }
bool CheckResult(RunState&, int code, const std::string&) { return code == 0; }
int HexWordToInt(const std::string&) { return 0; }
}  // namespace brennick
