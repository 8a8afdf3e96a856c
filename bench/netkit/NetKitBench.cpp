// The kit's peer between two processes on 127.0.0.1 against raw ENet doing the same exchange
// without our layer, and a raw UDP echo loop as the floor: round trips of 64-byte messages
// (reliable ordered and unreliable) and throughput of 1 KB messages. Each benchmark forks an
// echo server of its own kind and stops it at the end.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "netkit/Peer.h"

namespace {

// Measures message exchanges over loopback for three transports that share one scheme. A benchmark
// forks its server, which binds a port chosen by the system and reports it through a pipe; the
// client then connects, sends one message or a batch per iteration, and waits for a single answer.
// The first byte of a message tells the server whether to echo or count it, and the first byte of
// an answer tells the two connected clients what came back. An exchange without an answer in time
// is counted as lost and the run goes on. Afterwards the client closes its side and kills the
// server.
constexpr uint8_t kEcho = 'E';   // echoed back as it came
constexpr uint8_t kCount = 'T';  // counted; every kBatch of them answered with one kAck
constexpr uint8_t kAck = 'A';
// Client and server must agree on this number: the client sends this many messages and then waits
// for the one ack the server gives per full batch.
constexpr int kBatch = 64;

enum Kind { kLatency64, kThroughput1K };

// Messages one exchange sends: one to be echoed, or a batch to be counted and acknowledged.
int MessagesPer(Kind kind) { return kind == kLatency64 ? 1 : kBatch; }

// The message of an exchange over a peer: 64 bytes to echo or 1 KB to count, its second byte the
// reliability the server answers with.
std::vector<uint8_t> MessageFor(Kind kind, int reliability) {
  std::vector<uint8_t> message(kind == kLatency64 ? 64 : 1024, 0x5A);
  message[0] = kind == kLatency64 ? kEcho : kCount;
  message[1] = uint8_t(reliability);
  return message;
}

// Waits for the answer to one exchange: the echo within 200 ms, the batch's ack within 500 ms.
// drain(answer) takes in all that has arrived and says whether the answer was among it.
template <class Drain>
bool AwaitAnswer(Kind kind, Drain drain) {
  const uint8_t answer = kind == kLatency64 ? kEcho : kAck;
  bool back = false;
  // The loop polls without sleeping, so drain must return at once when nothing has arrived. The
  // deadline keeps a lost unreliable message from hanging the run.
  uint64_t giveUp = NetKit::GetTime() + (kind == kLatency64 ? 200 : 500);
  while (!back && NetKit::GetTime() < giveUp) back = drain(answer);
  return back;
}

void ReportExchanges(benchmark::State& state, Kind kind, int lost, size_t messageSize) {
  state.counters["lost"] = lost;
  int per = MessagesPer(kind);
  // Counts messages sent, including those of lost exchanges, and one direction only. Ten batches
  // of 1 KB messages give 640 items and 655360 bytes.
  state.SetItemsProcessed(int64_t(state.iterations()) * per);
  state.SetBytesProcessed(int64_t(state.iterations()) * per * int64_t(messageSize));
}

// ---- our kit --------------------------------------------------------------------------------

[[noreturn]] void OurServer(int readyPipe) {
  NetKit::Peer peer;
  // Port 0 lets the system choose a free one; the real number is read back from the peer
  // afterwards.
  peer.Startup(4, 0, {0, "127.0.0.1"});
  uint16_t port = peer.GetOwnAddress().port;
  // Written only once the peer is started, so a client that has read the port finds a server
  // already bound to it.
  if (write(readyPipe, &port, 2) != 2) _exit(1);
  int counted = 0;
  for (;;) {
    while (NetKit::Packet* p = peer.Receive()) {
      // The length test guards the read of the second byte. Packets matching neither branch are
      // just deallocated. The echo goes out with the reliability the client asked for in that
      // byte.
      if (p->length > 1 && p->data[0] == kEcho) {
        peer.Send(p->data, p->length, NetKit::kHighPriority, p->data[1], 0, p->systemAddress,
                  false);
      } else if (p->length > 1 && p->data[0] == kCount && ++counted % kBatch == 0) {
        // The ack is reliable even when the batch was not, so a missing ack points to lost
        // messages and not to a lost answer.
        uint8_t ack[2] = {kAck, NetKit::kReliableOrdered};
        peer.Send(ack, 2, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, p->systemAddress,
                  false);
      }
      peer.DeallocatePacket(p);
    }
  }
}

// Starts the server in a child process and blocks until its port arrives. The server function must
// never return, or the child would carry on as a second copy of the benchmark.
pid_t Fork(void (*server)(int), uint16_t& port) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    server(fds[1]);
  }
  // With the parent's write end closed, a child that exits early makes the read return 0 bytes,
  // which sets the port to 0, instead of blocking forever.
  close(fds[1]);
  if (read(fds[0], &port, 2) != 2) port = 0;
  close(fds[0]);
  return pid;
}

