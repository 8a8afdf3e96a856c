/*
 * Collects messages in an ordered set, where the first entry for a line and text keeps its flags,
 * and tells errors from warnings.
 */
#include "shaderlab/ShaderErrors.h"

void ShaderErrors::AddShaderError(const std::string& message, int line, bool warning,
                                  bool programError) {
  ShaderError error;
  error.message = message;
  error.line = line;
  error.warning = warning;
  error.programError = programError;
  m_Errors.insert(error);
}

bool ShaderErrors::HasErrors() const {
  for (const ShaderError& error : m_Errors)
    if (!error.warning) return true;
  return false;
}

void ShaderErrors::ClearNonProgramErrors() {
  // erase returns the following entry, so the iterator advances only when nothing was removed.
  for (auto it = m_Errors.begin(); it != m_Errors.end();) {
    if (!it->programError)
      it = m_Errors.erase(it);
    else
      ++it;
  }
}
