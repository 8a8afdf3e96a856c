// The plug-in stand-in's responder and journal without the engine: the sinks are the test's own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugins/PluginStandIn.h"

namespace {

// Guards g_Sent, which Record appends to from the worker or from any thread that calls an entry
// point, while the test thread may be reading it through Sent.
std::mutex g_Mutex;
std::vector<std::string> g_Sent;
std::vector<bool> g_Pauses;
int g_Frame = 7;

void Record(const char* object, const char* method, const char* text) {
  std::lock_guard<std::mutex> lock(g_Mutex);
  g_Sent.push_back(std::string(object) + "." + method + "(" + text + ")");
}

void Pause(bool pause) { g_Pauses.push_back(pause); }

// Hands back a copy made under the lock, so a test compares a fixed list even if another answer
// arrives meanwhile.
std::vector<std::string> Sent() {
  std::lock_guard<std::mutex> lock(g_Mutex);
  return g_Sent;
}

class PluginStandInTest : public ::testing::Test {
 protected:
  // The lists are emptied after the reset, so whatever an earlier test still had recorded does not
  // count in the next one.
  void SetUp() override {
    PluginSinks sinks;
    sinks.sendMessage = &Record;
    sinks.pausePlayer = &Pause;
    sinks.frameNumber = [] { return g_Frame; };
    SetPluginSinks(sinks);
    ResetPluginStandIn();
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Sent.clear();
    g_Pauses.clear();
  }
  // Drops answers still queued at the end of a test, so none of them reaches the sinks while a
  // later test is running.
  void TearDown() override { ResetPluginStandIn(); }

