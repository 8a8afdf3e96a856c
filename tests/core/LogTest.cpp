/*
 * Checks how log messages are classified, laid out on the console and passed to a registered
 * callback. The tests that print make a LogCapture first, log something, then compare the captured
 * text and records. The callback registration and its call counter are global, so a test zeroes
 * the counter before registering and unregisters before it checks.
 */
#include <gtest/gtest.h>

#include <thread>

#include "LogCapture.h"
#include "core/Log.h"

TEST(Log, ModeToLogType) {
  struct Case {
    int mode;
    int type;
  } cases[] = {{0x20104, 4}, {0x20000, 4}, {0x1, 0},    {0x804, 0}, {0x8011, 0},
               {0x11, 0},    {0x2, 1},     {0x200, 2},  {0x80, 2},  {0x1000, 2},
               {0x4, 3},     {0, 3},       {0x2000, 0}, {0x3, 0}};
  // Several bits may be set at once: 0x2 alone gives 1, but 0x3 gives 0, so bit 0x1 wins. No bits
  // at all give 3.
  for (const Case& c : cases) EXPECT_EQ(LogModeToLogType(c.mode), c.type) << std::hex << c.mode;
}

TEST(Log, WriteLogMessageAlwaysTakesTheMultiLineForm) {
  LogCapture capture;
  WriteLogMessage("A", 0, "f", 3, kLogModeError, 0, 0);
  EXPECT_EQ(capture.Console(), "A\n \n(Filename: f Line: 3)\n\n");
  ASSERT_EQ(capture.Records().size(), 1u);
  EXPECT_EQ(capture.Records()[0].file, "f");
  EXPECT_EQ(capture.Records()[0].line, 3);
  EXPECT_EQ(capture.Records()[0].mode, kLogModeError);
}

TEST(Log, PrintLogMessageFormats) {
  LogCapture capture;
  PrintLogMessage("A", "", nullptr, 5, "f", 3, 1, 0, 0);
  EXPECT_EQ(capture.Console(), "A (Error: 5 Filename: f Line: 3)\n");
  capture.Clear();
  PrintLogMessage("A", "", nullptr, 0, "f", 3, 1, 0, 0);
  EXPECT_EQ(capture.Console(), "A (Filename: f Line: 3)\n");
  capture.Clear();
  // A line break inside the message moves the bracketed origin to a line of its own, followed by
  // an empty line.
  PrintLogMessage("A\nB", "", nullptr, 7, "f", 3, 1, 0, 0);
  EXPECT_EQ(capture.Console(), "A\nB \n(Error: 7 Filename: f Line: 3)\n\n");
}

namespace {
int g_CallbackCalls = 0;
void ReentrantCallback(const std::string&, const std::string&, int) {
  ++g_CallbackCalls;
  // Logs from within the callback; were this message delivered too, the callback would call itself
  // without end.
  WriteLogMessage("inner", 0, "g", 1, kLogModeError, 0, 0);
}
}  // namespace

TEST(Log, MessageFromInsideTheCallbackIsDropped) {
  LogCapture capture;
  g_CallbackCalls = 0;
  RegisterLogCallback(&ReentrantCallback, false);
  WriteLogMessage("outer", 0, "f", 1, kLogModeError, 0, 0);
  RegisterLogCallback(nullptr, false);
  EXPECT_EQ(g_CallbackCalls, 1);
  EXPECT_EQ(capture.Count("outer"), 1);
  EXPECT_EQ(capture.Count("inner"), 0);
}

TEST(Log, UnthreadedCallbackIsNotCalledFromOtherThreads) {
  LogCapture capture;
  g_CallbackCalls = 0;
  RegisterLogCallback([](const std::string&, const std::string&, int) { ++g_CallbackCalls; },
                      false);
  std::thread worker([] { WriteLogMessage("from worker", 0, "f", 1, kLogModeLog, 0, 0); });
  // Joined before unregistering, so the message is logged while the callback is still registered.
  worker.join();
  RegisterLogCallback(nullptr, false);
  EXPECT_EQ(g_CallbackCalls, 0);
  EXPECT_EQ(capture.Count("from worker"), 1);
}

TEST(Log, PrintConsoleLinesSkipsEmptyLines) {
  LogCapture capture;
  PrintConsoleLines("\r\nab\n\ncd");
  EXPECT_EQ(capture.Console(), "ab\ncd\n");
}
