#ifndef BRENNICK_RUN_RUN_DRIVER_H_
#define BRENNICK_RUN_RUN_DRIVER_H_

#include <string>
#include <vector>

#include "platform/platform.h"

namespace brennick {

// One sensor run; `arguments` are those after the program's own name.
// Returns the exit status: 0 for every ending of the run's own, 1 after an
// unexpected failure (stdout flushed, report on stderr).
int RunSensor(Platform& platform, const std::vector<std::string>& arguments);

}  // namespace brennick

#endif  // BRENNICK_RUN_RUN_DRIVER_H_
