#ifndef BRENNICK_OUTPUT_TRACE_H_
#define BRENNICK_OUTPUT_TRACE_H_

#include <string>

#include "run/run_state.h"

// The profiler-mode trace log: Profiler.Trc in the sensor directory.
namespace brennick {

// Creates (or empties) the trace file and sets traceOn; false when it cannot be created.
bool OpenTrace(RunState& state);
// One line "hh:mm:ss " + text + CR LF while the trace is on; nothing otherwise.
void WriteTrace(RunState& state, const std::string& text);
// Puts the lines written so far into the file. Called before each request
// that waits for the PLC, so that a run the host has to kill still shows
// where it stood.
void FlushTrace(RunState& state);
void CloseTrace(RunState& state);

// "hh:mm:ss".
std::string FormatTime(const LocalTime& time);

}  // namespace brennick

#endif  // BRENNICK_OUTPUT_TRACE_H_
