#include "plc/area_read.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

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
// buffers (384 KiB together) are one block on the heap, not on the stack; a
// block this large comes zeroed from the system, so only the pages an answer
// fills are ever touched.
struct Request {
  std::array<TS7DataItem, kItemCount> items;
  std::unique_ptr<uint8_t, decltype(&std::free)> block;

  Request()
      : block(static_cast<uint8_t*>(std::calloc(kItemCount, kItemBufferBytes)), &std::free) {
    if (!block) throw std::bad_alloc();
    std::memset(items.data(), 0, sizeof items);
  }

  uint8_t* Buffer(ItemIndex index) const { return block.get() + index * kItemBufferBytes; }

  void Set(ItemIndex index, int area, int wordLen, int dbNumber, int start, int amount) {
    TS7DataItem& item = items[index];
    item.Area = area;
    item.WordLen = wordLen;
    item.DBNumber = dbNumber;
    item.Start = start;
    item.Amount = amount;
    item.pdata = Buffer(index);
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
  DumpBytes(state, request.Buffer(branch.item),
            std::min(state.byteCount, kAreaBytes));
  ChannelValues channel;
  std::string label;
  for (int32_t n = state.startByte; n <= last; ++n) {
    const int64_t index = static_cast<int64_t>(n) - state.baseByte;
    if (index >= 0 && index < static_cast<int64_t>(branch.names.size())) {
      channel.channelText = branch.names[static_cast<size_t>(index)];
    } else {
      channel.channelText.clear();
    }
    channel.channelValue = 0;
    DecodeChannelValue(state, channel);
    label = branch.labelPrefix;
    label += ToDecimal(n);
    label += ": ";
    label += channel.channelText;
    WriteChannel(state, label, ToDecimal(channel.channelValue), channel.channelUnit);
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
  FlushTrace(state);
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
    row += digits;
    row += ' ';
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

// True when `token` stands in `text` followed by `follower`; the end of the
// text counts as a blank.
bool ContainsFollowedBy(std::string_view text, std::string_view token, char follower) {
  for (size_t at = text.find(token); at != std::string_view::npos;
       at = text.find(token, at + 1)) {
    const size_t next = at + token.size();
    if (next < text.size() ? text[next] == follower : follower == ' ') return true;
  }
  return false;
}

// ",Int" or ",Bcd" followed by a blank or a comma (the end of the line
// counting as a blank). The strongest hit wins: ",Bcd," then ",Int," then
// ",Bcd " then ",Int ".
const char* TypeOverride(std::string_view parameterLine) {
  int strongest = 0;  // 1 ",Int ", 2 ",Bcd ", 3 ",Int,", 4 ",Bcd,"
  for (size_t at = parameterLine.find(','); at != std::string_view::npos;
       at = parameterLine.find(',', at + 1)) {
    const std::string_view type = parameterLine.substr(at + 1, 3);
    const bool bcd = type == "Bcd";
    if (!bcd && type != "Int") continue;
    const size_t next = at + 4;
    const char follower = next < parameterLine.size() ? parameterLine[next] : ' ';
    if (follower != ' ' && follower != ',') continue;
    strongest = std::max(strongest, (follower == ',' ? 3 : 1) + (bcd ? 1 : 0));
  }
  static const char* const kTypes[] = {"", "Int", "Bcd", "Int", "Bcd"};
  return kTypes[strongest];
}

// 0 to 15; -1 for a byte that is no hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Hex digits of the dump, as a byte (a missing digit gives 0, a stray byte
// counts as digit 0) or as BCD digits (-1 when there are none or one is not
// a decimal digit: a nibble above 9 is no BCD).
int32_t ByteValue(std::string_view digits, bool bcd) {
  if (!bcd) {
    if (digits.size() != 2) return 0;
    return std::max(HexDigit(digits[0]), 0) * 16 + std::max(HexDigit(digits[1]), 0);
  }
  if (digits.empty()) return -1;
  int32_t value = 0;
  for (char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0 || digit > 9) return -1;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

void DecodeChannelValue(RunState& state, ChannelValues& channel) {
  state.valueType = ContainsFollowedBy(channel.channelText, ";Bcd", ' ') ? "Bcd" : "Int";
  channel.typeOverride = TypeOverride(state.parameterLine);
  if (!channel.typeOverride.empty()) state.valueType = channel.typeOverride;

  channel.channelValue =
      ByteValue(CopyView(state.hexText, channel.hexPos, 2), state.valueType != "Int");

  // The channel text reads: name [";" unit [";" type]].
  channel.channelUnit = state.valueType;
  if (size_t semicolon = Pos(";", channel.channelText)) {
    const std::string_view rest =
        CopyView(channel.channelText, static_cast<long>(semicolon) + 1, 99);
    channel.channelUnit.assign(rest.substr(0, rest.find(';')));
    channel.channelText.resize(semicolon - 1);
  }
  if (!channel.typeOverride.empty()) channel.channelUnit = channel.typeOverride;
}

}  // namespace brennick
