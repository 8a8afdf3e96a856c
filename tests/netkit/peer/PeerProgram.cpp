// korva-netkit-peer: one kit peer in its own process, driven line by line on standard input by
// the network kit's tests, printing what it sees on standard output. Data messages carry their
// reliability and a sequence number, so the program itself checks arrival and order.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "netkit/Peer.h"

using namespace NetKit;

namespace {

// First byte of each test data message. The loops in main and in "send" pass only packets that
// begin with it to OnData.
constexpr uint8_t kData = 150;

// What has arrived at one reliability level. Arrivals 0, 2, 1 at a level from kReliable up give
// count 3, outOfOrder 2 (2 came when 1 was due, 1 when 3 was due) and older 1.
struct Tally {
  uint32_t count = 0, duplicates = 0, outOfOrder = 0, older = 0;
  // Starts at -1 so that sequence 0 passes the last + 1 check; it is signed and wider than the
  // sequence for that reason.
  int64_t last = -1;
  std::map<uint32_t, bool> seen;
};

Peer* g_Peer = nullptr;
Tally g_Tally[5];
// One counter per reliability, kept across "send" commands, so a receiver sees a single unbroken
// run for each level.
uint32_t g_NextSequence[5] = {};

// Flushes after each line because stdout is fully buffered on a pipe, and a test waiting for the
// reply would otherwise see nothing.
void Print(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void OnData(const Packet& p) {
  BitStream in(p.data, p.length);
  uint8_t id, reliability;
  uint32_t sequence;
  // A packet too short for the six header bytes is dropped uncounted, and the range check keeps
  // the index within g_Tally's five entries.
  if (!in.Read(id) || !in.Read(reliability) || !in.Read(sequence) || reliability > 4) return;
  Tally& t = g_Tally[reliability];
  ++t.count;
  // The lookup inserts false for a new number, so the first arrival is no duplicate and
  // seen.size() gives the distinct count.
  if (t.seen[sequence]) ++t.duplicates;
  t.seen[sequence] = true;
  // Both order checks need the previous highest number, so they come before last is raised. A
  // repeat of the highest number counts as out of order but not as older.
  if (reliability >= kReliable && int64_t(sequence) != t.last + 1) ++t.outOfOrder;
  if (int64_t(sequence) < t.last) ++t.older;
  if (int64_t(sequence) > t.last) t.last = sequence;
}

// Runs one command line, a verb and blank-separated arguments, and answers each with one line.
// Since blanks separate the arguments, an empty password is written as "-".
void Command(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (verb == "startup") {
    int max, port;
    std::string password;
    in >> max >> port >> password;
    SocketDescriptor socket{uint16_t(port), "127.0.0.1"};
    bool ok = g_Peer->Startup(uint16_t(max), 0, socket);
    // Set before "ready" is printed, so a test that waits for that line cannot connect ahead of
    // the password.
    if (password != "-") g_Peer->SetIncomingPassword(password.data(), int(password.size()));
    Print(ok ? "ready " + std::to_string(g_Peer->GetOwnAddress().port) + " " +
                   g_Peer->GetGuid().ToString()
             : "failed");
  } else if (verb == "timeout") {
    uint32_t ms;
    in >> ms;
    g_Peer->SetTimeoutTime(ms);
    Print("ok");
  } else if (verb == "connect") {
    std::string host, password;
    int port;
    unsigned attempts, interval;
    in >> host >> port >> password >> attempts >> interval;
    bool none = password == "-";
    bool ok = g_Peer->Connect(host.c_str(), uint16_t(port), none ? nullptr : password.data(),
                              none ? 0 : int(password.size()), 0, attempts, interval);
    Print(std::string("connect ") + (ok ? "1" : "0"));
  } else if (verb == "send") {
    int reliability, count, size;
    in >> reliability >> count >> size;
    int sent = 0;
    for (int i = 0; i < count; ++i) {
      // The header takes 1 + 1 + 4 = 6 bytes and counts towards size: size 10 adds four filler
      // bytes, while a size below 6 still sends 6.
      BitStream out;
      out.Write(kData);
      out.Write(uint8_t(reliability));
      // Advances whether or not Send accepts the message, so a refused one shows up as a gap at
      // the receiver.
      out.Write(g_NextSequence[reliability]++);
      while (int(out.GetNumberOfBytesUsed()) < size) out.Write(uint8_t(i));
      if (g_Peer->Send(out, kHighPriority, reliability, 0, kUnassignedSystemAddress, true)) ++sent;
      if (reliability < kReliable) {
        // Unreliable traffic is paced so the socket buffers do not drop it wholesale.
        for (int k = 0; k < 2; ++k) {
          Packet* p;
          // Keeps receiving during the pause of about 1 ms per message. Data is tallied here, but
          // other packets are released without an event line.
          while ((p = g_Peer->Receive())) {
            if (p->length > 0 && p->data[0] == kData) OnData(*p);
            g_Peer->DeallocatePacket(p);
          }
          usleep(500);
        }
      }
    }
    Print("sent " + std::to_string(sent));
  } else if (verb == "close") {
    int notify;
    in >> notify;
    for (const SystemAddress& a : g_Peer->GetConnectionList())
      g_Peer->CloseConnection(a, notify != 0);
    Print("closed");
  } else if (verb == "rpc") {
    uint32_t value;
    int stamped;
    // Stays "Echo" when the line ends after the second argument, since a failed extraction at the
    // end of input leaves the string alone.
    std::string name = "Echo";
    in >> value >> stamped >> name;
    BitStream parameters;
    parameters.Write(value);
    // Makes the parameters 32 + 3 = 35 bits, so the receiver can show that a length which is not a
    // whole number of bytes survives.
    parameters.WriteBitsOf(0b101, 3);
    uint64_t now = GetTime();
    bool ok = g_Peer->RPC(name, &parameters, kHighPriority, kReliableOrdered, 0,
                          kUnassignedSystemAddress, true, stamped ? &now : nullptr);
    Print(std::string("rpc-sent ") + (ok ? "1 " : "0 ") + std::to_string(stamped ? now : 0));
  } else if (verb == "raw") {
    // Bytes in hex, sent reliably to every connection as they are.
    std::string hex, bytes;
    in >> hex;
    // Takes two digits at a time and ignores an odd last one: "0a1" sends the single byte 0x0a.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    bool ok = g_Peer->Send(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                           kHighPriority, kReliableOrdered, 0, kUnassignedSystemAddress, true);
    Print(std::string("raw-sent ") + (ok ? "1" : "0"));
  } else if (verb == "ping") {
    std::string host;
    int port;
    in >> host >> port;
    Print(std::string("ping ") + (g_Peer->Ping(host.c_str(), uint16_t(port), false) ? "1" : "0"));
  } else if (verb == "state") {
    std::string address;
    in >> address;
    // An address that does not parse is still answered, with link -1 and guid "-".
    auto a = SystemAddress::Parse(address);
    std::ostringstream out;
    out << "state conns=" << g_Peer->NumberOfConnections()
        << " max=" << g_Peer->GetMaximumNumberOfPeers()
        << " own=" << g_Peer->GetOwnAddress().ToString() << " active=" << g_Peer->IsActive()
        << " link=" << (a ? int(g_Peer->GetConnectionState(*a)) : -1)
        << " guid=" << (a ? g_Peer->GetGuidFromSystemAddress(*a).ToString() : "-");
    Print(out.str());
  } else if (verb == "report") {
    std::ostringstream out;
    out << "report";
    for (int r : {1, 3}) {
      const Tally& t = g_Tally[r];
      // Field order: received, distinct, duplicates, out of order, older.
      out << " r" << r << "=" << t.count << "," << t.seen.size() << "," << t.duplicates << ","
          << t.outOfOrder << "," << t.older;
    }
    Print(out.str());
  } else if (verb == "quit") {
    g_Peer->Shutdown(200);
    Print("bye");
    // Ends the process from inside Command, so the shutdown after main's loop runs only when the
    // input closes or fails.
    std::exit(0);
  } else {
    Print("unknown " + verb);
  }
}

}  // namespace

int main() {
  g_Peer = Peer::GetInstance();
  g_Peer->RegisterAsRemoteProcedureCall("Echo", [](const RpcParameters& call) {
    // Rounds the bits up to whole bytes: 35 bits give (35 + 7) / 8 = 5.
    BitStream in(call.input, (call.numberOfBitsOfData + 7) / 8);
    uint32_t value = 0;
    uint64_t tail = 0;
    in.Read(value);
    in.ReadBitsOf(tail, 3);
    Print("rpc " + call.functionName + " " + std::to_string(value) + " " + std::to_string(tail) +
          " " + std::to_string(call.numberOfBitsOfData) + " " +
          std::to_string(call.remoteTimestamp) + " " + call.sender.ToString());
  });
  std::string pending;
  for (;;) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // Waits at most 1 ms, so packets are still fetched while no command comes in. A closed pipe
    // also wakes the poll, and read then returns 0.
    if (poll(&input, 1, 1) > 0) {
      char buffer[4096];
      ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) break;  // the test went away
      pending.append(buffer, size_t(n));
      size_t end;
      // One read may bring several lines or part of one; the unfinished rest stays in pending
      // until its newline arrives.
      while ((end = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        Command(line);
      }
    }
    Packet* p;
    while ((p = g_Peer->Receive())) {
      if (p->length > 0 && p->data[0] == kData) {
        OnData(*p);
      } else {
        Print("event " + std::to_string(p->data[0]) + " " + p->systemAddress.ToString() + " " +
              p->guid.ToString() + " " + std::to_string(p->length));
      }
      g_Peer->DeallocatePacket(p);
    }
  }
  g_Peer->Shutdown(0);
  Peer::DestroyInstance(g_Peer);
  return 0;
}
