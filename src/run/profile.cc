#include "run/profile.h"
// placeholder: to be written
namespace brennick {
bool LoadProfile(RunState&) { return false; }
}  // namespace brennick
