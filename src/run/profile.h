#ifndef BRENNICK_RUN_PROFILE_H_
#define BRENNICK_RUN_PROFILE_H_

#include "run/run_state.h"

namespace brennick {

// Reads the profile at profilePath. False after error 1007 was reported.
bool LoadProfile(RunState& state);

}  // namespace brennick

#endif  // BRENNICK_RUN_PROFILE_H_
