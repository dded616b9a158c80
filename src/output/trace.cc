#include "output/trace.h"

#include <cstdio>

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
  state.trace->Write(FormatTime(state.platform->Now()) + " " + text + "\r\n");
}

void CloseTrace(RunState& state) {
  if (!state.traceOn || !state.trace) return;
  state.trace->Close();
  state.trace.reset();
}

std::string FormatTime(const LocalTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
  return text;
}

}  // namespace brennick
