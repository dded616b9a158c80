#include "plc/connection.h"

#include <cstdint>

#include "output/dialects.h"
#include "output/trace.h"
#include "util/text.h"

namespace brennick {

namespace {

// Snap7's connection types: PG (programming device), OP (operator panel),
// S7 Basic.
std::string ConnectionTypeName(uint16_t connectionType) {
  switch (connectionType) {
    case 1: return "PG";
    case 2: return "OP";
    case 3: return "S7 Basic";
    default: return std::string();
  }
}

// A profile writes a TSAP as "10.00": two hex digits, a separator, two more.
uint16_t TsapOf(const std::string& text) {
  return static_cast<uint16_t>(HexWordToInt(Copy(text, 1, 2) + Copy(text, 4, 2)));
}

void TracePdu(RunState& state) {
  WriteTrace(state, "PDU Requested = " + ToDecimal(state.client->PduRequested()));
  WriteTrace(state, "PDU Negotiated = " + ToDecimal(state.client->PduNegotiated()));
}

bool ConnectByRackAndSlot(RunState& state) {
  TS7Client& client = *state.client;
  client.SetConnectionType(state.connectionType);  // a refusal shows in the connect code
  WriteTrace(state, "SPS Connection-Type: " + ConnectionTypeName(state.connectionType));
  FlushTrace(state);
  int code = client.ConnectTo(state.connectAddress, state.rack, state.slot);
  if (!client.Connected()) {
    // A PLC that was busy often answers a second attempt a moment later.
    state.platform->SleepMs(2000);
    state.platform->ProcessMessages();
    WriteTrace(state, "SPS Connection failed - Retry");
    FlushTrace(state);
    code = client.ConnectTo(state.connectAddress, state.rack, state.slot);
  }
  if (CheckResult(state, code, "Unit Connection")) {
    WriteTrace(state, "SPS Connected: " + state.connectAddress + " Rack=" +
                          ToDecimal(state.rack) + ", Slot=" + ToDecimal(state.slot));
    TracePdu(state);
  }
  return code == 0;
}

// A LOGO! has no rack and slot; it is addressed by a pair of TSAPs.
bool ConnectByTsaps(RunState& state) {
  TS7Client& client = *state.client;
  client.SetConnectionParams(state.connectAddress, TsapOf(state.localTsapText),
                             TsapOf(state.remoteTsapText));
  FlushTrace(state);
  int code = client.Connect();
  if (CheckResult(state, code, "Unit Connection")) {
    WriteTrace(state, "SPS Connected: " + state.connectAddress + ", LTsap=" +
                          state.localTsapText + ", RTsap=" + state.remoteTsapText);
    TracePdu(state);
  }
  return code == 0;
}

}  // namespace

bool ConnectPlc(RunState& state) {
  return state.plcType == "LOGO!" ? ConnectByTsaps(state) : ConnectByRackAndSlot(state);
}

bool CheckResult(RunState& state, int code, const std::string& what) {
  if (code == 0) {
    WriteTrace(state, "SPS " + what + ": OK");
    return true;
  }
  // Negative codes come from the library wrapper itself and carry no text.
  const std::string failure =
      code < 0 ? "SPS Library Error (-1)" : "SPS " + Trim(ErrorText(code));
  const std::string step = Trim(what);
  WriteTrace(state, "SPS " + step + " --> " + failure);
  ReportError(state, step + ": " + failure);
  state.errorFlag = true;
  return false;
}

int HexWordToInt(const std::string& text) {
  static const std::string kDigits = "123456789ABCDEF";
  std::string word = StartsWith(text, "$") ? Copy(text, 2, 4) : text;
  if (word.size() != 4) return 0;
  word = UpperAscii(word);
  int value = 0;
  for (char digit : word) {
    value = value * 16 + static_cast<int>(Pos(std::string(1, digit), kDigits));
  }
  return value;
}

}  // namespace brennick
