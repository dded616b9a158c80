#include "plc/client.h"
// placeholder: to be written
namespace brennick {
TS7Client::TS7Client() : handle_(Cli_Create()) {}
TS7Client::~TS7Client() { Cli_Destroy(&handle_); }
int TS7Client::SetConnectionType(uint16_t) { return 0; }
int TS7Client::SetConnectionParams(const std::string&, uint16_t, uint16_t) { return 0; }
int TS7Client::ConnectTo(const std::string&, int32_t, int32_t) { return 0; }
int TS7Client::Connect() { return 0; }
int TS7Client::Disconnect() { return 0; }
bool TS7Client::Connected() { return false; }
int32_t TS7Client::PduRequested() { return 0; }
int32_t TS7Client::PduNegotiated() { return 0; }
int TS7Client::ReadMultiVars(TS7DataItem*, int32_t) { return 0; }
int TS7Client::GetPlcDateTime(DateTime*) { return 0; }
DateTime TmToDateTime(const tm&) { return 0; }
std::string ErrorText(int) { return std::string(); }
}  // namespace brennick
