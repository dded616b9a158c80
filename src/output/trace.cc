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
  char text[32];
  if (time.hour >= 0 && time.hour <= 99 && time.minute >= 0 && time.minute <= 99 &&
      time.second >= 0 && time.second <= 99) {
    // The clock's own values: cheaper than a formatted print, once per line.
    const char digits[] = {
        static_cast<char>('0' + time.hour / 10),   static_cast<char>('0' + time.hour % 10),   ':',
        static_cast<char>('0' + time.minute / 10), static_cast<char>('0' + time.minute % 10), ':',
        static_cast<char>('0' + time.second / 10), static_cast<char>('0' + time.second % 10)};
    return std::string(digits, sizeof digits);
  }
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
  return text;
}

}  // namespace brennick
