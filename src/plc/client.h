#ifndef BRENNICK_PLC_CLIENT_H_
#define BRENNICK_PLC_CLIENT_H_

#include <snap7.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace brennick {

// Days since 30 December 1899; the fraction is the time of day.
using DateTime = double;

// Owns one Snap7 client handle. Every operation passes the library's return
// code on unchanged; judging it is the connection procedure's business.
class TS7Client {
 public:
  TS7Client();
  virtual ~TS7Client();
  TS7Client(const TS7Client&) = delete;
  TS7Client& operator=(const TS7Client&) = delete;

  int SetConnectionType(uint16_t connectionType);
  int SetConnectionParams(const std::string& address, uint16_t localTsap, uint16_t remoteTsap);
  int ConnectTo(const std::string& address, int32_t rack, int32_t slot);
  int Connect();
  int Disconnect();
  bool Connected();
  int32_t PduRequested();
  int32_t PduNegotiated();
  int ReadMultiVars(TS7DataItem* items, int32_t count);
  // Fills `value` only when the library returns 0.
  int GetPlcDateTime(DateTime* value);

 private:
  S7Object handle_;
};

// Converts the library's broken-down clock record; 0 for an impossible date or time.
DateTime TmToDateTime(const tm& record);

// The library's text for a return code, or "LIB : Error getting text".
std::string ErrorText(int code);

}  // namespace brennick

#endif  // BRENNICK_PLC_CLIENT_H_
