#ifndef BRENNICK_TOOLS_PLCSIM_CONFIG_H_
#define BRENNICK_TOOLS_PLCSIM_CONFIG_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace brennick {

// The fixed memory areas of the simulated PLC, in command-line order.
enum class SimArea { kInputs, kOutputs, kFlags, kTimers, kCounters };
constexpr int kSimAreaCount = 5;

using Bytes = std::vector<std::uint8_t>;

struct SimConfig {
  std::string address;                         // 127.x.x.x, port 102
  std::array<Bytes, kSimAreaCount> areas;      // first bytes given; padded later
  std::array<bool, kSimAreaCount> omitted{};   // left out of the server
  std::map<int, Bytes> dataBlocks;             // number -> first bytes
  int lifetimeSeconds = 300;
};

// Bytes from hex digits with optional blanks and commas between ("0C C8", "0CC8").
bool ParseHex(const std::string& text, Bytes& bytes);

// Applies argv[1..] to `config`; on failure `error` says why.
bool ParseArguments(const std::vector<std::string>& args, SimConfig& config, std::string& error);

// Applies a data file: "inputs: 0C C8", "db 5: 01 02", "omit: flags", "# comment".
bool LoadDataFile(const std::string& path, SimConfig& config, std::string& error);

// Pads every area to its served size: 256 bytes, timers and counters 512.
void PadAreas(SimConfig& config);

}  // namespace brennick

#endif  // BRENNICK_TOOLS_PLCSIM_CONFIG_H_
