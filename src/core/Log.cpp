/*
 * Carries a message from WriteLogMessage, where a hook may change its location and supply stack
 * traces, to PrintLogMessage, which hands it to the log observer, then the script callback, then
 * the console. Console text ends in PrintConsoleV, which gives it either to the console observer
 * or to standard output. A per-thread flag drops a message logged while the same thread is still
 * printing another.
 */
#include "core/Log.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

LogCallback g_LogCallback = nullptr;
bool g_LogCallbackThreaded = false;
PreLogHook g_PreLogHook = nullptr;

std::atomic<LogObserver> g_LogObserver{nullptr};
void* g_LogObserverUser = nullptr;
std::atomic<ConsoleObserver> g_ConsoleObserver{nullptr};
void* g_ConsoleObserverUser = nullptr;

// Recorded during static initialisation, which runs on the main thread.
const pthread_t g_MainThread = pthread_self();

// 1 while this thread is inside PrintLogMessage.
thread_local int t_InsideLog = 0;

}  // namespace

bool IsMainThread() { return pthread_equal(pthread_self(), g_MainThread) != 0; }

// The exception bit is tested first because a script exception also matches the error mask:
// 0x20104 & 0x2951 is 0x100, which would give 0 instead of 4. A plain log, 0x4, matches no mask
// and falls through to 3.
int LogModeToLogType(int mode) {
  if (mode & 0x20000) return 4;
  if (mode & 0x2951) return 0;
  if (mode & 0x2) return 1;
  if (mode & 0x1280) return 2;
  return 3;
}

void WriteLogMessage(const char* message, int errorNumber, const char* file, int line, int mode,
                     int instanceID, int identifier) {
  std::string scriptStackTrace;
  std::string printedStackTrace;
  std::string fileString;
  if (g_PreLogHook != nullptr) {
    fileString = file != nullptr ? file : "";
    g_PreLogHook(message, &scriptStackTrace, &printedStackTrace, errorNumber, &fileString, &line,
                 mode, instanceID);
    file = fileString.c_str();
  }
  // The traces are passed as non-null strings even without a hook, so a message taking this path
  // gets the extra line break and the multi-line form. After a hook, file points into fileString,
  // which has to live until this call returns.
  PrintLogMessage(message, scriptStackTrace.c_str(), printedStackTrace.c_str(), errorNumber, file,
                  line, mode, instanceID, identifier);
}

void WriteLogMessageString(const std::string& message, int errorNumber, const char* file, int line,
                           int mode, int instanceID, int identifier) {
  WriteLogMessage(message.c_str(), errorNumber, file, line, mode, instanceID, identifier);
}

void PrintLogMessage(const char* message, const char* scriptStackTrace,
                     const char* printedStackTrace, int errorNumber, const char* file, int line,
                     int mode, int instanceID, int /*identifier*/) {
  // Without this test, an observer or callback that logs would be entered again by its own
  // message.
  if (t_InsideLog == 1) return;
  const int type = LogModeToLogType(mode);
  t_InsideLog = 1;

  if (message == nullptr) message = "";
  if (file == nullptr) file = "";

  if (LogObserver observer = g_LogObserver.load()) {
    observer(LogRecord{message, file, line, mode, errorNumber, instanceID}, g_LogObserverUser);
  }

  // A message from another thread skips an unthreaded callback but is still printed below.
  if (g_LogCallback != nullptr && (g_LogCallbackThreaded || IsMainThread())) {
    g_LogCallback(message, scriptStackTrace != nullptr ? scriptStackTrace : "", type);
  }

  std::string text = message;
  if (printedStackTrace != nullptr) {
    text += "\n";
    text += printedStackTrace;
  }
  const bool multiLine = text.find('\n') != std::string::npos;
  // %li arguments are passed as long: they are 64-bit here.
  if (errorNumber == 0) {
    PrintConsole(multiLine ? "%s \n(Filename: %s Line: %li)\n\n" : "%s (Filename: %s Line: %li)\n",
                 text.c_str(), file, static_cast<long>(line));
  } else {
    PrintConsole(multiLine ? "%s \n(Error: %li Filename: %s Line: %li)\n\n"
                           : "%s (Error: %li Filename: %s Line: %li)\n",
                 text.c_str(), static_cast<long>(errorNumber), file, static_cast<long>(line));
  }
  t_InsideLog = 0;
}

void RegisterLogCallback(LogCallback callback, bool threaded) {
  g_LogCallback = callback;
  g_LogCallbackThreaded = threaded;
}

void SetPreLogHook(PreLogHook hook) { g_PreLogHook = hook; }

void PrintConsole(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  PrintConsoleV(0, format, arguments);
  va_end(arguments);
}

void PrintConsoleV(int /*level*/, const char* format, va_list arguments) {
  if (ConsoleObserver observer = g_ConsoleObserver.load()) {
    va_list copy;
    // The first pass consumes the copy, leaving arguments intact for a second. A text of 1023
    // characters fits in small with its terminator; one of 1024 is formatted again into 1025
    // bytes, then trimmed to 1024.
    va_copy(copy, arguments);
    char small[1024];
    const int needed = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) return;
    if (static_cast<size_t>(needed) < sizeof small) {
      observer(small, g_ConsoleObserverUser);
    } else {
      std::string large(static_cast<size_t>(needed) + 1, '\0');
      vsnprintf(large.data(), large.size(), format, arguments);
      large.resize(static_cast<size_t>(needed));
      observer(large.c_str(), g_ConsoleObserverUser);
    }
    return;
  }
  static FILE* const output = stdout;
  if (output == nullptr) return;
  vfprintf(output, format, arguments);
  fflush(output);
}

void PrintConsoleLines(const char* text) {
  if (text == nullptr) return;
  const char* p = text;
  while (*p == '\r' || *p == '\n') ++p;
  while (*p != '\0') {
    const char* end = p;
    while (*end != '\0' && *end != '\r' && *end != '\n') ++end;
    // The run is copied because it has no terminator of its own inside text. "a\r\n\nb" gives two
    // calls, one for a and one for b.
    std::string run(p, end);
    PrintConsole("%s\n", run.c_str());
    p = end;
    while (*p == '\r' || *p == '\n') ++p;
  }
}

void SetLogObserver(LogObserver observer, void* user) {
  // Stored before the pointer, so a thread that loads the new observer finds its user already set.
  g_LogObserverUser = user;
  g_LogObserver.store(observer);
}

void SetConsoleObserver(ConsoleObserver observer, void* user) {
  g_ConsoleObserverUser = user;
  g_ConsoleObserver.store(observer);
}