void Stop(pid_t pid) {
  // The servers loop without an exit condition, so a signal has to end them; waitpid then reaps
  // the child so that no zombie stays behind.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void BM_Ours(benchmark::State& state, Kind kind, int reliability) {
  uint16_t port;
  // Forking comes before the client's peer exists, so the child does not inherit its state.
  pid_t pid = Fork(OurServer, port);
  NetKit::Peer peer;
  peer.Startup(1, 0, {0, "127.0.0.1"});
  peer.Connect("127.0.0.1", port, nullptr, 0);
  NetKit::SystemAddress server;
  // Spins until the connection is up. The address for later sends is taken from the packets
  // received meanwhile.
  while (peer.NumberOfConnections() == 0) {
    if (NetKit::Packet* p = peer.Receive()) {
      server = p->systemAddress;
      peer.DeallocatePacket(p);
    }
  }
  const std::vector<uint8_t> message = MessageFor(kind, reliability);
  int lost = 0;
  for (auto _ : state) {
    for (int i = 0; i < MessagesPer(kind); ++i)
      peer.Send(message.data(), uint32_t(message.size()), NetKit::kHighPriority, reliability, 0,
                server, false);
    lost += !AwaitAnswer(kind, [&peer](uint8_t answer) {
      bool found = false;
      // Goes on after a match so that every waiting packet is deallocated and none is left for the
      // next exchange.
      while (NetKit::Packet* p = peer.Receive()) {
        found = found || p->data[0] == answer;
        peer.DeallocatePacket(p);
      }
      return found;
    });
  }
  ReportExchanges(state, kind, lost, message.size());
  peer.Shutdown(0);
  Stop(pid);
}

// ---- raw ENet -------------------------------------------------------------------------------

enet_uint32 RawFlags(int reliability) { return reliability >= 2 ? ENET_PACKET_FLAG_RELIABLE : 0; }

