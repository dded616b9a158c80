#ifndef BRENNICK_PLC_AREA_READ_H_
#define BRENNICK_PLC_AREA_READ_H_

#include <cstdint>
#include <string>

#include "run/run_state.h"

namespace brennick {

// The per-channel values of the channel loop.
struct ChannelValues {
  int hexPos = 1;
  std::string channelText;
  int32_t channelValue = 0;
  std::string channelUnit;
  std::string typeOverride;
};

// Reads the requested bytes in one six-item request and writes one channel
// record per byte of the area that `areaWord` names.
void ReadArea(RunState& state, const std::string& areaWord);
// Traces the hex dump of `count` bytes and sets hexText.
void DumpBytes(RunState& state, const uint8_t* buffer, int count);
// Value type, value, unit and label text of one byte.
void DecodeChannelValue(RunState& state, ChannelValues& channel);

}  // namespace brennick

#endif  // BRENNICK_PLC_AREA_READ_H_
