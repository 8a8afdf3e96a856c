/*
 * Turns each reporting call into one WriteLogMessage call with error number and identifier 0; the
 * calls differ in mode and in where file and line come from, and a failed assertion then aborts
 * the process.
 */
#include "core/Logging.h"

#include <cstdlib>
#include <string>

namespace {

void Report(int mode, std::string_view message, const char* file, int line, int instanceID) {
  // A string_view need not end in a terminator, which a const char* text relies on, so it is
  // copied.
  const std::string text(message);
  WriteLogMessage(text.c_str(), 0, file, line, mode, instanceID, 0);
}

}  // namespace

void LogError(std::string_view message, int instanceID, std::source_location where) {
  Report(kLogModeError, message, where.file_name(), static_cast<int>(where.line()), instanceID);
}

void LogWarning(std::string_view message, int instanceID, std::source_location where) {
  Report(kLogModeWarning, message, where.file_name(), static_cast<int>(where.line()), instanceID);
}

void LogInfo(std::string_view message, int instanceID, std::source_location where) {
  Report(kLogModeLog, message, where.file_name(), static_cast<int>(where.line()), instanceID);
}

void LogFatal(std::string_view message, int instanceID, std::source_location where) {
  Report(kLogModeFatal, message, where.file_name(), static_cast<int>(where.line()), instanceID);
}

void LogAt(int mode, std::string_view message, LogSite site, int instanceID) {
  Report(mode, message, site.file, site.line, instanceID);
}

void ReportAssertionFailure(const char* expression, const char* file, int line) {
  Report(kLogModeAssert, std::string("Assertion failed: ") + expression, file, line, 0);
  // abort need not flush stdio buffers; PrintConsoleV has already flushed what it wrote to
  // standard output.
  std::abort();
}
