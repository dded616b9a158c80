// The least a program can do for one sensor run with Snap7: connect, read
// the clock, send the sensor's request (inputs, outputs, flags, a timer, a
// counter and a data block in one job), print the 32 input bytes,
// disconnect. No profile, no trace, no document: the benchmarks measure the
// sensor against this floor.
//
//   min_client ADDRESS [RACK SLOT]
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "snap7.h"

namespace minclient {

constexpr int kBytes = 32;

int Run(const char* address, int rack, int slot) {
  S7Object client = Cli_Create();
  int code = Cli_ConnectTo(client, address, rack, slot);
  if (code == 0) {
    std::tm clock{};
    code = Cli_GetPlcDateTime(client, &clock);
  }
  // Snap7 copies as many bytes as the answer states; these hold any answer.
  static unsigned char buffers[6][65536];
  if (code == 0) {
    TS7DataItem items[6] = {
        {S7AreaPE, S7WLByte, 0, 0, 0, kBytes, buffers[0]},
        {S7AreaPA, S7WLByte, 0, 0, 0, kBytes, buffers[1]},
        {S7AreaMK, S7WLByte, 0, 0, 0, kBytes, buffers[2]},
        {S7AreaTM, S7WLTimer, 0, 0, 0, 1, buffers[3]},
        {S7AreaCT, S7WLCounter, 0, 0, 0, 1, buffers[4]},
        // The sensor's input run asks for data block 0 as well.
        {S7AreaDB, S7WLByte, 0, 0, 0, kBytes, buffers[5]},
    };
    code = Cli_ReadMultiVars(client, items, 6);
  }
  if (code == 0) {
    for (int i = 0; i < kBytes; ++i) std::printf("%02X%c", buffers[0][i], i + 1 < kBytes ? ' ' : '\n');
  } else {
    char text[256];
    Cli_ErrorText(code, text, sizeof text);
    std::fprintf(stderr, "%s\n", text);
  }
  Cli_Disconnect(client);
  Cli_Destroy(&client);
  return code == 0 ? 0 : 1;
}

}  // namespace minclient

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: min_client ADDRESS [RACK SLOT]\n");
    return 2;
  }
  const int rack = argc == 4 ? std::atoi(argv[2]) : 0;
  const int slot = argc == 4 ? std::atoi(argv[3]) : 2;
  return minclient::Run(argv[1], rack, slot);
}
