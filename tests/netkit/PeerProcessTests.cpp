// Two kit peers in two processes on 127.0.0.1, directly and through a seeded lossy relay.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <iostream>
#include <sstream>

#include "LossyUdpRelay.h"
#include "PeerProcess.h"
#include "PythonOracle.h"

namespace {

// "ready <port> <guid>" → port.
int StartPeer(PeerProcess& p, int maxConnections, const std::string& password = "-") {
  // Ask looks only at lines that arrive after the command, so an old line is never taken for this
  // answer. It waits up to 5000 ms and yields an empty string when no "ready" line comes.
  std::string ready =
      p.Ask("startup " + std::to_string(maxConnections) + " 0 " + password, "ready");
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
  EXPECT_FALSE(ready.empty()) << p.All();
  // "ready " is 6 characters, so the stream starts at the port: "ready 5000 123" leaves "5000
  // 123", and reading an int stops at the space.
  std::istringstream in(ready.substr(6));
  int port = 0;
  in >> port;
  return port;
}

// Works only after StartPeer: the search starts at the first collected line and finds the "ready"
// line already there, normally without reading from the pipe. The GUID is whatever follows the
// last space.
std::string GuidOf(PeerProcess& p) {
  std::string ready = p.WaitFor("ready", 100);
  return ready.substr(ready.rfind(' ') + 1);
}

// Returns the answer to the command, not the outcome of the attempt. "connect 1" also comes back
// for attempts that later fail, so callers wait separately for the event line that tells how it
// ended.
std::string Connect(PeerProcess& client, int port, const std::string& password = "-",
                    int attempts = 12, int interval = 500) {
  return client.Ask("connect 127.0.0.1 " + std::to_string(port) + " " + password + " " +
                        std::to_string(attempts) + " " + std::to_string(interval),
                    "connect");
}

// A port with nothing listening on it: bound, read, released.
int FreePort() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  // The zeroed struct leaves sin_port at 0, which asks the system to pick an unused port;
  // getsockname then reads back which one it chose.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  close(fd);
  return ntohs(a.sin_port);
}

}  // namespace

TEST(PeerProcesses, ConnectQueryPingAndDisconnectOnce) {
  PeerProcess server, client;
  int port = StartPeer(server, 4);
  int clientPort = StartPeer(client, 1);
  ASSERT_EQ(Connect(client, port), "connect 1");
  // WaitFor searches from the first collected line, so an event printed before or together with
  // the "connect" answer is still found.
  std::string accepted = client.WaitFor("event 14 ", 5000);
  ASSERT_FALSE(accepted.empty()) << client.All();
  std::string incoming = server.WaitFor("event 17 ", 5000);
  ASSERT_FALSE(incoming.empty()) << server.All();
  // Each side knows the other's address and GUID.
  EXPECT_EQ(accepted, "event 14 127.0.0.1:" + std::to_string(port) + " " + GuidOf(server) + " 1");
  EXPECT_EQ(incoming,
            "event 17 127.0.0.1:" + std::to_string(clientPort) + " " + GuidOf(client) + " 1");
  std::string clientAddress = "127.0.0.1:" + std::to_string(clientPort);
  EXPECT_EQ(server.Ask("state " + clientAddress, "state"),
            "state conns=1 max=4 own=127.0.0.1:" + std::to_string(port) +
                " active=1 link=2 guid=" + GuidOf(client));
  // Here the client is asked about an address it has no link to. The GUID is then 2^64 - 1, all
  // bits set, while conns still counts the link to the server.
  EXPECT_EQ(
      client.Ask("state 127.0.0.1:1", "state"),
      "state conns=1 max=1 own=" + clientAddress + " active=1 link=6 guid=18446744073709551615");

  // A second attempt at the same address is "already connected".
  ASSERT_EQ(Connect(client, port), "connect 1");
  EXPECT_FALSE(client.WaitFor("event 16 127.0.0.1:" + std::to_string(port), 2000).empty());

  // Unconnected ping through the same socket.
  EXPECT_EQ(client.Ask("ping 127.0.0.1 " + std::to_string(port), "ping"), "ping 1");
  EXPECT_FALSE(client.WaitFor("event 28 127.0.0.1:" + std::to_string(port), 2000).empty())
      << client.All();

  client.Ask("close 1", "closed");
  EXPECT_FALSE(server.WaitFor("event 19 " + clientAddress, 5000).empty()) << server.All();
  // Count sees only lines already read, so both pipes are pumped before counting to pick up a
  // stray second event. Pump returns after a single read; the time is its upper limit, not a fixed
  // wait.
  server.Pump(300);
  client.Pump(100);
  EXPECT_EQ(server.Count("event 19 "), 1);
  EXPECT_EQ(server.Count("event 20 "), 0);
  // The side that closes the connection gets no event for it; only the other side is told.
  EXPECT_EQ(client.Count("event 19 ") + client.Count("event 20 "), 0);
  // "state conns=0" is exactly 13 characters, so the cut compares the connection count and ignores
  // the rest of the line.
  EXPECT_EQ(server.Ask("state " + clientAddress, "state").substr(0, 13), "state conns=0");
}

