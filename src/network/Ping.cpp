/*
 * Measures the round trip to an IPv4 host with one ICMP echo request. PingWorker does the blocking
 * work and writes into a PingTime, whose mutex lets another thread poll the result meanwhile. The
 * object is reference counted: the worker gives up one reference when it ends, so one must be held
 * for it before it starts.
 */
#include "network/Ping.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "core/Logging.h"
#include "netkit/SystemAddress.h"

PingTime::PingTime(const std::string& ip) : m_IP(ip) {}

int PingTime::GetTime() {
  MutexLock lock(m_Mutex);
  return m_Time;
}
bool PingTime::GetIsDone() {
  MutexLock lock(m_Mutex);
  return m_Done;
}
std::string PingTime::GetIP() {
  MutexLock lock(m_Mutex);
  return m_IP;
}
void PingTime::SetTime(int milliseconds) {
  MutexLock lock(m_Mutex);
  m_Time = milliseconds;
}
void PingTime::SetIsDone(bool done) {
  MutexLock lock(m_Mutex);
  m_Done = done;
}
void PingTime::Retain() {
  MutexLock lock(m_Mutex);
  ++m_References;
}
void PingTime::Release() {
  bool last;
  {
    // The lock ends with this block, before the delete, because the mutex belongs to the object
    // being destroyed.
    MutexLock lock(m_Mutex);
    last = --m_References == 0;
  }
  if (last) delete this;
}

// Adds 16-bit words in host byte order, which works because the caller stores the result in that
// order too. Folding repeats since it can carry again: 0x1FFFF becomes 0x10000 and then 1.
uint16_t InternetChecksum(const uint8_t* data, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2) {
    uint16_t word;
    std::memcpy(&word, data + i, 2);
    sum += word;
  }
  if (length & 1) sum += data[length - 1];
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return uint16_t(~sum);
}

void BuildEchoRequest(uint8_t request[64]) {
  std::memset(request, 0, 64);
  request[0] = 8;  // echo request
  request[1] = 0;
  std::memset(request + 8, 'X', 55);
  request[63] = 0;
  // Must come after the payload is in place and while bytes 2 and 3 are still zero, since the sum
  // covers the whole message.
  uint16_t checksum = InternetChecksum(request, 64);
  std::memcpy(request + 2, &checksum, 2);
}

bool IsEchoReply(const uint8_t* data, size_t length, bool hasIPHeader) {
  size_t offset = 0;
  if (hasIPHeader) {
    if (length < 20) return false;
    // The low four bits give the header length in 32-bit words: 0x45 means 5 * 4 = 20 bytes, and
    // IP options make it longer.
    offset = size_t(data[0] & 0x0F) * 4;
    if (offset < 20 || data[9] != IPPROTO_ICMP) return false;
  }
  if (length < offset + 8) return false;
  return data[offset] == 0 && data[offset + 1] == 0;
}

namespace {

void PrintError(const char* text) { std::fprintf(stderr, "%s: %s\n", text, std::strerror(errno)); }

// Opens the ICMP socket: the datagram kind when the system allows it, else a raw one (which
// sees the IP header and every ICMP message of the host).
int OpenIcmpSocket(bool& raw) {
  raw = false;
  int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
  if (fd >= 0) return fd;
  fd = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  if (fd >= 0) raw = true;
  return fd;
}

// Waits for the echo reply until the second after sending is over; the round trip in ms, or -1.
int AwaitReply(int fd, bool raw, uint64_t sentAt) {
  const uint64_t deadline = sentAt + 1000;
  for (;;) {
    // The remaining time is worked out anew on each pass, so unrelated messages cannot prolong the
    // wait. The check below also keeps a negative timeout, which would block without limit, from
    // reaching poll.
    uint64_t now = NetKit::GetTime();
    if (now >= deadline) break;
    pollfd waiting{fd, POLLIN, 0};
    int ready = poll(&waiting, 1, int(deadline - now));
    if (ready <= 0) break;
    uint8_t reply[128];
    ssize_t received = recv(fd, reply, sizeof(reply), 0);
    if (received < 0) break;
    if (received == 0) continue;
    if (IsEchoReply(reply, size_t(received), raw)) return int(NetKit::GetTime() - sentAt);
  }
  std::fprintf(stderr, "Ping: Error receiving ICMP packet response. Possibly a timeout.\n");
  return -1;
}

}  // namespace

void* PingWorker(void* user) {
  PingTime* ping = static_cast<PingTime*>(user);
  ping->SetTime(-1);
  ping->SetIsDone(false);
  std::string ip = ping->GetIP();
  int time = -1;
  // The time is stored before the done flag, so a reader that sees done gets the final time.
  // Release may delete the object, so ping must not be used after finish.
  auto finish = [&] {
    // Every path marks the ping done, so a script polling it never waits for ever.
    ping->SetTime(time);
    ping->SetIsDone(true);
    ping->Release();
    return nullptr;
  };
  if (ip.empty()) {
    LogError("No IP present in PingTime structure.");
    return finish();
  }
  auto address = NetKit::SystemAddress::Parse(ip);
  if (!address) {
    std::fprintf(stderr, "Ping: Error during connect: not an IPv4 address\n");
    return finish();
  }
  bool raw = false;
  int fd = OpenIcmpSocket(raw);
  if (fd < 0) {
    PrintError("Ping: Error creating socket");
    return finish();
  }
  timeval timeout{1, 0};
  if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
    PrintError("Ping: Error setting socket options");
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_addr.s_addr = htonl(address->ip);
  // Connecting fixes the peer, which lets send and recv work without an address.
  if (connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0) {
    // Reported before close, which could change errno.
    PrintError("Ping: Error during connect");
    close(fd);
    return finish();
  }
  uint8_t request[64];
  BuildEchoRequest(request);
  uint64_t sentAt = NetKit::GetTime();
  if (send(fd, request, sizeof(request), 0) < 64) {
    PrintError("Ping: Error sending ICMP packet");
    close(fd);
    return finish();
  }
  time = AwaitReply(fd, raw, sentAt);
  if (close(fd) != 0) PrintError("Ping: Error closing socket");
  return finish();
}
