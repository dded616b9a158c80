#include "plc/area_read.h"
// placeholder: to be written
namespace brennick {
void ReadArea(RunState&, const std::string&) {}
void DumpBytes(RunState&, const uint8_t*, int) {}
void DecodeChannelValue(RunState&, ChannelValues&) {}
}  // namespace brennick
