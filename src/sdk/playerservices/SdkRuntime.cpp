/*
 * Keeps the SDK's process-wide debug flag, main-loop pointer and call recorder, with the small
 * functions that work on them. The flag and pointer are atomics, while the recorder is guarded by
 * a mutex. Without a loop, immediate tasks run on the caller's thread and delayed ones are
 * dropped.
 */
#include "playerservices/SdkRuntime.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "core/Logging.h"
#include "platform/linux/RunLoop.h"
#include "viewkit/Animations.h"

namespace {

std::atomic<bool> g_DebugLog{true};
std::atomic<RunLoop*> g_MainLoop{nullptr};
std::mutex g_RecorderMutex;
std::function<void(const std::string&)> g_Recorder;

}  // namespace

bool ZQDebugLogIsOn() { return g_DebugLog.load(); }
void ZQSetDebugLog(bool on) { g_DebugLog.store(on); }

void ZQLog(const std::string& line) { LogAt(kLogModeLog, line, LogSite{"", 0}); }

void ZQDebugLog(const std::string& line) {
  if (ZQDebugLogIsOn()) ZQLog(line);
}

std::string ZQFormat(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // Measuring uses up an argument list, so it works on a copy and leaves the original for the
  // writing pass.
  va_list copy;
  va_copy(copy, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // The extra byte is the terminator, which lands on the string's own; a failed or empty format
  // returns "".
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  va_end(arguments);
  return text;
}

void ZQSetMainRunLoop(RunLoop* loop) {
  g_MainLoop.store(loop);
  // The interface's animations and web views finish on the same loop.
  viewkit::SetViewKitRunLoop(loop);
}
RunLoop* ZQGetMainRunLoop() { return g_MainLoop.load(); }

void ZQPerformOnMainThread(std::function<void()> task) {
  if (RunLoop* loop = g_MainLoop.load())
    loop->Post(std::move(task));
  else
    task();
}

uint64_t ZQPerformAfterDelay(double delaySeconds, std::function<void()> task) {
  RunLoop* loop = g_MainLoop.load();
  return loop != nullptr ? loop->PerformAfter(delaySeconds, std::move(task)) : 0;
}

void ZQCancelPerform(uint64_t id) {
  // 0 is what ZQPerformAfterDelay returns without a loop, so it never names a timer.
  if (RunLoop* loop = g_MainLoop.load(); loop != nullptr && id != 0) loop->CancelTimer(id);
}

void ZQReleaseAfterCurrentEvent(std::shared_ptr<void> object) {
  // The task does nothing; its capture holds the reference until the loop discards it.
  if (RunLoop* loop = g_MainLoop.load()) loop->Post([kept = std::move(object)] {});
}

void ZQSetCallRecorder(std::function<void(const std::string&)> recorder) {
  std::lock_guard<std::mutex> lock(g_RecorderMutex);
  g_Recorder = std::move(recorder);
}

void ZQRecordCall(const std::string& call) {
  std::lock_guard<std::mutex> lock(g_RecorderMutex);
  // Runs with the mutex held, so a recorder must not call ZQRecordCall or ZQSetCallRecorder
  // itself.
  if (g_Recorder) g_Recorder(call);
}
