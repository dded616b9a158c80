/*
 * Passes the arguments after the program name, with the native platform, to RunSensor and returns
 * its result as the exit code.
 */
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/run_driver.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::unique_ptr<brennick::Platform> platform = brennick::NativePlatform();
  return brennick::RunSensor(*platform, arguments);
}
