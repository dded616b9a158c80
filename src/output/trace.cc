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
  std::string line;
  line.reserve(text.size() + 11);
  line += FormatTime(state.platform->Now());
  line += ' ';
  line += text;
  line += "\r\n";
  state.trace->Write(line);
}

void FlushTrace(RunState& state) {
  if (state.traceOn && state.trace) state.trace->Flush();
}

void CloseTrace(RunState& state) {
  if (!state.traceOn || !state.trace) return;
  state.trace->Close();
  state.trace.reset();
}

namespace {

// At least two digits, as "%02d" writes them.
void AppendTwoDigits(std::string& out, int value) {
  if (value < 0 || value > 99) {
    out += value < 0 && value > -10 ? "-" + std::to_string(-value) : std::to_string(value);
    return;
  }
  out += static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

std::string FormatTime(const LocalTime& time) {
  std::string text;
  AppendTwoDigits(text, time.hour);
  text += ':';
  AppendTwoDigits(text, time.minute);
  text += ':';
  AppendTwoDigits(text, time.second);
  return text;
}

}  // namespace brennick
