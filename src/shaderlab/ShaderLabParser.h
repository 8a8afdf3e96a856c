// Reading shader text into parse records: the entry point of the generated scanner and parser,
// and the process-wide name of the shader being read. One parse runs at a time (a mutex makes a
// second thread wait); a nested parse may run only after the outer one has finished.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class ShaderErrors;

namespace ShaderLab {

struct ParserShader;

// renderer: the device's renderer number, which selects named sub-programs. Null when the text
// does not parse; the messages are in errors.
std::unique_ptr<ParserShader> ParseShaderText(const char* text, size_t length, int renderer,
                                              ShaderErrors& errors);

// The name read after "Shader" by the last parse (empty when none); lookups that parse another
// shader on the way save and restore it.
const std::string& GetCurrentShaderName();
void SetCurrentShaderName(const std::string& name);

// The token stream of a text as "Kind value@line" entries (a character token is its quoted
// character); for tests and tools.
std::vector<std::string> ScanShaderTokens(const std::string& text, ShaderErrors& errors);

// Whether a named SubProgram block is used for the renderer ("gles " for 8, and so on).
bool SubProgramMatchesRenderer(const char* name, int renderer);

}  // namespace ShaderLab
