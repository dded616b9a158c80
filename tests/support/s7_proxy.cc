#include "s7_proxy.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <list>

#include "sim.h"

namespace brennick {
namespace {

constexpr unsigned char kTpktVersion = 0x03;
constexpr unsigned char kCotpData = 0xF0;   // COTP DT: the frame carries an S7 PDU
constexpr unsigned char kS7Protocol = 0x32;
constexpr unsigned char kS7Job = 0x01;
constexpr unsigned char kS7AckData = 0x03;
constexpr unsigned char kS7UserData = 0x07;
constexpr std::size_t kS7AckHeader = 12;   // an answer's header, error class and code included
constexpr unsigned char kItemOk = 0xFF;
constexpr unsigned char kByteTransport = 0x04;   // length field in bits
constexpr unsigned char kOctetTransport = 0x09;  // length field in bytes
constexpr unsigned char kFiller = 0xA5;
constexpr int kReadFunction = 0x04;
constexpr int kWriteFunction = 0x05;

bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Takes the next whole TPKT frame off the front of `pending`; false if none yet.
bool NextFrame(std::string& pending, std::string& frame) {
  if (pending.size() < 4) return false;
  std::size_t length = (static_cast<unsigned char>(pending[2]) << 8) |
                       static_cast<unsigned char>(pending[3]);
  if (static_cast<unsigned char>(pending[0]) != kTpktVersion || length < 4) {
    length = pending.size();  // not TPKT: pass it on as it is
  }
  if (pending.size() < length) return false;
  frame = pending.substr(0, length);
  pending.erase(0, length);
  return true;
}

// Offset of the S7 PDU inside a COTP data frame, or 0 when there is none.
std::size_t S7Offset(const std::string& frame) {
  if (frame.size() < 6 || static_cast<unsigned char>(frame[5]) != kCotpData) return 0;
  const std::size_t offset = 5 + static_cast<unsigned char>(frame[4]);
  if (frame.size() < offset + 12 || static_cast<unsigned char>(frame[offset]) != kS7Protocol) {
    return 0;
  }
  return offset;
}

bool IsReadJob(const std::string& frame) {
  const std::size_t s7 = S7Offset(frame);
  return s7 != 0 && frame[s7 + 1] == kS7Job && frame[s7 + 10] == kReadFunction;
}

int WordAt(const std::string& frame, std::size_t at) {
  return (static_cast<unsigned char>(frame[at]) << 8) | static_cast<unsigned char>(frame[at + 1]);
}

void SetWord(std::string& frame, std::size_t at, std::size_t value) {
  frame[at] = static_cast<char>((value >> 8) & 0xFF);
  frame[at + 1] = static_cast<char>(value & 0xFF);
}

// Offset of the first data item of a read answer, or 0 when `frame` is none.
std::size_t FirstReadItem(const std::string& frame) {
  const std::size_t s7 = S7Offset(frame);
  if (s7 == 0 || frame[s7 + 1] != kS7AckData || frame.size() < s7 + kS7AckHeader + 2 ||
      frame[s7 + kS7AckHeader] != kReadFunction) {
    return 0;
  }
  const std::size_t item = s7 + kS7AckHeader + static_cast<std::size_t>(WordAt(frame, s7 + 6));
  return frame.size() >= item + 4 ? item : 0;
}

// The answer with its first item stretched as `stretch` says; false when
// the first item carries no data (an item error) and is left alone.
bool StretchFirstItem(std::string& frame, const S7Stretch& stretch) {
  const std::size_t item = FirstReadItem(frame);
  if (item == 0 || static_cast<unsigned char>(frame[item]) != kItemOk) return false;
  const bool inBits = static_cast<unsigned char>(frame[item + 1]) == kByteTransport;
  const std::size_t had = static_cast<std::size_t>(WordAt(frame, item + 2)) / (inBits ? 8 : 1);
  const std::size_t bytes = static_cast<std::size_t>(stretch.bytes);
  // An odd item is followed by a fill byte before the next one.
  const std::size_t oldSize = 4 + had + had % 2, newSize = 4 + bytes + bytes % 2;
  if (frame.size() < item + 4 + had) return false;

  std::string data = frame.substr(item + 4, std::min(had, bytes));
  data.resize(bytes, static_cast<char>(kFiller));
  std::string head(4, '\0');
  head[0] = static_cast<char>(kItemOk);
  head[1] = static_cast<char>(stretch.octets ? kOctetTransport : kByteTransport);
  SetWord(head, 2, stretch.octets ? bytes : bytes * 8);
  // A last item may go without its fill byte.
  const std::string tail = frame.substr(std::min(item + oldSize, frame.size()));
  frame = frame.substr(0, item) + head + data + std::string(bytes % 2, '\0') + tail;

  const std::size_t s7 = S7Offset(frame);
  SetWord(frame, 2, frame.size());  // TPKT length
  SetWord(frame, s7 + 8, static_cast<std::size_t>(WordAt(frame, s7 + 8)) + newSize - oldSize);
  return true;
}

}  // namespace

struct S7Proxy::Link {
  UniqueFd client, upstream;
  std::string fromClient, fromUpstream;  // bytes of frames not yet complete
};

S7Proxy::S7Proxy(int listenOctet, int upstreamOctet, Mode mode, S7Stretch stretch)
    : address_(LoopbackAddress(listenOctet)),
      upstream_(LoopbackAddress(upstreamOctet)),
      mode_(mode),
      stretch_(stretch),
      listener_(ListenOn(address_)) {
  thread_ = std::thread([this] { Serve(); });
}

S7Proxy::~S7Proxy() {
  stop_.Wake();
  thread_.join();
}

std::vector<S7Job> S7Proxy::jobs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_;
}

