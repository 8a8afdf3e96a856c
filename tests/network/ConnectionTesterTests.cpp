// The connection tester: its packet table, the 60 s time-out on a manual clock, and both tests
// against a fake connection-tester server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "LogCapture.h"
#include "NetworkManagerTestKit.h"
#include "netkit/NatTypeDetectionClient.h"
#include "network/ConnectionTester.h"

namespace {

const NetKit::SystemAddress kTester = NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 40500);

// Services the manager and the fake tester until `done` holds or five seconds have passed;
// every packet of the fake goes to `onTester`.
bool RunTesterUntil(NetworkManager& manager, NetKit::Peer& fake,
                    const std::function<void(NetKit::Packet&)>& onTester,
                    const std::function<bool()>& done) {
  // Each frame services the manager first and then empties the fake's queue. A packet is released
  // as soon as onTester returns, so the callback must not keep a pointer to it.
  return RunFramesUntil(
      [&] {
        manager.NetworkUpdate();
        while (NetKit::Packet* p = fake.Receive()) {
          onTester(*p);
          fake.DeallocatePacket(p);
        }
      },
      done);
}

}  // namespace

TEST(ConnectionTester, ThePacketTableAndTheNatTypes) {
  RecordedManager m;
  m->SetDebugLevel(1);
  struct Case {
    std::vector<uint8_t> packet;
    // -1 means the test is still undecided and -2 that it failed; the other values are outcomes.
    int result;
    std::string line;
  };
  // An empty line means that no log text is checked. A 108 without its type byte must end like one
  // with an unknown type, such as 9.
  const std::vector<Case> cases = {
      {{15}, -2, "Failed to connect to connection tester at 127.0.0.1:40500"},
      {{16}, -1, "Already connected to connection tester, attempting to trigger new test."},
      {{18}, -2, "The connection tester is not accepting new connections, test finished."},
      {{19}, -2, "Disconnected from connection tester."},
      {{20}, -2, "Lost connection to connection tester."},
      {{22}, -2, "The connection tester has banned this connection."},
      {{108, 0}, 2, ""},
      {{108, 1}, 7, ""},
      {{108, 2}, 8, ""},
      {{108, 3}, 5, ""},
      {{108, 4}, 6, ""},
      {{108, 9}, -2, "Connection Tester returned invalid NAT type."},
      {{108}, -2, "Connection Tester returned invalid NAT type."},
      {{254}, 3, ""},
      {{99}, -1, "Received invalid message type 99 from connection tester at 127.0.0.1:40500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.packet[0]));
    // A new tester for each case keeps an earlier result from carrying over, and the clock
    // standing at 0 rules out a time-out.
    ConnectionTester tester(*m.manager, kTester, 2, [] { return 0.0; });
    LogCapture log;
    tester.HandlePacket(MakePacket(c.packet, kTester));
    EXPECT_EQ(tester.GetResult(), c.result);
    if (!c.line.empty()) EXPECT_TRUE(log.Contains(c.line));
    // Every outcome other than "undecided" must also bring the tester back to state 0.
    if (c.result != -1) EXPECT_EQ(tester.GetState(), 0);
  }
}

TEST(ConnectionTester, ATestWithoutAnswerTimesOutAfterSixtySecondsAndStaysFailed) {
  RecordedManager m;
  // Starts away from 0, so the time-out has to be measured from Begin and not from the clock's
  // origin.
  double now = 100.0;
  ConnectionTester tester(*m.manager, kTester, 1, [&] { return now; });
  LogCapture log;
  ASSERT_TRUE(tester.Begin());  // nothing listens there
  // 59 s after Begin the test is still running; the next step makes it 61 s, past the limit of 60.
  now += 59.0;
  EXPECT_EQ(tester.Update(), -1);
  now += 2.0;
  EXPECT_EQ(tester.Update(), -2);
  EXPECT_EQ(log.Count("Timeout during connection test"), 1);
  // A finished test keeps its -2 on later updates and does not log the time-out a second time.
  now += 100.0;
  EXPECT_EQ(tester.Update(), -2);
  EXPECT_EQ(log.Count("Timeout during connection test"), 1);
}

TEST(ConnectionTester, PortTestNatTestAndTheTesterConnectingBack) {
  NetKit::Peer fake;
  ASSERT_TRUE(fake.Startup(4, 0, {0, "127.0.0.1"}));
  // Port 0 was requested, so the fake's address is read only after Startup, when its real port is
  // known.
  const NetKit::SystemAddress testerAddress = fake.GetOwnAddress();
  RecordedManager m;
  ASSERT_TRUE(m->InitializeServer(4, 0));
  m->SetConnectionTesterAddress(testerAddress);

  // The port test: 253 and the manager's port; the tester answers 254.
  m->StartConnectionTest(false);
  uint32_t requestedPort = 0;
  ASSERT_TRUE(RunTesterUntil(
      *m.manager, fake,
      [&](NetKit::Packet& p) {
        // Five bytes are the id and a 32-bit port; SkipBits(8) steps over the id before the port
        // is read.
        if (p.length == 5 && p.data[0] == 253) {
          NetKit::BitStream s(p.data, p.length);
          s.SkipBits(8);
          s.Read(requestedPort);
          uint8_t answer = 254;
          fake.Send(&answer, 1, NetKit::kHighPriority, NetKit::kReliable, 0, p.systemAddress,
                    false);
        }
      },
      [&] { return m->GetTesterResult() == 3; }));
  EXPECT_EQ(requestedPort, m->GetPort());

  // The NAT type test: the request, answered with a port-restricted cone.
  m->StartConnectionTest(true);
  // The same manager runs all three tests. Each waits for a different result (3, then 5, then 2),
  // so one left from the test before cannot end the wait.
  ASSERT_TRUE(RunTesterUntil(
      *m.manager, fake,
      [&](NetKit::Packet& p) {
        if (p.length == 1 && p.data[0] == NetKit::kIdNatTypeDetectionRequest) {
          // Type 3 has to come out as result 5, as in the packet table above.
          uint8_t answer[2] = {NetKit::kIdNatTypeDetectionResult, 3};
          fake.Send(answer, 2, NetKit::kHighPriority, NetKit::kReliable, 0, p.systemAddress, false);
        }
      },
      [&] { return m->GetTesterResult() == 5; }));

  // A port test that the tester answers by connecting to the manager's own peer.
  m->StartConnectionTest(false);
  // Set from what Connect returns, so a later request does not start a second connection, while a
  // refused attempt may be repeated.
  bool connectedBack = false;
  ASSERT_TRUE(RunTesterUntil(
      *m.manager, fake,
      [&](NetKit::Packet& p) {
        if (p.length == 5 && p.data[0] == 253 && !connectedBack) {
          // No 254 is sent this time, so result 2 has to come from the incoming connection itself.
          connectedBack = fake.Connect("127.0.0.1", uint16_t(m->GetPort()), nullptr, 0);
        }
      },
      [&] { return m->GetTesterResult() == 2; }));
}
