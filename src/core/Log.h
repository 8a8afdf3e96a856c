// The engine's single entry point for errors, warnings, assertions and log lines, plus the
// console printers used for progress output. The log never aborts: a fatal-class message is
// printed like any other and the caller decides what happens next.
#pragma once

#include <cstdarg>
#include <string>

// Mode bits passed with every message.
enum LogMode : int {
  kLogModeError = 0x1,
  kLogModeAssert = 0x2,
  kLogModeLog = 0x4,
  kLogModeShaderError = 0x11,
  kLogModeWarning = 0x200,
  kLogModeScriptCompileError = 0x804,
  kLogModeFatal = 0x8011,  // errors the engine cannot continue from
  kLogModeScriptException = 0x20104,
};

// Log type handed to scripts: 0 error, 1 assert, 2 warning, 3 log, 4 exception.
int LogModeToLogType(int mode);

void WriteLogMessage(const char* message, int errorNumber, const char* file, int line, int mode,
                     int instanceID, int identifier);
void WriteLogMessageString(const std::string& message, int errorNumber, const char* file, int line,
                           int mode, int instanceID, int identifier);

// The printing step. printedStackTrace may be null; a present but empty trace still adds a line
// break, which makes the printed text take the multi-line form.
void PrintLogMessage(const char* message, const char* scriptStackTrace,
                     const char* printedStackTrace, int errorNumber, const char* file, int line,
                     int mode, int instanceID, int identifier);

// Script layer callback: (message, stack trace, log type). With threaded false it is called only
// on the main thread. Null removes it.
typedef void (*LogCallback)(const std::string& message, const std::string& stackTrace, int type);
void RegisterLogCallback(LogCallback callback, bool threaded);

// Hook that may fill the two stack traces and change file and line before printing.
typedef void (*PreLogHook)(const std::string& message, std::string* scriptStackTrace,
                           std::string* printedStackTrace, int errorNumber, std::string* file,
                           int* line, int mode, int instanceID);
void SetPreLogHook(PreLogHook hook);

void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleV(int level, const char* format, va_list arguments);
// Prints a multi-line text line by line; empty lines are not printed.
void PrintConsoleLines(const char* text);

// True on the thread that ran static initialisation.
bool IsMainThread();

// Observers for the test kit: each message that reaches the printing step, and each console
// text. While a console observer is set, console text goes to it instead of standard output.
struct LogRecord {
  std::string message;
  std::string file;
  int line;
  int mode;
  int errorNumber;
  int instanceID;
};
typedef void (*LogObserver)(const LogRecord& record, void* user);
typedef void (*ConsoleObserver)(const char* text, void* user);
void SetLogObserver(LogObserver observer, void* user);
void SetConsoleObserver(ConsoleObserver observer, void* user);