[[noreturn]] void RawServer(int readyPipe) {
  enet_initialize();
  ENetAddress bind;
  enet_address_set_host_ip(&bind, "127.0.0.1");
  bind.port = 0;
  ENetHost* host = enet_host_create(&bind, 4, 2, 0, 0);
  ENetAddress own;
  enet_socket_get_address(host->socket, &own);
  uint16_t port = own.port;
  if (write(readyPipe, &port, 2) != 2) _exit(1);
  int counted = 0;
  ENetEvent event;
  for (;;) {
    while (enet_host_service(host, &event, 0) > 0) {
      // Connect and disconnect events carry no packet to read or destroy.
      if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
      ENetPacket* p = event.packet;
      if (p->dataLength > 1 && p->data[0] == kEcho) {
        enet_peer_send(event.peer, 0,
                       enet_packet_create(p->data, p->dataLength, RawFlags(p->data[1])));
        // Sends the queued echo now instead of at the next service call, which would add to the
        // measured round trip.
        enet_host_flush(host);
      } else if (p->dataLength > 1 && p->data[0] == kCount && ++counted % kBatch == 0) {
        uint8_t ack[2] = {kAck, 3};
        enet_peer_send(event.peer, 0, enet_packet_create(ack, 2, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
      }
      // A received packet belongs to the caller; the replies are separate packets handed to ENet.
      enet_packet_destroy(p);
    }
  }
}

void BM_RawENet(benchmark::State& state, Kind kind, int reliability) {
  uint16_t port;
  pid_t pid = Fork(RawServer, port);
  enet_initialize();
  ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
  ENetAddress address;
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port;
  ENetPeer* server = enet_host_connect(host, &address, 2, 0);
  ENetEvent event;
  // The connect call only starts the handshake, which advances inside enet_host_service; each pass
  // waits up to 1 ms for the event.
  while (!(enet_host_service(host, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)) {
  }
  const std::vector<uint8_t> message = MessageFor(kind, reliability);
  int lost = 0;
  for (auto _ : state) {
    for (int i = 0; i < MessagesPer(kind); ++i) {
      enet_peer_send(server, 0,
                     enet_packet_create(message.data(), message.size(), RawFlags(reliability)));
      // Flushing per message puts each one on the wire as it is queued.
      enet_host_flush(host);
    }
    lost += !AwaitAnswer(kind, [host, &event](uint8_t answer) {
      bool found = false;
      while (enet_host_service(host, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          found = found || event.packet->data[0] == answer;
          enet_packet_destroy(event.packet);
        }
      }
      return found;
    });
  }
  ReportExchanges(state, kind, lost, message.size());
  // Notifies the server without waiting for a reply, so the host can be destroyed right after.
  enet_peer_disconnect_now(server, 0);
  enet_host_destroy(host);
  Stop(pid);
}

// ---- raw UDP echo, the floor ----------------------------------------------------------------

[[noreturn]] void UdpServer(int readyPipe) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  // Reads back the port that bind picked, in network byte order, hence the ntohs before it goes
  // through the pipe.
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  uint16_t port = ntohs(a.sin_port);
  if (write(readyPipe, &port, 2) != 2) _exit(1);
  char buffer[2048];
  int counted = 0;
  for (;;) {
    sockaddr_in from{};
    socklen_t len = sizeof from;
    // Blocks until a datagram comes. The buffer exceeds the largest message, 1024 bytes, so
    // nothing is cut off.
    ssize_t got = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (got <= 0) continue;
    if (buffer[0] == kEcho) {
      sendto(fd, buffer, size_t(got), 0, reinterpret_cast<sockaddr*>(&from), len);
    } else if (buffer[0] == kCount && ++counted % kBatch == 0) {
      char ack = kAck;
      sendto(fd, &ack, 1, 0, reinterpret_cast<sockaddr*>(&from), len);
    }
  }
}

// The reliability argument is ignored, as plain UDP has no such choice; it keeps the parameter
// list like that of the other two.
void BM_Udp(benchmark::State& state, Kind kind, int) {
  uint16_t port;
  pid_t pid = Fork(UdpServer, port);
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  // On a UDP socket this exchanges nothing; it fixes the destination, so send and recv need no
  // address and other senders are filtered out.
  connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
  // 200000 microseconds, or 200 ms, for an echo and a batch ack alike.
  timeval wait{0, 200000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  std::vector<char> message(kind == kLatency64 ? 64 : 1024, 0x5A);
  message[0] = kind == kLatency64 ? kEcho : kCount;
  char buffer[2048];
  int lost = 0;
  for (auto _ : state) {
    for (int i = 0; i < MessagesPer(kind); ++i) send(fd, message.data(), message.size(), 0);
    // One blocking receive per exchange, since one answer is due; a timeout returns -1 and counts
    // as lost.
    lost += recv(fd, buffer, sizeof buffer, 0) <= 0;
  }
  ReportExchanges(state, kind, lost, message.size());
  close(fd);
  Stop(pid);
}

}  // namespace

// Registers the kit and ENet with equal arguments under parallel names such as
// BM_KitRoundTrip64/ours/reliable. Real time is used because much of an exchange happens in the
// server process, which the client's CPU time leaves out.
#define KORVA_NETKIT_BENCH(name, kind, reliability, label) \
  BENCHMARK_CAPTURE(BM_Ours, name, kind, reliability)      \
      ->Name("BM_Kit" #name "/ours/" label)                \
      ->UseRealTime();                                     \
  BENCHMARK_CAPTURE(BM_RawENet, name, kind, reliability)   \
      ->Name("BM_Kit" #name "/enet/" label)                \
      ->UseRealTime();

// The label has to agree with the number: 3 gets ENet's reliable flag through RawFlags, 1 does
// not.
KORVA_NETKIT_BENCH(RoundTrip64, kLatency64, 3, "reliable")
KORVA_NETKIT_BENCH(RoundTrip64, kLatency64, 1, "unreliable")
KORVA_NETKIT_BENCH(Throughput1K, kThroughput1K, 3, "reliable")
KORVA_NETKIT_BENCH(Throughput1K, kThroughput1K, 1, "unreliable")
BENCHMARK_CAPTURE(BM_Udp, RoundTrip64, kLatency64, 0)
    ->Name("BM_KitRoundTrip64/udp/unreliable")
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Udp, Throughput1K, kThroughput1K, 0)
    ->Name("BM_KitThroughput1K/udp/unreliable")
    ->UseRealTime();

BENCHMARK_MAIN();