TEST(PeerProcesses, RefusedFullAndWrongPassword) {
  PeerProcess server, a, b, lonely;
  int port = StartPeer(server, 1, "secret");
  StartPeer(a, 1);
  StartPeer(b, 1);
  StartPeer(lonely, 1);

  // Nothing answers: the attempt fails (15) after its attempts.
  ASSERT_EQ(Connect(lonely, FreePort(), "-", 3, 100), "connect 1");
  EXPECT_FALSE(lonely.WaitFor("event 15 ", 5000).empty()) << lonely.All();

  // A wrong password: 23 at the connecting peer, which never becomes a connection.
  ASSERT_EQ(Connect(a, port, "wrong"), "connect 1");
  EXPECT_FALSE(a.WaitFor("event 23 ", 5000).empty()) << a.All();
  a.Pump(200);
  EXPECT_EQ(a.Count("event 14 "), 0);
  EXPECT_EQ(a.Count("event 15 "), 0);
  EXPECT_EQ(server.Count("event 17 "), 0);
  // The address is only a filler the command needs; the comparison stops after the conns field.
  EXPECT_EQ(server.Ask("state 1.2.3.4:5", "state").substr(0, 13), "state conns=0");

  // The right one is accepted; the next peer finds the server full (18).
  ASSERT_EQ(Connect(a, port, "secret"), "connect 1");
  EXPECT_FALSE(a.WaitFor("event 14 ", 5000).empty()) << a.All();
  EXPECT_FALSE(server.WaitFor("event 17 ", 5000).empty());
  ASSERT_EQ(Connect(b, port, "secret"), "connect 1");
  EXPECT_FALSE(b.WaitFor("event 18 ", 5000).empty()) << b.All();
  server.Pump(200);
  // The count covers the whole run of the server, so it would also show a connection wrongly made
  // by a's first attempt or by b.
  EXPECT_EQ(server.Count("event 17 "), 1);
  EXPECT_EQ(b.Count("event 14 "), 0);
  // The password never shows in what either side prints.
  EXPECT_EQ(server.All().find("secret"), std::string::npos);
  EXPECT_EQ(server.All().find("wrong"), std::string::npos);
}

TEST(PeerProcesses, ACutRelayLosesTheConnectionOnBothSides) {
  PeerProcess server, client;
  int port = StartPeer(server, 2);
  StartPeer(client, 1);
  // A short timeout on both sides lets each one give up the silent link well within the 8000 ms
  // waits below.
  server.Ask("timeout 800", "ok");
  client.Ask("timeout 800", "ok");
  LossyUdpRelay relay(uint16_t(port), {});
  ASSERT_EQ(Connect(client, relay.Port()), "connect 1");
  ASSERT_FALSE(client.WaitFor("event 14 ", 5000).empty()) << client.All();
  ASSERT_FALSE(server.WaitFor("event 17 ", 5000).empty());
  // Cut only after both sides have reported the connection; cutting earlier would test a failed
  // attempt instead of a lost link.
  relay.Cut(true);
  // The client connected to the relay's port, so its event names that address and not the
  // server's.
  EXPECT_FALSE(client.WaitFor("event 20 127.0.0.1:" + std::to_string(relay.Port()), 8000).empty())
      << client.All();
  EXPECT_FALSE(server.WaitFor("event 20 ", 8000).empty()) << server.All();
  // A lost link must be reported as 20 and never as 19, the event for a proper goodbye.
  EXPECT_EQ(client.Count("event 19 ") + server.Count("event 19 "), 0);
}

