/*
 * Passes a program to the interpreter through a shell and collects what it prints, and converts
 * between raw bytes and hex text so that binary results can travel as printed text.
 */
#include "PythonOracle.h"

#include <sys/wait.h>

#include <cstdio>

std::string RunPython(const std::string& program) {
  std::string quoted = "'";
  // A single quote in the program closes the shell string, adds an escaped quote and opens it
  // again: a'b becomes 'a'\''b'.
  for (char c : program) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  FILE* pipe = popen(("/usr/bin/python3 -c " + quoted).c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string BytesFromHex(const std::string& hex) {
  std::string out;
  int nibble = -1;
  for (char c : hex) {
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    // Skipping leaves a pending nibble in place, so "3 f" still gives 0x3f; an odd last digit is
    // dropped.
    if (v < 0) continue;
    if (nibble < 0) {
      nibble = v;
    } else {
      out += char(nibble << 4 | v);
      nibble = -1;
    }
  }
  return out;
}

std::string HexFromBytes(const void* data, size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}
