/*
 * Relays datagrams between clients and one server port on a single thread, spoiling them on the
 * way. Each pass of Run polls the front socket and the per-client back sockets, passes what
 * arrived to schedule, which draws loss, duplication and delay, and then sends every queued
 * delivery that is due. The sockets, queue and random generator are used by that thread alone once
 * it runs; the statistics are shared under the mutex, and the cut and stop flags are atomic.
 */
#include "LossyUdpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <queue>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

int BoundSocket() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which PortOf reads back.
  a.sin_port = 0;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    throw std::runtime_error("relay: cannot bind a socket on 127.0.0.1");
  return fd;
}

uint16_t PortOf(int fd) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

using Clock = std::chrono::steady_clock;

struct Delivery {
  Clock::time_point when;
  uint64_t order;  // arrival order, to count reorderings and keep ties stable
  int fd;
  sockaddr_in to;
  std::vector<char> bytes;
  // Used with std::greater, this puts the earliest delivery on top of the queue; equal times fall
  // back to arrival order.
  bool operator>(const Delivery& o) const {
    return when != o.when ? when > o.when : order > o.order;
  }
};

}  // namespace

LossyUdpRelay::LossyUdpRelay(uint16_t targetPort, const Options& options)
    : m_Options(options), m_TargetPort(targetPort) {
  m_Front = BoundSocket();
  m_Port = PortOf(m_Front);
  // Started last, because Run uses the front socket at once.
  m_Thread = std::thread([this] { Run(); });
}

LossyUdpRelay::~LossyUdpRelay() {
  m_Stop = true;
  // Joined before the close, since the thread polls this socket until it ends. Deliveries still
  // queued are discarded.
  m_Thread.join();
  close(m_Front);
}

LossyUdpRelay::Stats LossyUdpRelay::GetStats() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Stats;
}

void LossyUdpRelay::Run() {
  std::mt19937 random(m_Options.seed);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  std::uniform_int_distribution<int> delay(m_Options.minDelayMs, m_Options.maxDelayMs);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  target.sin_port = htons(m_TargetPort);

  // One back socket per client address, so the server sees each client as its own peer.
  std::map<std::pair<uint32_t, uint16_t>, int> backs;
  // The way back: which client a back socket's answers belong to.
  std::map<int, sockaddr_in> clientOf;
  std::priority_queue<Delivery, std::vector<Delivery>, std::greater<Delivery>> queue;
  uint64_t order = 0, lastDeliveredOrder = 0;
  // Larger than the biggest UDP payload over IPv4, 65507 bytes, so nothing is truncated.
  std::vector<char> buffer(65536);

  auto schedule = [&](int fd, const sockaddr_in& to, const char* data, size_t n) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_Stats.received;
    ++order;
    // While cut no random number is drawn here, so a cut shifts which later datagrams the seed
    // spoils.
    if (m_Cut || chance(random) < m_Options.loss) {
      ++m_Stats.dropped;
      return;
    }
    int copies = chance(random) < m_Options.duplicate ? 2 : 1;
    if (copies == 2) ++m_Stats.duplicated;
    // Each copy draws its own delay, so with a range of 10 to 50 ms the second can overtake the
    // first; both keep the same arrival number.
    for (int c = 0; c < copies; ++c)
      queue.push({Clock::now() + std::chrono::milliseconds(delay(random)), order, fd, to,
                  std::vector<char>(data, data + n)});
  };

  while (!m_Stop) {
    // Rebuilt on each pass because new clients add back sockets.
    std::vector<pollfd> fds{{m_Front, POLLIN, 0}};
    for (auto& [key, fd] : backs) fds.push_back({fd, POLLIN, 0});
    int wait = 5;
    if (!queue.empty()) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(queue.top().when - Clock::now())
              .count();
      // Capped at 5 ms so that m_Stop is noticed soon: a delivery due in 40 ms waits 5, one due in
      // 2 waits 2, an overdue one 0.
      wait = int(std::max<long>(0, std::min<long>(wait, left)));
    }
    if (poll(fds.data(), fds.size(), wait) > 0) {
      for (const pollfd& p : fds) {
        if (!(p.revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t n = sizeof from;
        ssize_t got =
            recvfrom(p.fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &n);
        // Only errors are skipped; an empty datagram has length 0 and is relayed.
        if (got < 0) continue;
        if (p.fd == m_Front) {
          auto key = std::make_pair(from.sin_addr.s_addr, from.sin_port);
          auto found = backs.find(key);
          if (found == backs.end()) {
            int back = BoundSocket();
            found = backs.emplace(key, back).first;
            clientOf[back] = from;
          }
          schedule(found->second, target, buffer.data(), size_t(got));
        } else {
          // Answers leave through the front socket, so the client sees them come from the port it
          // sent to.
          schedule(m_Front, clientOf[p.fd], buffer.data(), size_t(got));
        }
      }
    }
    auto now = Clock::now();
    while (!queue.empty() && queue.top().when <= now) {
      const Delivery& d = queue.top();
      // A datagram falling due during a cut is discarded unsent and changes no counter.
      if (!m_Cut) {
        sendto(d.fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to),
               sizeof d.to);
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Stats.delivered;
        // Arrivals 1, 2, 3 sent as 1, 3, 2 count one reordering, for 2 after 3. Numbers run across
        // all clients and both directions.
        if (d.order < lastDeliveredOrder) ++m_Stats.reordered;
        lastDeliveredOrder = std::max(lastDeliveredOrder, d.order);
      }
      // Popped last, because d refers to the queue's top element.
      queue.pop();
    }
  }
  for (auto& [key, fd] : backs) close(fd);
}
