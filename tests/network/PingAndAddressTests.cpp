// The ICMP echo answered by the kernel on 127.0.0.1, the echo request's bytes, and the address
// utilities checked against the system's own tools.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "NetworkManagerTestKit.h"
#include "PythonOracle.h"
#include "netkit/SystemAddress.h"
#include "network/NetworkUtility.h"
#include "network/Ping.h"

namespace {

// Runs the command in a shell and returns its standard output. The exit status is dropped and a
// pipe that cannot be opened gives an empty string, so a caller that needs the status or error
// text has the command print it, with echo $? or 2>&1.
std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The step run each frame is empty because the ping's own thread sets the done flag.
bool WaitUntilDone(PingTime& ping) {
  return RunFramesUntil([] {}, [&] { return ping.GetIsDone(); }, 3000);
}

}  // namespace

TEST(Ping, TheEchoRequestSumsToAllOnesAndOnlyAnEchoReplyCounts) {
  uint8_t request[64];
  BuildEchoRequest(request);
  EXPECT_EQ(request[0], 8);
  EXPECT_EQ(request[1], 0);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(request[i], 0) << i;
  for (int i = 8; i < 63; ++i) EXPECT_EQ(request[i], 'X') << i;
  EXPECT_EQ(request[63], 0);
  // A message that includes its correct Internet checksum adds up to 0xFFFF once the carries above
  // 16 bits are added back in: 0x2FFFD gives 0xFFFD + 2 = 0xFFFF. Pairing the bytes low first does
  // not matter, since 0xFFFF is the same with its bytes swapped.
  uint32_t sum = 0;
  for (int i = 0; i < 64; i += 2) sum += uint32_t(request[i]) | uint32_t(request[i + 1]) << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  EXPECT_EQ(sum, 0xFFFFu);

  // Our own request, as a raw socket sees it on the loopback, is not the answer.
  std::vector<uint8_t> datagram(20 + 64, 0);
  // IP version 4 and a header of five 32-bit words, 20 bytes, so the ICMP message belongs at
  // offset 20.
  datagram[0] = 0x45;
  datagram[9] = 1;  // ICMP
  std::copy(request, request + 64, datagram.begin() + 20);
  EXPECT_FALSE(IsEchoReply(datagram.data(), datagram.size(), true));
  datagram[20] = 0;  // an echo reply
  EXPECT_TRUE(IsEchoReply(datagram.data(), datagram.size(), true));
  EXPECT_FALSE(IsEchoReply(datagram.data(), 24, true));  // cut short
  EXPECT_TRUE(IsEchoReply(datagram.data() + 20, 64, false));
  datagram[20] = 3;  // destination unreachable
  EXPECT_FALSE(IsEchoReply(datagram.data(), datagram.size(), true));
}

TEST(Ping, TheKernelAnswersOnTheLoopbackThroughTheManagersPingThread) {
  RecordedManager m;
  auto* ping = new PingTime("127.0.0.1");
  m->QueuePing(ping);
  m->NetworkUpdate();  // starts the thread with the queued ping
  ASSERT_TRUE(WaitUntilDone(*ping));
  EXPECT_GE(ping->GetTime(), 0);
  EXPECT_LT(ping->GetTime(), 1000);

  // Every failing path marks the ping done, with time -1.
  for (const char* ip : {"", "not an address"}) {
    auto* failing = new PingTime(ip);
    m->QueuePing(failing);
    m->NetworkUpdate();
    ASSERT_TRUE(WaitUntilDone(*failing)) << ip;
    EXPECT_EQ(failing->GetTime(), -1);
    failing->Release();
  }
  ping->Release();
}

TEST(Ping, ANoAnswerEndsAfterOneSecondWithTimeMinusOne) {
  // The loopback of a private network namespace that ignores echo requests.
  if (CommandOutput("unshare -n true 2>&1; echo $?").find('0') != 0)
    GTEST_SKIP() << "no private network namespace here";
  // The word after the script becomes $0 for sh -c, here this very test binary. The pid is filled
  // in by this process, since /proc/self/exe would name whichever program opened it. A new
  // namespace starts with its loopback down, hence the ip command, and the && chain keeps the test
  // from running if the setup fails.
  std::string out = CommandOutput(
      "unshare -n sh -c 'ip link set lo up && sysctl -qw net.ipv4.icmp_echo_ignore_all=1 && "
      "\"$0\" --gtest_also_run_disabled_tests --gtest_filter=Ping.DISABLED_InsideANamespace' " +
      std::string("/proc/") + std::to_string(getpid()) + "/exe" + " 2>&1");
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

TEST(Ping, DISABLED_InsideANamespace) {
  auto* ping = new PingTime("127.0.0.1");
  // PingWorker gives up one reference, so without this extra one the reads after it could touch a
  // deleted ping.
  ping->Retain();  // the thread's
  auto started = std::chrono::steady_clock::now();
  PingWorker(ping);
  auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(ping->GetIsDone());
  EXPECT_EQ(ping->GetTime(), -1);
  EXPECT_GE(waited, std::chrono::milliseconds(950));
  ping->Release();
}

TEST(NetworkAddresses, ResolveAndLocalAddressesAgreeWithTheSystemsTools) {
  std::string getent = CommandOutput("getent ahostsv4 localhost");
  ASSERT_FALSE(getent.empty());
  // An ip of 0 means unset, which makes ResolveAddress do the lookup; the port must come through
  // unchanged.
  NetKit::SystemAddress address{0, 25000};
  ResolveAddress(address, "localhost", "no such host");
  EXPECT_EQ(address.ToString(false), getent.substr(0, getent.find(' ')));
  EXPECT_EQ(address.port, 25000);
  // An address already set is kept; a failed lookup reports and leaves it unset.
  NetKit::SystemAddress set = NetKit::SystemAddress::FromOctets(10, 1, 2, 3, 7);
  ResolveAddress(set, "localhost", "no such host");
  EXPECT_EQ(set, NetKit::SystemAddress::FromOctets(10, 1, 2, 3, 7));
  NetKit::SystemAddress unknown{0, 1};
  LogCapture log;
  ResolveAddress(unknown, "no-such-host.invalid", "Cannot resolve the test host");
  EXPECT_TRUE(log.Contains("Cannot resolve the test host"));
  EXPECT_EQ(unknown.ip, 0u);

  std::string expected = RunPython(
      "import json,subprocess\n"
      "links=json.loads(subprocess.run(['ip','-j','-4','addr'],capture_output=True).stdout)\n"
      "ips=[a['local'] for l in links if 'UP' in l.get('flags',[]) for a in l.get('addr_info',[])"
      " if a.get('family')=='inet' and a['local']!='127.0.0.1']\n"
      "print(' '.join(ips[:10]))");
  char slots[kMaxLocalIPs][kLocalIPSlotSize];
  int count = GetLocalIPs(slots);
  std::string ours;
  for (int i = 0; i < count; ++i) ours += (i ? " " : "") + std::string(slots[i]);
  EXPECT_EQ(ours, expected);
}
