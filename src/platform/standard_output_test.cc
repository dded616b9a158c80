#include "platform/standard_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace brennick {
namespace {

// Runs `write` with the process's standard output sent to a file and returns
// what arrived there.
template <typename Write>
std::string CaptureStandardOutput(Write write) {
  std::fflush(stdout);
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  const int saved = dup(1);
  dup2(fileno(file), 1);
  write();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string bytes;
  std::rewind(file);
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

// Pieces of every size, small ones, ones that overflow what is held, ones
// larger than the whole buffer, arrive whole and in order; what is still held
// when the output goes away arrives too.
TEST(StandardOutputTest, PiecesOfAnySizeArriveInOrder) {
  const std::vector<std::string> pieces = {
      "\r\n<Prtg>\r\n", std::string(65530, 'a'), "0123456789", std::string(200000, 'b'), "",
      std::string(65536, 'c'), "tail"};
  std::string expected;
  for (const std::string& piece : pieces) expected += piece;

  const std::string arrived = CaptureStandardOutput([&pieces] {
    StandardOutput out;
    for (size_t i = 0; i < pieces.size(); ++i) {
      out.Write(pieces[i]);
      if (i == 2) out.Flush();
    }
  });
  EXPECT_EQ(arrived.size(), expected.size());
  EXPECT_TRUE(arrived == expected) << "the bytes differ or are out of order";
}

}  // namespace
}  // namespace brennick