TEST(PeerProcesses, ReliableOrderedAndSequencedTrafficThroughALossyRelay) {
  PeerProcess server, client;
  int port = StartPeer(server, 2);
  StartPeer(client, 1);
  LossyUdpRelay::Options spoil;
  spoil.seed = 174;
  spoil.loss = 0.10;
  spoil.duplicate = 0.05;
  // A delay range of 0 to 40 lets a later datagram overtake an earlier one, which is what produces
  // the reordering checked at the end.
  spoil.minDelayMs = 0;
  spoil.maxDelayMs = 40;
  LossyUdpRelay relay(uint16_t(port), spoil);
  ASSERT_EQ(Connect(client, relay.Port()), "connect 1");
  ASSERT_FALSE(client.WaitFor("event 14 ", 10000).empty()) << client.All();
  ASSERT_FALSE(server.WaitFor("event 17 ", 10000).empty());

  // The answer says the messages were handed over, not that they arrived, so arrival is polled
  // from the server's report below.
  EXPECT_EQ(client.Ask("send 3 2000 64", "sent", 20000), "sent 2000");
  EXPECT_EQ(client.Ask("send 1 500 64", "sent", 20000), "sent 500");
  // report r<reliability>=received,distinct,duplicates,out of order,older after newer
  std::string report;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    report = server.Ask("report", "report");
    // The leading space and the trailing comma make the match exact: " r3=2000," does not match a
    // count of 200 or 20000.
    if (report.find(" r3=2000,") != std::string::npos) break;
    server.Pump(200);
  }
  LossyUdpRelay::Stats stats = relay.GetStats();
  std::cout << "lossy relay: " << stats.received << " datagrams, " << stats.dropped << " dropped, "
            << stats.duplicated << " duplicated, " << stats.reordered << " reordered; server "
            << report << std::endl;
  // " r1=" is 4 characters, so parsing starts at the first number: "480,480,0,0,0" gives received
  // 480, distinct 480 and zeros for the rest. The char swallows each comma.
  std::istringstream in(report.substr(report.find(" r1=") + 4));
  char comma;
  int received, distinct, duplicates, outOfOrder, older;
  in >> received >> comma >> distinct >> comma >> duplicates >> comma >> outOfOrder >> comma >>
      older;
  EXPECT_NE(report.find(" r3=2000,2000,0,0,0"), std::string::npos) << report;
  EXPECT_GT(received, 0);
  // Sequenced messages may be lost or skipped, so fewer than 500 is fine. What may not happen is a
  // repeat or an older message after a newer one.
  EXPECT_LE(received, 500);
  EXPECT_EQ(duplicates, 0);
  EXPECT_EQ(older, 0) << report;
  // These three prove that the relay really spoiled the traffic; without them the test could pass
  // over a clean link.
  EXPECT_GT(stats.dropped, 0u);
  EXPECT_GT(stats.duplicated, 0u);
  EXPECT_GT(stats.reordered, 0u);
}

