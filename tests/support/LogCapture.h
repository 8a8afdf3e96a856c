// Collects what the log would print, with mode, file and line, and the console text, for
// assertions on exact message texts. While it lives nothing reaches standard output.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/Log.h"

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> Records() const;
  std::string Console() const;  // all console text, concatenated
  // Whether any record's message equals the text, or contains it when partial.
  bool Contains(const std::string& message, bool partial = false) const;
  int Count(const std::string& message) const;  // records with exactly this message
  void Clear();

 private:
  static void OnLog(const LogRecord& record, void* user);
  static void OnConsole(const char* text, void* user);

  mutable std::mutex m_Mutex;
  std::vector<LogRecord> m_Records;
  std::string m_Console;
};
