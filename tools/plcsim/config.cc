/*
 * Turns plcsim's option pairs and data files into a SimConfig. ParseArguments walks the arguments
 * two at a time and passes each pair to ApplyOption. A --file option loads a data file whose "key:
 * value" lines go through ApplySetting, the same path that --inputs-style options and --omit take,
 * so both sources accept the same settings. A later setting for the same area or block replaces
 * the earlier bytes. PadAreas is a separate later step that grows areas and blocks to their served
 * sizes.
 */
#include "config.h"

#include <arpa/inet.h>

#include <cctype>
#include <fstream>

namespace brennick {
namespace {

// The order matches SimArea, so an index here is the enum value that PadAreas tests for timers and
// counters.
const char* const kAreaNames[kSimAreaCount] = {"inputs", "outputs", "flags", "timers", "counters"};

int AreaIndex(const std::string& name) {
  for (int i = 0; i < kSimAreaCount; ++i) {
    if (name == kAreaNames[i]) return i;
  }
  return -1;
}

// Also strips CR, so data files with CR LF line ends parse like LF ones; an all-blank text gives
// "".
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A whole decimal number in [low, high], nothing else.
bool ParseNumber(const std::string& text, long low, long high, long& value) {
  // The nine-digit cap keeps std::stol within range even for a 32-bit long. Signs and blanks fail
  // the digit check, so "+5" is rejected.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  value = std::stol(text);
  return value >= low && value <= high;
}

bool ApplyDataBlock(const std::string& number, const std::string& hex, SimConfig& config,
                    std::string& error) {
  long n = 0;
  Bytes bytes;
  // For example, "--db 5=01 02" stores {0x01, 0x02} under block 5; a repeated number replaces the
  // earlier bytes.
  if (!ParseNumber(Trim(number), 1, 65535, n)) {
    error = "data block number must be 1 to 65535: '" + number + "'";
    return false;
  }
  if (!ParseHex(hex, bytes)) {
    error = "bad hex bytes for db " + Trim(number) + ": '" + hex + "'";
    return false;
  }
  config.dataBlocks[static_cast<int>(n)] = bytes;
  return true;
}

// One setting, shared by the command line and the data file.
bool ApplySetting(const std::string& key, const std::string& value, SimConfig& config,
                  std::string& error) {
  const int area = AreaIndex(key);
  if (area >= 0) {
    if (ParseHex(value, config.areas[area])) return true;
    error = "bad hex bytes for " + key + ": '" + value + "'";
    return false;
  }
  if (key == "omit") {
    const int omitted = AreaIndex(Trim(value));
    if (omitted >= 0) {
      config.omitted[omitted] = true;
      return true;
    }
    error = "cannot omit '" + value + "' (inputs, outputs, flags, timers or counters)";
    return false;
  }
  // For a file key such as "db 7", the text after "db " is the number, trimmed by ApplyDataBlock.
  if (key.compare(0, 3, "db ") == 0) return ApplyDataBlock(key.substr(3), value, config, error);
  error = "unknown setting '" + key + "'";
  return false;
}

// Only loopback: the simulator must never be reachable from outside.
bool IsLoopbackAddress(const std::string& text) {
  in_addr address{};
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return false;
  // Any address with first octet 127 passes. inet_pton accepts only the dotted four-part form.
  return (ntohl(address.s_addr) >> 24) == 127;
}

bool ApplyOption(const std::string& option, const std::string& value, SimConfig& config,
                 std::string& error) {
  if (option == "--address") {
    if (!IsLoopbackAddress(value)) {
      error = "--address must be an IPv4 loopback address 127.x.x.x: '" + value + "'";
      return false;
    }
    config.address = value;
    return true;
  }
  if (option == "--lifetime") {
    long seconds = 0;
    if (ParseNumber(value, 1, 86400, seconds)) {
      config.lifetimeSeconds = static_cast<int>(seconds);
      return true;
    }
    error = "--lifetime must be 1 to 86400 seconds: '" + value + "'";
    return false;
  }
  // The file is applied at its place among the options, so options after it override its values
  // and options before it are overridden.
  if (option == "--file") return LoadDataFile(value, config, error);
  if (option == "--db") {
    const auto equals = value.find('=');
    if (equals != std::string::npos) {
      return ApplyDataBlock(value.substr(0, equals), value.substr(equals + 1), config, error);
    }
    error = "--db wants N=HEX: '" + value + "'";
    return false;
  }
  if (option == "--omit") return ApplySetting("omit", value, config, error);
  // Maps "--inputs" and the other area options to the file key by dropping the dashes.
  if (option.compare(0, 2, "--") == 0 && AreaIndex(option.substr(2)) >= 0) {
    return ApplySetting(option.substr(2), value, config, error);
  }
  error = "unknown option '" + option + "'";
  return false;
}

}  // namespace

bool ParseHex(const std::string& text, Bytes& bytes) {
  std::string digits;
  for (char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (c != ' ' && c != ',' && c != '\t') {
      return false;
    }
  }
  // Separators are dropped before pairing, so "0 C C8" gives 0C C8, while "0C C" fails on the odd
  // count. On failure the bytes are left unchanged; empty text gives empty bytes and true.
  if (digits.size() % 2 != 0) return false;
  bytes.clear();
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return true;
}

bool ParseArguments(const std::vector<std::string>& args, SimConfig& config, std::string& error) {
  for (std::size_t i = 0; i < args.size(); i += 2) {
    // With an odd count, the last option has no value and is the one reported.
    if (i + 1 >= args.size()) {
      error = "option '" + args[i] + "' needs a value";
      return false;
    }
    if (!ApplyOption(args[i], args[i + 1], config, error)) return false;
  }
  // Checked after every option, so --address may come anywhere.
  if (config.address.empty()) {
    error = "--address 127.x.x.x is required";
    return false;
  }
  return true;
}

bool LoadDataFile(const std::string& path, SimConfig& config, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot read data file '" + path + "'";
    return false;
  }
  std::string line;
  // Skipped blank and comment lines still count, so an error names the real line of the file.
  for (int number = 1; std::getline(file, line); ++number) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const auto colon = line.find(':');
    std::string why;
    if (colon == std::string::npos) {
      why = "a line must be 'key: value'";
    } else if (ApplySetting(Trim(line.substr(0, colon)), line.substr(colon + 1), config, why)) {
      continue;
    }
    error = path + ":" + std::to_string(number) + ": " + why;
    return false;
  }
  return true;
}

void PadAreas(SimConfig& config) {
  for (int i = 0; i < kSimAreaCount; ++i) {
    const bool wide = i == static_cast<int>(SimArea::kTimers) ||
                      i == static_cast<int>(SimArea::kCounters);
    const std::size_t size = wide ? 512 : 256;
    // Longer areas keep their extra bytes; only shorter ones are zero-filled.
    if (config.areas[i].size() < size) config.areas[i].resize(size, 0);
  }
  // Only configured blocks exist, each padded to 256 bytes.
  for (auto& block : config.dataBlocks) {
    if (block.second.size() < 256) block.second.resize(256, 0);
  }
}

}  // namespace brennick
