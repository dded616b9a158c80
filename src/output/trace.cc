#include "output/trace.h"

#include "util/text.h"

namespace brennick {

bool OpenTrace(RunState& state) {
  // Joined as plain texts: a sensor directory that ends in the separator
  // gives two separators in a row, which the file system accepts.
  const std::string path =
      state.sensorDir + state.platform->Paths().separator + "Profiler" + ".Trc";
  state.trace = state.platform->CreateTraceFile(path);
  if (!state.trace) return false;
  state.traceOn = true;
  return true;
}

void WriteTrace(RunState& state, const std::string& text) {
  if (!state.traceOn || !state.trace) return;
  TraceSink& trace = *state.trace;
  trace.Write(FormatTime(state.platform->Now()));
  trace.Write(" ");
  trace.Write(text);
  trace.Write("\r\n");
}

void FlushTrace(RunState& state) {
  if (state.traceOn && state.trace) state.trace->Flush();
}

void CloseTrace(RunState& state) {
  if (!state.traceOn || !state.trace) return;
  state.trace->Close();
  state.trace.reset();
}

std::string FormatTime(const LocalTime& time) {
  std::string text = TwoDigits(time.hour);
  text += ':';
  text += TwoDigits(time.minute);
  text += ':';
  text += TwoDigits(time.second);
  return text;
}

}  // namespace brennick
