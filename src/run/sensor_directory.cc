#include "run/sensor_directory.h"
// placeholder: to be written
namespace brennick {
bool FindSensorDirectory(RunState&) { return false; }
bool IsSensorDirectory(Platform&, const std::string&) { return false; }
Dialect InstalledDialect(Platform&, const std::string&) { return Dialect::kXml; }
}  // namespace brennick
