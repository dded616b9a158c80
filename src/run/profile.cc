#include "run/profile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "output/dialects.h"
#include "util/failure.h"
#include "util/text.h"
#include "util/text_lines.h"

namespace brennick {

namespace {

// Index 127 is never stored: an index must be below this.
const int64_t kIndexLimit = 127;
const long kKeyLength = 13;

// Stores the value of a key line; any other line is left alone.
void ReadKeyLine(RunState& state, std::string_view line) {
  struct Key {
    const char* prefix;
    std::string RunState::*field;
  };
  static const Key kKeys[] = {
      {"IP-Addr....: ", &RunState::plcAddress},   {"SPS-Rack...: ", &RunState::rackText},
      {"SPS-Slot...: ", &RunState::slotText},     {"SPS-Type...: ", &RunState::plcType},
      {"SPS-Local..: ", &RunState::localTsapText}, {"SPS-Remote.: ", &RunState::remoteTsapText},
      {"SPS-ConTyp.: ", nullptr},                  {"SPS-Profile: ", &RunState::profileName},
      {"Description: ", &RunState::description},
  };
  // Every key ends in ": "; most lines are channel lines and stop here.
  if (line.size() < static_cast<size_t>(kKeyLength) || line.substr(11, 2) != ": ") return;
  const std::string_view head = line.substr(0, kKeyLength);
  for (const Key& key : kKeys) {
    if (head != key.prefix) continue;
    if (key.field != nullptr) {
      state.*key.field = Copy(line, kKeyLength + 1, 99);
    } else {
      // "PG", "OP", "S7 Basic": the first letter's place in "POS"; 0 otherwise.
      state.connectionType = static_cast<uint16_t>(Pos(Copy(line, kKeyLength + 1, 1), "POS"));
    }
    return;  // a line matches one prefix only
  }
}

// "* DB5.DBB3: x" becomes "* DB3: x", so that data-block lines take the
// byte-number form of the other areas. Other lines stay as they are.
std::string_view ChannelLine(std::string_view line, std::string* rewritten) {
  if (!StartsWith(line, "* DB")) return line;
  *rewritten = "* D";
  *rewritten += CopyView(line, static_cast<long>(Pos(".", line)) + 3, 99);
  return *rewritten;
}

bool Admitted(const RunState& state, std::string_view channel) {
  if (CopyView(channel, 1, 4) == CopyView(state.areaPrefix, 1, 4)) return true;
  if (!state.overviewMode || CopyView(channel, 4, 1) != "B") return false;
  const std::string_view area = CopyView(channel, 3, 1);
  return area == "E" || area == " " || area == "A" || area == "M";
}

// The character right after the colon is skipped, whatever it is.
std::string ChannelText(std::string_view channel) {
  return Copy(channel, static_cast<long>(Pos(":", channel)) + 2, 99);
}

std::string_view BeforeFirstView(std::string_view text, char separator) {
  return text.substr(0, text.find(separator));
}

void ReadChannelLine(RunState& state, std::string_view line) {
  std::string rewritten;
  const std::string_view channel = ChannelLine(line, &rewritten);
  if (!Admitted(state, channel)) return;
  const int64_t byteNumber = ConvertInteger(BeforeFirstView(CopyView(channel, 5, 99), ':'));
  const int64_t first = state.startByte;
  if (byteNumber < first || byteNumber > first + state.byteCount - 1) return;
  const int64_t index = byteNumber - state.baseByte;
  if (index < 0 || index >= kIndexLimit) return;
  const size_t at = static_cast<size_t>(index);
  if (StartsWith(channel, "* EB")) state.inputNames[at] = ChannelText(channel);
  if (StartsWith(channel, "* AB")) state.outputNames[at] = ChannelText(channel);
  if (StartsWith(channel, "* MB")) state.flagNames[at] = ChannelText(channel);
  if (StartsWith(channel, "* DB")) {
    // The block number stands in the raw line, before its first ".".
    if (ConvertInteger(BeforeFirstView(CopyView(line, 5, 99), '.')) == state.dbNumber) {
      state.dbNames[at] = ChannelText(channel);
    }
  }
}

void ClearProfileFields(RunState& state) {
  for (ChannelNames* table :
       {&state.inputNames, &state.outputNames, &state.flagNames, &state.dbNames}) {
    for (std::string& name : *table) name.clear();
  }
  state.plcAddress.clear();
  state.rackText.clear();
  state.slotText.clear();
}

}  // namespace

bool LoadProfile(RunState& state) {
  ClearProfileFields(state);
  std::string bytes;
  if (!state.platform->ReadFile(state.profilePath, &bytes)) {
    RaiseUnexpected("File error", "cannot read profile " + state.profilePath);
  }
  ForEachTextLine(bytes, [&state](std::string_view line) {
    ReadKeyLine(state, line);
    ReadChannelLine(state, line);
  });
  if (StartsWith(state.plcType, "S7 - ")) state.plcType = "S7-" + Copy(state.plcType, 6, 99);
  if (state.plcAddress.empty() || state.rackText.empty() || state.slotText.empty()) {
    ReportStartupError(state, "Error 1007: Profile Parameters invalid...");
    return false;
  }
  state.rack = ConvertInteger(state.rackText);
  state.slot = ConvertInteger(state.slotText);
  state.connectAddress = state.plcAddress;
  return true;
}

}  // namespace brennick