int S7Proxy::readJobs() const {
  int count = 0;
  for (const S7Job& job : jobs()) count += job.function == kReadFunction ? 1 : 0;
  return count;
}

void S7Proxy::Record(const std::string& frame) {
  const std::size_t s7 = S7Offset(frame);
  if (s7 == 0) return;
  if (frame[s7 + 1] == kS7UserData) {
    ++userData_;
  } else if (frame[s7 + 1] == kS7Job) {
    S7Job job;
    job.function = static_cast<unsigned char>(frame[s7 + 10]);
    if (job.function == kReadFunction || job.function == kWriteFunction) {
      job.itemCount = static_cast<unsigned char>(frame[s7 + 11]);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(job);
  }
}

// Moves what arrived on one side to the other; false when the link is over.
bool S7Proxy::Relay(Link& link, bool fromClient) {
  const int source = fromClient ? link.client.get() : link.upstream.get();
  const int target = fromClient ? link.upstream.get() : link.client.get();
  std::string& pending = fromClient ? link.fromClient : link.fromUpstream;
  char chunk[4096];
  const ssize_t got = recv(source, chunk, sizeof chunk, 0);
  if (got <= 0) return false;
  pending.append(chunk, static_cast<std::size_t>(got));
  std::string frame;
  while (NextFrame(pending, frame)) {
    if (fromClient) {
      Record(frame);
      if (mode_ == Mode::kCloseOnRead && IsReadJob(frame)) return false;
    } else if (mode_ == Mode::kStretchFirstItem && StretchFirstItem(frame, stretch_)) {
      ++stretched_;
    }
    if (!SendAll(target, frame)) return false;
  }
  return true;
}

void S7Proxy::Serve() {
  std::list<Link> links;
  for (;;) {
    std::vector<pollfd> fds = {{listener_.get(), POLLIN, 0}, {stop_.readFd(), POLLIN, 0}};
    for (const Link& link : links) {
      fds.push_back({link.client.get(), POLLIN, 0});
      fds.push_back({link.upstream.get(), POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents & POLLIN) return;
    std::size_t index = 2;
    for (auto link = links.begin(); link != links.end(); index += 2) {
      const bool clientOk = !fds[index].revents || Relay(*link, true);
      const bool upstreamOk = clientOk && (!fds[index + 1].revents || Relay(*link, false));
      link = upstreamOk ? std::next(link) : links.erase(link);  // closes both sides
    }
    if (fds[0].revents & POLLIN) {
      Link link;
      link.client.Reset(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (link.client.get() < 0) continue;
      ++connections_;
      link.upstream = ConnectTo(upstream_);
      if (link.upstream.get() >= 0) links.push_back(std::move(link));
    }
  }
}

}  // namespace brennick
