#ifndef BRENNICK_UTIL_FAILURE_H_
#define BRENNICK_UTIL_FAILURE_H_

#include <stdexcept>
#include <string>

namespace brennick {

// A failure that no step of a run handles: a text that does not convert to a
// number, a file or console operation that fails. It ends the process with
// exit status 1 after stdout is flushed and a report goes to stderr.
class UnexpectedFailure : public std::runtime_error {
 public:
  UnexpectedFailure(const std::string& kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  const std::string& kind() const { return kind_; }

 private:
  std::string kind_;
};

[[noreturn]] void RaiseUnexpected(const std::string& kind, const std::string& message);

// The text written to stderr for a failure: "<kind>: <message>".
std::string FailureReport(const UnexpectedFailure& failure);

}  // namespace brennick

#endif  // BRENNICK_UTIL_FAILURE_H_
