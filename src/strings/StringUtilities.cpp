/*
 * Formats text into strings, converts between numbers and text, folds ASCII case, and tests and
 * replaces substrings. FormatString only wraps its arguments and hands them to FormatStringV,
 * which measures and formats in one pass and repeats it only for long results. The case functions
 * share the one-character ToLower and ToUpper from the header, so none of them depends on the
 * locale. Nothing here keeps state between calls.
 */
#include "strings/StringUtilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Results up to this size are formatted on the stack; longer ones are formatted again into a
// heap buffer of the exact size.
constexpr size_t kFormatBufferSize = 10240;

}  // namespace

std::string FormatStringV(const char* format, va_list arguments) {
  char buffer[kFormatBufferSize];
  va_list copy;
  // vsnprintf uses up the list it is given, so each pass gets its own copy and arguments stays
  // fresh for the second.
  va_copy(copy, arguments);
  const int length = vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  if (length < 0) return std::string();
  // The returned length leaves out the terminator: 10239 characters still fit, while 10240 would
  // have lost the last one.
  if (static_cast<size_t>(length) < sizeof buffer) return std::string(buffer, length);
  std::string result(static_cast<size_t>(length), '\0');
  va_copy(copy, arguments);
  // The extra byte lets the terminator land on the string's own final null.
  vsnprintf(result.data(), result.size() + 1, format, copy);
  va_end(copy);
  return result;
}

std::string FormatString(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string result = FormatStringV(format, arguments);
  va_end(arguments);
  return result;
}

std::string IntToString(int value) {
  char buffer[255];
  snprintf(buffer, sizeof buffer, "%i", value);
  return buffer;
}

int StringToInt(const char* text) { return static_cast<int>(atol(text)); }

float StringToFloat(const char* text, int* consumed) {
  const char* p = text;
  double sign = 1.0;
  if (*p == '+' || *p == '-') {
    if (*p == '-') sign = -1.0;
    ++p;
  }
  // All digits are gathered as one whole number and divided once at the end: "-12.5" gives value
  // 125 and divisor 10, so -12.5.
  double value = 0.0;
  double divisor = 1.0;
  while (*p >= '0' && *p <= '9') value = value * 10.0 + (*p++ - '0');
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') {
      value = value * 10.0 + (*p++ - '0');
      divisor *= 10.0;
    }
  }
  if (consumed != nullptr) *consumed = static_cast<int>(p - text);
  return static_cast<float>(sign * value / divisor);
}

std::string ToLower(const std::string& text) {
  std::string result(text);
  for (char& c : result) c = ToLower(c);
  return result;
}

std::string ToUpper(const std::string& text) {
  std::string result(text);
  for (char& c : result) c = ToUpper(c);
  return result;
}

int StrICmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Compared as unsigned, bytes from 0x80 up sort after ASCII even where char is signed.
    const unsigned char la = static_cast<unsigned char>(ToLower(*a));
    const unsigned char lb = static_cast<unsigned char>(ToLower(*b));
    if (la != lb || la == 0) return static_cast<int>(la) - static_cast<int>(lb);
  }
}

bool BeginsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool BeginsWith(const std::string& text, const char* prefix) {
  const size_t length = std::strlen(prefix);
  return text.size() >= length && text.compare(0, length, prefix) == 0;
}

void ReplaceString(std::string& text, const std::string& find, const std::string& replacement,
                   size_t start) {
  // An empty find matches at every position, so the loop below would not end.
  if (find.empty()) return;
  size_t position = text.find(find, start);
  while (position != std::string::npos) {
    text.replace(position, find.size(), replacement);
    position = text.find(find, position + replacement.size());
  }
}

std::string ConcatenateStrings(const char* a, const char* b) { return std::string(a) + b; }
