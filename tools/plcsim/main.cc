// plcsim: a small S7 server on loopback for tests and the demo.
#include <signal.h>
#include <snap7.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "config.h"

namespace brennick {
namespace {

// Snap7's server codes, in SimArea order.
const int kServerAreaCodes[kSimAreaCount] = {srvAreaPE, srvAreaPA, srvAreaMK, srvAreaTM,
                                             srvAreaCT};

// Owns one Snap7 server handle; stops and destroys it on the way out.
class Server {
 public:
  Server() : handle_(Srv_Create()) {}
  ~Server() {
    Srv_Stop(handle_);
    Srv_Destroy(&handle_);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  S7Object handle() const { return handle_; }

 private:
  S7Object handle_;
};

std::string ErrorText(int code) {
  char text[256] = {};
  Srv_ErrorText(code, text, sizeof text);
  return text;
}

// The areas must outlive the server: Snap7 serves straight from our buffers.
int Register(const Server& server, SimConfig& config) {
  for (int i = 0; i < kSimAreaCount; ++i) {
    if (config.omitted[i]) continue;
    Bytes& bytes = config.areas[i];
    const int code = Srv_RegisterArea(server.handle(), kServerAreaCodes[i], 0, bytes.data(),
                                      static_cast<int>(bytes.size()));
    if (code != 0) return code;
  }
  for (auto& block : config.dataBlocks) {
    const int code = Srv_RegisterArea(server.handle(), srvAreaDB, static_cast<word>(block.first),
                                      block.second.data(), static_cast<int>(block.second.size()));
    if (code != 0) return code;
  }
  return 0;
}

// Blocks until SIGTERM or SIGINT arrives or the lifetime is over.
void WaitForEnd(const sigset_t& stopSignals, int lifetimeSeconds) {
  timespec timeout{lifetimeSeconds, 0};
  const std::time_t end = std::time(nullptr) + lifetimeSeconds;
  while (sigtimedwait(&stopSignals, nullptr, &timeout) < 0) {
    const std::time_t left = end - std::time(nullptr);
    if (left <= 0) return;
    timeout = timespec{left, 0};  // woken early by something else: wait the rest
  }
}

int Run(const std::vector<std::string>& args) {
  SimConfig config;
  std::string error;
  if (!ParseArguments(args, config, error)) {
    std::cerr << "plcsim: " << error << "\n"
              << "usage: plcsim --address 127.0.0.N [--inputs HEX] [--outputs HEX] [--flags HEX]"
                 " [--timers HEX] [--counters HEX] [--db N=HEX]... [--omit AREA]..."
                 " [--file FILE] [--lifetime SECONDS]\n";
    return 2;
  }
  PadAreas(config);

  // Blocked before Snap7 starts its threads, so that they inherit the mask
  // and the signals reach only sigtimedwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  Server server;
  int code = Register(server, config);
  if (code == 0) code = Srv_StartTo(server.handle(), config.address.c_str());
  if (code != 0) {
    std::cerr << "plcsim: cannot serve on " << config.address << ":102: " << ErrorText(code)
              << "\n";
    return 1;
  }
  std::printf("plcsim ready on %s:102\n", config.address.c_str());
  std::fflush(stdout);
  WaitForEnd(stopSignals, config.lifetimeSeconds);
  return 0;
}

}  // namespace
}  // namespace brennick

int main(int argc, char** argv) {
  return brennick::Run(std::vector<std::string>(argv + 1, argv + argc));
}
