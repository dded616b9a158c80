#ifndef BRENNICK_PLC_CONNECTION_H_
#define BRENNICK_PLC_CONNECTION_H_

#include <string>

#include "run/run_state.h"

namespace brennick {

// Connects state.client by rack and slot (one retry) or, for a LOGO!, by TSAPs.
bool ConnectPlc(RunState& state);
// True for code 0 (traces "SPS <what>: OK"); otherwise traces the failure,
// writes one error record and sets errorFlag.
bool CheckResult(RunState& state, int code, const std::string& what);
// Four hex digits, optionally after "$"; 0 for any other text.
int HexWordToInt(const std::string& text);

}  // namespace brennick

#endif  // BRENNICK_PLC_CONNECTION_H_
