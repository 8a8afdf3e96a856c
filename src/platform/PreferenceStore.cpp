/*
 * Keeps preferences as text in a sorted map and moves them to and from one line-based file. Each
 * setter tags its text with a one-character kind, and each getter checks that tag before it parses
 * the text back. Save escapes the tabs and line breaks that would split a record, and Load
 * reverses this. Load empties the map first, so values set but not yet saved are lost by it.
 */
#include "platform/PreferenceStore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/AtomicFile.h"

namespace {

// The backslash is doubled as well, or a text that really holds a backslash followed by t would
// come back from Unescape as a tab.
std::string Escape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

std::string Unescape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      ++i;
      // A character after a backslash that is not t, n or r stands for itself, which also turns a
      // doubled backslash into one. A lone backslash at the very end takes the other branch and is
      // kept.
      out += s[i] == 't' ? '\t' : s[i] == 'n' ? '\n' : s[i] == 'r' ? '\r' : s[i];
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
  auto it = m_Values.find(key);
  if (it == m_Values.end() || (it->second.kind != 'i' && it->second.kind != 'c'))
    return defaultValue;
  return std::atoi(it->second.text.c_str());
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
  auto it = m_Values.find(key);
  if (it == m_Values.end() || it->second.kind != 'f') return defaultValue;
  return std::strtof(it->second.text.c_str(), nullptr);
}

std::string PreferenceStore::GetString(const std::string& key,
                                       const std::string& defaultValue) const {
  auto it = m_Values.find(key);
  if (it == m_Values.end() || it->second.kind != 's') return defaultValue;
  return it->second.text;
}

void PreferenceStore::SetInt(const std::string& key, int value) {
  m_Values[key] = Value{'i', std::to_string(value)};
}

void PreferenceStore::SetFloat(const std::string& key, float value) {
  char text[64];
  // Nine significant digits are enough for a float to come back from strtof bit for bit: 0.1f is
  // stored as 0.100000001.
  snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  m_Values[key] = Value{'f', text};
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
  m_Values[key] = Value{'s', value};
}

void PreferenceStore::SetBool(const std::string& key, bool value) {
  m_Values[key] = Value{'c', value ? "1" : "0"};
}

void PreferenceStore::Load(const std::string& path) {
  m_Values.clear();
  std::string bytes;
  if (!ReadStoreFile(path, &bytes, kMaxFileBytes)) return;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    start = end + 1;
    // Only the first two tabs separate fields, and the first must be at index 1, since a kind is
    // one character. For i, tab, score, tab, 42 the tabs are at a = 1 and b = 7, so the key is the
    // 5 characters from index 2 and the value starts at index 8.
    const size_t a = line.find('\t');
    const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos || a != 1) continue;
    const char kind = line[0];
    if (kind != 'i' && kind != 'f' && kind != 's' && kind != 'c') continue;
    // When a key appears on several lines, the last one wins, kind included.
    m_Values[Unescape(line.substr(2, b - 2))] = Value{kind, Unescape(line.substr(b + 1))};
  }
}

bool PreferenceStore::Save(const std::string& path, std::string* errorText) const {
  std::string bytes;
  // The map runs in key order, so equal contents give equal bytes whatever the order of the sets.
  for (const auto& [key, value] : m_Values) {
    bytes += value.kind;
    bytes += '\t';
    bytes += Escape(key);
    bytes += '\t';
    bytes += Escape(value.text);
    bytes += '\n';
  }
  // What would not be read back is not written: the old file stays.
  if (bytes.size() > kMaxFileBytes) {
    if (errorText != nullptr)
      *errorText = "the preferences take " + std::to_string(bytes.size()) +
                   " bytes, more than the " + std::to_string(kMaxFileBytes) +
                   " a preference file may hold";
    return false;
  }
  return WriteFileAtomically(path, bytes, errorText);
}
