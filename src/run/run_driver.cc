#include "run/run_driver.h"

#include <exception>
#include <new>

#include "output/dialects.h"
#include "output/trace.h"
#include "plc/area_read.h"
#include "plc/connection.h"
#include "run/parameter_line.h"
#include "run/profile.h"
#include "run/run_state.h"
#include "run/sensor_directory.h"
#include "util/date_time.h"
#include "util/failure.h"
#include "util/text.h"

namespace brennick {

namespace {

const char kProfilerToken[] = "Profiler.Prf";

// The parameter line as the trace shows it: comments (" #", " (") cut off,
// a "(Par" line hidden, and "Profiler.Prf" replaced by the profile it stands for.
std::string ParametersForTrace(const RunState& state) {
  std::string line = state.parameterLine;
  if (size_t at = Pos(" #", line)) line = line.substr(0, at - 1);
  if (size_t at = Pos(" (", line)) line = line.substr(0, at - 1);
  if (StartsWith(line, "(Par")) line.clear();
  if (StartsWith(line, kProfilerToken)) line = state.profileName + Copy(line, 13, 99);
  return line;
}

void TraceIdentity(RunState& state) {
  WriteTrace(state, "SNS " + state.programName + " Ver " + state.version + " / " +
                        state.buildDate);
  WriteTrace(state, "SNS Params: " + ParametersForTrace(state));
  WriteTrace(state, "SNS IP=" + state.plcAddress + ",SPS=" + state.plcType);
  WriteTrace(state, "SPS Starting Connection...");
}

// Reads the PLC clock; false after the request failed without a return code
// (an exception out of the library call), which has been reported as error 1008.
bool ReadPlcClock(RunState& state) {
  FlushTrace(state);
  try {
    state.client->GetPlcDateTime(&state.plcClock);  // a refused request keeps the zero value
  } catch (const std::exception&) {
    ReportFatal(state, "Error 1008: SPS Date/Time failed...");
    return false;
  }
  WriteTrace(state, "PDU Date/Time: " + FormatShortDate(state.plcClock) + " " +
                        FormatLongTime(state.plcClock).substr(0, 5));
  return true;
}

std::string SummaryText(const RunState& state) {
  std::string kind = Contains(state.parameterLine, "OverView") ? "SPS-Bytes" : "Byte-Values";
  return "(SPS) " + state.description + ": " + kind + " for " + state.areaWord;
}

// Steps 1 to 26 of a run; returns the exit status of the run's own endings.
int Run(RunState& state) {
  state.workingDir = state.platform->CurrentDirectory();
  BuildParameterLine(state);
  if (!FindSensorDirectory(state)) return 0;
  ParseParameterLine(state);
  const bool profiler = Contains(state.parameterLine, kProfilerToken);
  if (profiler && !OpenTrace(state)) {
    state.platform->WriteOut("* Trace-File failed...\r\n");
    state.platform->SleepMs(1000);
    return 0;
  }
  if (!LoadProfile(state)) return 0;
  TraceIdentity(state);

  state.client = std::make_unique<TS7Client>();
  WriteHeader(state);
  if (ConnectPlc(state)) {
    if (state.plcType != "LOGO!" && !ReadPlcClock(state)) return 0;
    state.areaWord = AreaWord(state.parameterLine);
    ReadArea(state, state.areaWord);
    if (!state.errorFlag) WriteSummary(state, SummaryText(state));
    state.client->Disconnect();
  }
  WriteFooter(state);
  WriteTrace(state, "SPS Ending Connection...");
  state.client.reset();
  if (state.traceOn) CloseTrace(state);
  if (!profiler) state.platform->SleepMs(2000);
  return 0;
}

int Fail(Platform& platform, const std::string& report) {
  try {
    platform.FlushOut();  // what the run wrote before the failure stays
  } catch (const std::exception&) {
    // standard output is gone; the report still goes to standard error
  }
  platform.WriteErr(report + "\n");
  return 1;
}

}  // namespace

int RunSensor(Platform& platform, const std::vector<std::string>& arguments) {
  try {
    RunState state;
    state.platform = &platform;
    state.arguments = arguments;
    const int status = Run(state);
    platform.FlushOut();
    return status;
  } catch (const UnexpectedFailure& failure) {
    return Fail(platform, FailureReport(failure));
  } catch (const std::bad_alloc&) {
    return Fail(platform, "Out of memory");
  } catch (const std::exception& failure) {
    return Fail(platform, std::string("Unexpected failure: ") + failure.what());
  }
}

}  // namespace brennick
