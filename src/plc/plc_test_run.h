#ifndef BRENNICK_PLC_PLC_TEST_RUN_H_
#define BRENNICK_PLC_PLC_TEST_RUN_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fake_platform.h"
#include "run/run_state.h"

namespace brennick {

// A run state for the PLC steps: the trace is on and kept in memory, stdout
// goes to the fake platform in the XML dialect, and the client is real.
struct PlcTestRun {
  static constexpr const char* kTracePath = "C:\\Sensors\\Profiler.Trc";

  std::unique_ptr<FakePlatform> ownedPlatform;
  FakePlatform& platform;
  RunState state;

  // A test may pass a fake whose hooks do more than record.
  explicit PlcTestRun(std::unique_ptr<FakePlatform> fake = std::make_unique<FakePlatform>())
      : ownedPlatform(std::move(fake)), platform(*ownedPlatform) {
    state.platform = &platform;
    state.trace = platform.CreateTraceFile(kTracePath);
    state.traceOn = true;
    state.client = std::make_unique<TS7Client>();
  }

  // A PLC on the rack-and-slot road at `address`, rack 0, slot 2.
  void AimAt(const std::string& address) {
    state.plcAddress = address;
    state.connectAddress = address;
    state.plcType = "S7-300";
  }

  // The trace texts, without time stamp and line end.
  std::vector<std::string> Trace() const {
    std::vector<std::string> texts;
    for (const std::string& line : Lines(platform.traces.at(kTracePath))) {
      texts.push_back(line.substr(9));  // "hh:mm:ss "
    }
    return texts;
  }

  // Every channel record of stdout as "label|value|unit".
  std::vector<std::string> Channels() const {
    std::vector<std::string> channels;
    std::string label, unit, value;
    for (const std::string& line : Lines(platform.out)) {
      if (Inner(line, "<Result><Channel>", "</Channel>", &label)) {
        unit.clear();
      } else if (!Inner(line, "<CustomUnit>", "</CustomUnit>", &unit) &&
                 Inner(line, "<Value>", "</Value></Result>", &value)) {
        channels.push_back(label + "|" + value + "|" + unit);
      }
    }
    return channels;
  }

  // The message of every error record on stdout.
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    const std::vector<std::string> lines = Lines(platform.out);
    std::string text;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i] == "<Error>1</Error>" && Inner(lines[i + 1], "<Text>", "</Text>", &text)) {
        errors.push_back(text);
      }
    }
    return errors;
  }

  static std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(bytes.substr(start, end - start));
    }
    return lines;
  }

  static bool Inner(const std::string& line, const std::string& open, const std::string& close,
                    std::string* inner) {
    if (line.compare(0, open.size(), open) != 0 || line.size() < open.size() + close.size() ||
        line.compare(line.size() - close.size(), close.size(), close) != 0) {
      return false;
    }
    *inner = line.substr(open.size(), line.size() - open.size() - close.size());
    return true;
  }
};

}  // namespace brennick

#endif  // BRENNICK_PLC_PLC_TEST_RUN_H_