TEST(PeerProcesses, MalformedDatagramsAreDroppedWithoutEffectOnConnections) {
  PeerProcess server, client;
  int port = StartPeer(server, 2);
  int clientPort = StartPeer(client, 1);
  ASSERT_EQ(Connect(client, port), "connect 1");
  ASSERT_FALSE(server.WaitFor("event 17 ", 5000).empty());
  ASSERT_FALSE(client.WaitFor("event 14 ", 5000).empty());
  // Random datagrams, truncated kit pings, ENet-like headers naming peer 0 with random commands.
  std::string sent = RunPython(
      "import random, socket, struct\n"
      "r = random.Random(174)\n"
      "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
      "n = 0\n"
      "target = ('127.0.0.1', " +
      std::to_string(port) +
      ")\n"
      "for i in range(300):\n"
      "    s.sendto(bytes(r.getrandbits(8) for _ in range(r.randrange(0, 600))), target); n += 1\n"
      "ping = b'KVRP' + bytes([1, 0]) + struct.pack('>Q', 5)\n"
      "for k in range(len(ping)):\n"
      "    s.sendto(ping[:k], target); n += 1\n"
      "s.sendto(b'KVRP' + bytes([9, 9]) + bytes(8), target); n += 1\n"
      "for i in range(300):\n"
      "    head = struct.pack('>HH', r.choice([0, 0x4000, 0x8000]) | r.randrange(0, 3), "
      "r.getrandbits(16))\n"
      "    s.sendto(head + bytes(r.getrandbits(8) for _ in range(r.randrange(0, 64))), target); n "
      "+= 1\n"
      "print(n)\n");
  // 300 random datagrams, 14 prefixes of the 14-byte ping (4 + 2 + 8 bytes, lengths 0 to 13), 1
  // with odd bytes after the tag and 300 with a made-up header: 615.
  EXPECT_EQ(sent, "615");
  server.Pump(300);
  EXPECT_EQ(client.Ask("send 3 100 32", "sent"), "sent 100");
  std::string report;
  // The report starts empty, so at least one is fetched. The loop ends at the full count or after
  // 50 rounds.
  for (int i = 0; i < 50 && report.find(" r3=100,") == std::string::npos; ++i) {
    report = server.Ask("report", "report");
    server.Pump(100);
  }
  EXPECT_NE(report.find(" r3=100,100,0,0,0"), std::string::npos) << report << server.All();
  EXPECT_EQ(server.Ask("state 127.0.0.1:" + std::to_string(clientPort), "state").substr(0, 13),
            "state conns=1");
  // Looks at the whole output of both peers, so a link that was dropped and then made again would
  // not go unnoticed.
  EXPECT_EQ(server.Count("event 19 ") + server.Count("event 20 "), 0);
  EXPECT_EQ(client.Count("event 19 ") + client.Count("event 20 "), 0);
}

// The long soak: ten times the traffic for a few minutes. Not in the default set; run it with
// korva_netkit_tests --gtest_also_run_disabled_tests --gtest_filter=*Soak*.
TEST(PeerProcesses, DISABLED_SoakThroughALossyRelay) {
  PeerProcess server, client;
  int port = StartPeer(server, 2);
  StartPeer(client, 1);
  LossyUdpRelay::Options spoil;
  spoil.seed = 1740;
  spoil.loss = 0.10;
  spoil.duplicate = 0.05;
  spoil.maxDelayMs = 40;
  LossyUdpRelay relay(uint16_t(port), spoil);
  ASSERT_EQ(Connect(client, relay.Port()), "connect 1");
  ASSERT_FALSE(client.WaitFor("event 14 ", 10000).empty());
  // Ten rounds add up to 20000 reliable ordered and 5000 sequenced messages; the server's report
  // counts across all of them.
  for (int round = 0; round < 10; ++round) {
    ASSERT_EQ(client.Ask("send 3 2000 200", "sent", 60000), "sent 2000");
    ASSERT_EQ(client.Ask("send 1 500 64", "sent", 60000), "sent 500");
  }
  std::string report;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (std::chrono::steady_clock::now() < deadline &&
         report.find(" r3=20000,") == std::string::npos) {
    report = server.Ask("report", "report");
    server.Pump(500);
  }
  std::cout << "soak: server " << report << std::endl;
  EXPECT_NE(report.find(" r3=20000,20000,0,0,0"), std::string::npos) << report;
  // The last number of the r1 group stands right before " r3=". With the comma in front it must be
  // exactly 0: ",10 r3=" would not match.
  EXPECT_NE(report.find(",0 r3="), std::string::npos)
      << report;  // no sequenced message older after newer
}
