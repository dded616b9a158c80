#ifndef BRENNICK_RUN_RUN_STATE_H_
#define BRENNICK_RUN_RUN_STATE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "plc/client.h"

namespace brennick {

enum class Dialect { kXml, kStatistic, kContext };

using ChannelNames = std::array<std::string, 128>;

// The single state record of one sensor run. Every step reads and writes its
// fields directly; it lives until the process ends.
struct RunState {
  // The OS edge and the command-line arguments after the program's name.
  Platform* platform = nullptr;
  std::vector<std::string> arguments;

  // Request, from the parameter line.
  std::string parameterLine;
  std::string selector;
  std::string areaPrefix;
  int32_t startByte = 0;
  int32_t byteCount = 0;
  int32_t baseByte = 0;
  int32_t dbNumber = 0;
  bool overviewMode = false;
  std::string areaWord;

  // Places.
  std::string workingDir;
  std::string sensorDir;
  std::string profilePath;

  Dialect dialect = Dialect::kXml;
  bool traceOn = false;
  bool errorFlag = false;

  // From the profile.
  std::string plcAddress;
  std::string rackText;
  std::string slotText;
  int32_t rack = 0;
  int32_t slot = 2;
  std::string connectAddress;
  std::string plcType;
  std::string localTsapText;
  std::string remoteTsapText;
  uint16_t connectionType = 1;
  std::string profileName;
  std::string description;
  ChannelNames inputNames;
  ChannelNames outputNames;
  ChannelNames flagNames;
  ChannelNames dbNames;

  std::unique_ptr<TS7Client> client;
  DateTime plcClock = 0;
  std::string hexText;
  std::string valueType;
  int32_t channelCount = 0;

  std::string version = "3.2";
  std::string buildDate = "18.01.22";
  std::string programName = "Brennick";

  // The open trace file in profiler mode.
  std::unique_ptr<TraceSink> trace;
};

}  // namespace brennick

#endif  // BRENNICK_RUN_RUN_STATE_H_
