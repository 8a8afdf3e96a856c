// Text helpers used all over the engine: printf-style formatting into a string, ASCII case
// handling, number conversions, prefix tests and search-and-replace.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// printf-style formatting. The whole result is returned, however long (paths are built this
// way, so a cut-off result would name a different file).
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list arguments);

std::string IntToString(int value);  // "%i"
int StringToInt(const char* text);   // leading white space, sign and digits; 0 when none
inline int StringToInt(const std::string& text) { return StringToInt(text.c_str()); }
// Optional sign, digits, optionally "." and more digits; no exponent ("-12.5e3" reads -12.5).
// consumed, when given, receives the number of characters read.
float StringToFloat(const char* text, int* consumed = nullptr);

// ASCII letters only; every other byte is returned unchanged.
inline char ToLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
inline char ToUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
std::string ToLower(const std::string& text);
std::string ToUpper(const std::string& text);

// Case-insensitive (ASCII) comparison: the difference of the first differing lowered bytes, as
// unsigned bytes; 0 when equal.
int StrICmp(const char* a, const char* b);
inline int StrICmp(const std::string& a, const std::string& b) {
  return StrICmp(a.c_str(), b.c_str());
}

// The first strlen(prefix) bytes of text equal prefix; an empty prefix always matches.
bool BeginsWith(const char* text, const char* prefix);
bool BeginsWith(const std::string& text, const char* prefix);

// Replaces every occurrence of find at or after start, continuing after each inserted
// replacement (a replacement containing find is not replaced again). An empty find does nothing.
void ReplaceString(std::string& text, const std::string& find, const std::string& replacement,
                   size_t start = 0);

std::string ConcatenateStrings(const char* a, const char* b);
