/*
 * Raises unexpected failures as exceptions and formats their report as kind, colon and message.
 */
#include "util/failure.h"

namespace brennick {

void RaiseUnexpected(const std::string& kind, const std::string& message) {
  throw UnexpectedFailure(kind, message);
}

std::string FailureReport(const UnexpectedFailure& failure) {
  return failure.kind() + ": " + failure.what();
}

}  // namespace brennick