  // Waits (bounded) until the worker has nothing left to send.
  static void WaitForWorker() {
    // At most 400 sleeps of 5 ms, so about two seconds. Running out of time is no failure here;
    // the expectation after the call is what notices missing answers.
    for (int i = 0; i < 400 && GetPendingPluginAnswerCount() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
};

TEST_F(PluginStandInTest, BadScriptsAreRefusedWithTheirLineAndChangeNothing) {
  // Each entry breaks a different rule, among them an answer without a method, a text that is no
  // string, a fractional delay, a negative count other than -1, and modal together with a delay.
  const char* bad[] = {
      "{\"on\": \"\"}",
      "{\"on\": \"_x\", \"answer\": {\"object\": \"A\"}}",
      "{\"on\": \"_x\", \"answer\": {\"object\": \"A\", \"method\": \"m\", \"text\": 3}}",
      "{\"on\": \"_x\", \"answer\": [1]}",
      "{\"on\": \"_x\", \"after_ms\": 1.5}",
      "{\"on\": \"_x\", \"times\": -2}",
      "{\"on\": \"_x\", \"thread\": \"yes\"}",
      "{\"on\": \"_x\", \"modal\": true, \"after_ms\": 5}",
      "[]",
      "{\"on\": \"_x\"",
  };
  for (const char* line : bad) {
    std::string why;
    // The comment and the blank line put the bad rule on the third line, which shows that skipped
    // lines count in the reported number. A refused script gives -1, where a good one gives its
    // number of rules.
    EXPECT_EQ(-1, LoadPluginResponderScript(std::string("# first\n\n") + line, &why)) << line;
    EXPECT_EQ(0u, why.rfind("line 3: ", 0)) << why;
  }
  // Most of the bad rules listen for this name, so silence here shows that none of them was kept.
  PluginEntryPointCalled("_x", {});
  EXPECT_TRUE(Sent().empty());
}

TEST_F(PluginStandInTest, RulesAnswerInOrderAsManyTimesAsTheySay) {
  std::string why;
  ASSERT_EQ(2, LoadPluginResponderScript(
                   "{\"on\": \"_call\", \"times\": 2, \"answer\": [{\"object\": \"M\", \"method\": "
                   "\"a\", \"text\": \"1\"}, {\"object\": \"M\", \"method\": \"b\"}]}\n"
                   "{\"on\": \"_call\", \"answer\": {\"object\": \"M\", \"method\": \"c\"}, "
                   "\"modal\": true}\n",
                   &why))
      << why;
  // Calls 0 and 1 use up the first rule and send a and b each time. Call 2 falls through to the
  // second rule, which has no times and so answers once, and call 3 finds no rule left. That makes
  // five messages, all sent on this thread, so no wait is needed.
  for (int i = 0; i < 4; ++i) PluginEntryPointCalled("_call", {"x", std::to_string(i)});
  EXPECT_EQ((std::vector<std::string>{"M.a(1)", "M.b()", "M.a(1)", "M.b()", "M.c()"}), Sent());
  EXPECT_EQ((std::vector<bool>{true, false}), g_Pauses);

  const std::vector<PluginCall> journal = GetPluginJournal();
  // Index 3 is the first pause because call 2 is journalled before its modal answer runs; call 3
  // then comes after both pauses.
  ASSERT_EQ(6u, journal.size());  // four calls and the modal screen's two pauses
  EXPECT_EQ("_call", journal[0].name);
  EXPECT_EQ(7, journal[0].frame);
  EXPECT_EQ((std::vector<std::string>{"x", "0"}), journal[0].arguments);
  EXPECT_EQ("PausePlayerFromNative", journal[3].name);
}

TEST_F(PluginStandInTest, WorkerAnswersLeaveInTheOrderScheduledAndAResetDropsThem) {
  std::string why;
  // A delay or "thread" sends the answer through the worker. The -1 keeps the second rule from
  // being used up, which the 200 further calls below rely on.
  ASSERT_EQ(2, LoadPluginResponderScript(
                   "{\"on\": \"_slow\", \"after_ms\": 40, \"answer\": {\"object\": \"M\", "
                   "\"method\": \"slow\"}}\n"
                   "{\"on\": \"_fast\", \"thread\": true, \"times\": -1, \"answer\": {\"object\": "
                   "\"M\", \"method\": \"fast\"}}\n",
                   &why));
  PluginEntryPointCalled("_slow", {});
  PluginEntryPointCalled("_fast", {});  // due at once, but never before the slow one
  WaitForWorker();
  EXPECT_EQ((std::vector<std::string>{"M.slow()", "M.fast()"}), Sent());

  // Answers from several threads at once all arrive.
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t)
    callers.emplace_back([] {
      for (int i = 0; i < 50; ++i) PluginEntryPointCalled("_fast", {});
    });
  for (std::thread& caller : callers) caller.join();
  WaitForWorker();
  // Four threads with 50 calls each give 200 answers, on top of the two already sent.
  EXPECT_EQ(202u, Sent().size());

  ASSERT_EQ(1, LoadPluginResponderScript("{\"on\": \"_late\", \"after_ms\": 200, \"answer\": "
                                         "{\"object\": \"M\", \"method\": \"late\"}}",
                                         &why));
  PluginEntryPointCalled("_late", {});
  EXPECT_EQ(1, GetPendingPluginAnswerCount());
  ResetPluginStandIn();
  EXPECT_EQ(0, GetPendingPluginAnswerCount());
  // Longer than the rule's 200 ms delay, so an answer that had outlived the reset would have
  // arrived before the count is compared.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(202u, Sent().size()) << "a reset drops what was not sent";
  EXPECT_TRUE(GetPluginJournal().empty());
}

TEST_F(PluginStandInTest, WatchedResultsCountOnceWhenFreed) {
  EnablePluginResultCounting();
  // The count is compared with this starting value, because the test does not assume that it
  // begins at zero.
  const int before = GetReleasedPluginResultCount();
  void* result = std::malloc(8);
  void* other = std::malloc(8);
  WatchPluginResult(result);
  EXPECT_FALSE(NotePluginResultFreed(other));
  EXPECT_TRUE(NotePluginResultFreed(result));
  // The first note ends the watch on the pointer. Noting does not release the memory, which is why
  // both blocks are still freed below.
  EXPECT_FALSE(NotePluginResultFreed(result)) << "counted once";
  EXPECT_EQ(before + 1, GetReleasedPluginResultCount());
  std::free(result);
  std::free(other);
}

}  // namespace
