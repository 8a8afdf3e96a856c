/*
 * Looks up texts in a table parsed from one bundle's strings file and kept in globals under a
 * mutex. LocalizedBundleString parses the file when nothing is loaded or another bundle is asked
 * for, then answers from the map. The parsing helpers share a position in the text that each moves
 * past what it consumed.
 */
#include "platform/linux/BundleStrings.h"

#include <map>
#include <mutex>

#include "platform/linux/AtomicFile.h"

namespace {

std::mutex g_StringsMutex;
std::string g_StringsBundle;
bool g_StringsLoaded = false;
std::map<std::string, std::string> g_Strings;

// A quoted string at text[*at] (which is '"'); false when it does not close.
bool ReadQuoted(const std::string& text, size_t* at, std::string* out) {
  out->clear();
  for (size_t i = *at + 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      *at = i + 1;
      return true;
    }
    if (c == '\\' && i + 1 < text.size()) {
      c = text[++i];
      if (c == 'n')
        c = '\n';
      else if (c == 't')
        c = '\t';
    }
    out->push_back(c);
  }
  return false;
}

void SkipSpaceAndComments(const std::string& text, size_t* at) {
  while (*at < text.size()) {
    const char c = text[*at];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++*at;
    } else if (text.compare(*at, 2, "//") == 0) {
      const size_t end = text.find('\n', *at);
      *at = end == std::string::npos ? text.size() : end + 1;
    } else if (text.compare(*at, 2, "/*") == 0) {
      const size_t end = text.find("*/", *at + 2);
      *at = end == std::string::npos ? text.size() : end + 2;
    } else {
      return;
    }
  }
}

void ParseStrings(const std::string& text) {
  size_t at = 0;
  std::string key, value;
  for (;;) {
    SkipSpaceAndComments(text, &at);
    // Parsing stops at the first thing that is not an entry; entries stored before it stay.
    if (at >= text.size() || text[at] != '"' || !ReadQuoted(text, &at, &key)) return;
    SkipSpaceAndComments(text, &at);
    if (at >= text.size() || text[at] != '=') return;
    ++at;
    SkipSpaceAndComments(text, &at);
    if (at >= text.size() || text[at] != '"' || !ReadQuoted(text, &at, &value)) return;
    SkipSpaceAndComments(text, &at);
    // The semicolon is optional, and a repeated key takes its last value.
    if (at < text.size() && text[at] == ';') ++at;
    g_Strings[key] = value;
  }
}

}  // namespace

std::string LocalizedBundleString(const std::string& bundlePath, const std::string& key) {
  std::lock_guard<std::mutex> lock(g_StringsMutex);
  if (!g_StringsLoaded || g_StringsBundle != bundlePath) {
    g_Strings.clear();
    std::string text;
    if (ReadWholeFile(bundlePath + "/Localizable.strings", &text)) ParseStrings(text);
    g_StringsBundle = bundlePath;
    // Set even when the read failed, so a missing file is not tried again on each lookup until a
    // reset or another bundle.
    g_StringsLoaded = true;
  }
  auto it = g_Strings.find(key);
  return it != g_Strings.end() ? it->second : key;
}

void ResetBundleStrings() {
  std::lock_guard<std::mutex> lock(g_StringsMutex);
  g_StringsLoaded = false;
  g_Strings.clear();
}
