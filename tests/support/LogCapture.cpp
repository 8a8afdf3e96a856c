/*
 * Hooks the log and console observers for its lifetime and stores what they deliver. One mutex
 * guards both stores, so logging from other threads can overlap with the queries, which return
 * copies or plain results.
 */
#include "LogCapture.h"

LogCapture::LogCapture() {
  SetLogObserver(&LogCapture::OnLog, this);
  SetConsoleObserver(&LogCapture::OnConsole, this);
}

LogCapture::~LogCapture() {
  // The observers are cleared, not handed back to an earlier capture, so captures must not
  // overlap.
  SetLogObserver(nullptr, nullptr);
  SetConsoleObserver(nullptr, nullptr);
}

void LogCapture::OnLog(const LogRecord& record, void* user) {
  auto* self = static_cast<LogCapture*>(user);
  std::lock_guard<std::mutex> lock(self->m_Mutex);
  self->m_Records.push_back(record);
}

void LogCapture::OnConsole(const char* text, void* user) {
  auto* self = static_cast<LogCapture*>(user);
  std::lock_guard<std::mutex> lock(self->m_Mutex);
  self->m_Console += text;
}

std::vector<LogRecord> LogCapture::Records() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Records;
}

std::string LogCapture::Console() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Console;
}

bool LogCapture::Contains(const std::string& message, bool partial) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  for (const LogRecord& r : m_Records) {
    // A partial search for an empty text matches the first record, while an exact one needs an
    // empty message.
    if (partial ? r.message.find(message) != std::string::npos : r.message == message) return true;
  }
  return false;
}

int LogCapture::Count(const std::string& message) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  int n = 0;
  for (const LogRecord& r : m_Records) n += r.message == message;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Records.clear();
  m_Console.clear();
}
