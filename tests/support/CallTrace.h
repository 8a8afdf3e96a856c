// One recorder that stand-ins of other subsystems append to, so that order tests compare what
// happened against an expected list.
#pragma once

#include <string>
#include <vector>

class CallTrace {
 public:
  // The trace stand-ins append to; null when no test is recording.
  static CallTrace* Active();
  static void Record(const std::string& entry);  // appends to the active trace, if any

  CallTrace();   // becomes the active trace
  ~CallTrace();  // restores the previous one
  CallTrace(const CallTrace&) = delete;
  CallTrace& operator=(const CallTrace&) = delete;

  void Append(const std::string& entry) { m_Entries.push_back(entry); }
  const std::vector<std::string>& Entries() const { return m_Entries; }
  void Clear() { m_Entries.clear(); }

 private:
  CallTrace* m_Previous;
  std::vector<std::string> m_Entries;
};
