/*
 * Fills in FakePlatform's file, trace and stdout calls from its public maps, so a test can set up
 * inputs and then inspect what was written. Each sink from CreateTraceFile writes into the
 * platform's traces and traceClosed under its own path, so the platform must outlive its sinks.
 */
#include "fake_platform.h"

#include "util/failure.h"

namespace brennick {

namespace {

class FakeTrace : public TraceSink {
 public:
  FakeTrace(FakePlatform* platform, std::string path) : platform_(platform), path_(std::move(path)) {}
  // Appends, so several writes to one sink add up in order.
  void Write(std::string_view bytes) override { platform_->traces[path_] += bytes; }
  void Close() override { platform_->traceClosed[path_] = true; }

 private:
  FakePlatform* platform_;
  std::string path_;
};

}  // namespace

bool FakePlatform::FileExists(const std::string& path) { return files.count(path) != 0; }

bool FakePlatform::ReadFile(const std::string& path, std::string* bytes) {
  auto it = files.find(path);
  // Fails for a path that is missing or listed in unreadable, and leaves *bytes untouched in both
  // cases.
  if (it == files.end() || unreadable.count(path)) return false;
  *bytes = it->second;
  return true;
}

std::unique_ptr<TraceSink> FakePlatform::CreateTraceFile(const std::string& path) {
  if (uncreatable.count(path)) return nullptr;
  // Creating the same path again empties what an earlier sink wrote and marks it open again.
  traces[path].clear();
  traceClosed[path] = false;
  return std::make_unique<FakeTrace>(this, path);
}

void FakePlatform::WriteOut(std::string_view bytes) {
  if (failWrites) RaiseUnexpected("Output error", "cannot write to standard output");
  out += bytes;
}

}  // namespace brennick
