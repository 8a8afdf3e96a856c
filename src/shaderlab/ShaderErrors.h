// The messages that reading and converting one shader produced: an ordered set by (line,
// message) into which the scanner, the parser, the conversion and the GPU-program factory write.
#pragma once

#include <set>
#include <string>

struct ShaderError {
  std::string message;
  std::string messageDetails;
  int line = -1;
  bool warning = false;
  bool programError = false;

  bool operator<(const ShaderError& other) const {
    if (line != other.line) return line < other.line;
    return message < other.message;
  }
};

class ShaderErrors {
 public:
  using Container = std::set<ShaderError>;

  // No effect when an entry with the same line and message is already present.
  void AddShaderError(const std::string& message, int line, bool warning,
                      bool programError = false);
  bool HasErrors() const;
  void ClearNonProgramErrors();

  const Container& GetErrors() const { return m_Errors; }
  bool IsEmpty() const { return m_Errors.empty(); }
  void Clear() { m_Errors.clear(); }

 private:
  Container m_Errors;
};
