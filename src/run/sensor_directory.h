#ifndef BRENNICK_RUN_SENSOR_DIRECTORY_H_
#define BRENNICK_RUN_SENSOR_DIRECTORY_H_

#include <string>

#include "run/run_state.h"

namespace brennick {

// Settles sensorDir, profilePath and dialect. False after error 1002, 1003,
// 1004 or 1006 was reported as a complete error document.
bool FindSensorDirectory(RunState& state);

// Whether `directory` is a sensor directory; looks at nothing but it.
bool IsSensorDirectory(Platform& platform, const std::string& directory);

// The dialect that an installation selected for a sensor directory.
Dialect InstalledDialect(Platform& platform, const std::string& directory);

}  // namespace brennick

#endif  // BRENNICK_RUN_SENSOR_DIRECTORY_H_
