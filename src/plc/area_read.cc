#include "plc/area_read.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "output/dialects.h"
#include "output/trace.h"
#include "plc/connection.h"
#include "util/text.h"

namespace brennick {

namespace {

// The request's bytes per area item; the parameter line allows no more. The
// timer and counter items read one 2-byte cell.
constexpr int32_t kAreaBytes = 32;

// Snap7 copies as many bytes into an item's buffer as the PLC's answer
// states, not as were asked; the length field has 16 bits, so a buffer of
// this size holds whatever an answer can claim.
constexpr std::size_t kItemBufferBytes = 65536;

enum ItemIndex { kInputs, kOutputs, kFlags, kTimers, kCounters, kDataBlock, kItemCount };

// The items and their buffers of one request, all zero to begin with. The
// buffers (384 KiB together) live on the heap, not on the stack.
struct Request {
  std::array<TS7DataItem, kItemCount> items;
  std::array<std::vector<uint8_t>, kItemCount> buffers;

  Request() {
    std::memset(items.data(), 0, sizeof items);
    for (std::vector<uint8_t>& buffer : buffers) buffer.assign(kItemBufferBytes, 0);
  }

  void Set(ItemIndex index, int area, int wordLen, int dbNumber, int start, int amount) {
    TS7DataItem& item = items[index];
    item.Area = area;
    item.WordLen = wordLen;
    item.DBNumber = dbNumber;
    item.Start = start;
    item.Amount = amount;
    item.pdata = buffers[index].data();
  }
};

// Every run asks for all six items in one request, whatever the area word:
// one round trip to the PLC, and the byte items read the same window.
void BuildRequest(const RunState& state, Request& request) {
  const int32_t amount = std::min(state.byteCount, kAreaBytes);  // never more than 32 bytes asked
  request.Set(kInputs, S7AreaPE, S7WLByte, 0, state.startByte, amount);
  request.Set(kOutputs, S7AreaPA, S7WLByte, 0, state.startByte, amount);
  request.Set(kFlags, S7AreaMK, S7WLByte, 0, state.startByte, amount);
  request.Set(kTimers, S7AreaTM, S7WLTimer, 0, 0, 1);
  request.Set(kCounters, S7AreaCT, S7WLCounter, 0, 0, 1);
  request.Set(kDataBlock, S7AreaDB, S7WLByte, state.dbNumber, state.startByte, amount);
}

struct Branch {
  const char* heading;
  ItemIndex item;
  const ChannelNames& names;
  std::string labelPrefix;  // the label up to the byte number
};

void RunBranch(RunState& state, const std::string& areaWord, const Branch& branch,
               const Request& request) {
  const int32_t last =
      areaWord == "OverView" ? state.startByte : state.startByte + state.byteCount - 1;
  WriteTrace(state, branch.heading);
  if (request.items[branch.item].Result != 0) {
    WriteTrace(state, "DMP No Data...");
    return;
  }
  DumpBytes(state, request.buffers[branch.item].data(),
            std::min(state.byteCount, kAreaBytes));
  ChannelValues channel;
  for (int32_t n = state.startByte; n <= last; ++n) {
    const int64_t index = static_cast<int64_t>(n) - state.baseByte;
    channel.channelText = index >= 0 && index < static_cast<int64_t>(branch.names.size())
                              ? branch.names[static_cast<size_t>(index)]
                              : std::string();
    channel.channelValue = 0;
    DecodeChannelValue(state, channel);
    WriteChannel(state, branch.labelPrefix + ToDecimal(n) + ": " + channel.channelText,
                 ToDecimal(channel.channelValue), channel.channelUnit);
    channel.hexPos += 2;
  }
}

}  // namespace

void ReadArea(RunState& state, const std::string& areaWord) {
  // A sensor shows at most 8 flag bytes; the lowered count holds for every item.
  if (areaWord == "Merker" && state.byteCount > 8) {
    WriteTrace(state, "Wrn Maximal 8 Bytes for Merkers supported !");
    state.byteCount = 8;
  }
  WriteTrace(state, "VAR xPrx=" + state.selector);
  WriteTrace(state, "VAR xFrm=" + ToDecimal(state.startByte) + ",xCnt=" +
                        ToDecimal(state.byteCount) + ",xTyp=" + areaWord);
  Request request;
  BuildRequest(state, request);
  const int code = state.client->ReadMultiVars(request.items.data(), kItemCount);
  if (!CheckResult(state, code, "Multiread Vars")) return;

  const bool overview = areaWord == "OverView";
  if (areaWord == "Input" || overview) {
    RunBranch(state, areaWord, {"DMP Input-Bytes...", kInputs, state.inputNames, "EB"}, request);
  }
  if (areaWord == "Output" || overview) {
    RunBranch(state, areaWord, {"DMP Output-Bytes...", kOutputs, state.outputNames, "AB"},
              request);
  }
  if (areaWord == "Merker" || overview) {
    RunBranch(state, areaWord, {"DMP Merker-Bytes...", kFlags, state.flagNames, "MB"}, request);
  }
  if (StartsWith(areaWord, "DBase")) {
    RunBranch(state, areaWord,
              {"DMP DBase-Bytes...", kDataBlock, state.dbNames,
               "DB" + ToDecimal(state.dbNumber) + ".DBB"},
              request);
  }
}

void DumpBytes(RunState& state, const uint8_t* buffer, int count) {
  std::string row;
  state.hexText.clear();
  for (int i = 0; i < count; ++i) {
    const std::string digits = HexByte(buffer[i]);
    row += digits + " ";
    state.hexText += digits;
    if ((i + 1) % 16 == 0) {
      WriteTrace(state, "DMP " + row);
      row.clear();
    }
  }
  if (row.empty()) return;
  // A short last row is filled up so that the columns of the dump line up.
  while (row.size() < 40) row += " ..";
  WriteTrace(state, "DMP " + row);
}

namespace {

// The last hit wins, so ",Bcd," outranks ",Int ".
std::string TypeOverride(const std::string& parameterLine) {
  const std::string line = parameterLine + " ";
  std::string result;
  if (Contains(line, ",Int ")) result = "Int";
  if (Contains(line, ",Bcd ")) result = "Bcd";
  if (Contains(line, ",Int,")) result = "Int";
  if (Contains(line, ",Bcd,")) result = "Bcd";
  return result;
}

int32_t BcdValue(const std::string& digits) {
  int32_t value = 0;
  return TryConvertInteger(digits, &value) ? value : -1;  // a nibble above 9 is no BCD
}

}  // namespace

void DecodeChannelValue(RunState& state, ChannelValues& channel) {
  state.valueType = Contains(channel.channelText + " ", ";Bcd ") ? "Bcd" : "Int";
  channel.typeOverride = TypeOverride(state.parameterLine);
  if (!channel.typeOverride.empty()) state.valueType = channel.typeOverride;

  const std::string digits = Copy(state.hexText, channel.hexPos, 2);
  channel.channelValue =
      state.valueType == "Int" ? HexWordToInt("00" + digits) : BcdValue(digits);

  // The channel text reads: name [";" unit [";" type]].
  channel.channelUnit = state.valueType;
  if (size_t semicolon = Pos(";", channel.channelText)) {
    channel.channelUnit = Copy(channel.channelText, static_cast<long>(semicolon) + 1, 99);
    channel.channelText = channel.channelText.substr(0, semicolon - 1);
    if (size_t next = Pos(";", channel.channelUnit)) {
      channel.channelUnit = channel.channelUnit.substr(0, next - 1);
    }
  }
  if (!channel.typeOverride.empty()) channel.channelUnit = channel.typeOverride;
}

}  // namespace brennick
