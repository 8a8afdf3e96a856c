// What every player-services class stands on: the SDK debug log and its two kinds of line, the
// main run loop the SDK queues work to, the deferred release of objects that must outlive the
// current event, and the call recorder that order tests read. Conventions: docs/player-services.md.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class RunLoop;

// "Lantrel Error: ": the prefix that error lines pass for their format's leading %s.
constexpr const char* kLantrelErrorPrefix = "Lantrel Error: ";

// The SDK debug log: one process-wide flag, on at process start. Diagnostic lines ("[ZQ...] ",
// "--> ") are written only while it is on; error lines and the session banner always.
bool ZQDebugLogIsOn();
void ZQSetDebugLog(bool on);
void ZQLog(const std::string& line);       // always written
void ZQDebugLog(const std::string& line);  // only while the debug log is on
// printf into a string (the SDK's formats with %@ become %s at the call site).
std::string ZQFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The main thread's run loop (the application host's). Without one (a test that runs no loop)
// work queued to the main thread runs at once, on the calling thread.
void ZQSetMainRunLoop(RunLoop* loop);
RunLoop* ZQGetMainRunLoop();
// Queues task to the main loop without waiting ("performSelectorOnMainThread:waitUntilDone:NO").
void ZQPerformOnMainThread(std::function<void()> task);
// Runs task on the main loop after delay seconds; 0 when there is no loop (nothing runs).
uint64_t ZQPerformAfterDelay(double delaySeconds, std::function<void()> task);
void ZQCancelPerform(uint64_t id);
// Keeps object alive until the end of the current run-loop turn ("released after the current
// event"): pop-ups, dialogs and pages removing themselves from inside their own event rely on it.
void ZQReleaseAfterCurrentEvent(std::shared_ptr<void> object);

// The call recorder: stand-ins of services still to be built and the session's ordered steps
// report here, so a test can compare what ran with the sequence it expects. Off when unset.
void ZQSetCallRecorder(std::function<void(const std::string& call)> recorder);
void ZQRecordCall(const std::string& call);
