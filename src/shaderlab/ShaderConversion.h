// From shader text to the runtime shader: parses the text and converts the parse records into an
// IntShader with its subshaders, passes, programs and default property sheet, resolving UsePass,
// the fallback and the dependencies through the shader lookup.
#pragma once

#include <cstddef>
#include <memory>

class ShaderErrors;

namespace ShaderLab {

class IntShader;
struct ParserShader;

// renderer: the device's renderer number. Null when the text does not parse, when any error
// was reported, or when no subshader can run; outParseResult receives the parse records.
IntShader* ParseShader(const char* text, size_t length,
                       std::unique_ptr<ParserShader>& outParseResult, ShaderErrors& errors,
                       int renderer);
IntShader* CreateIntShader(const ParserShader& parserShader, ShaderErrors& errors);

// The longest shader-name part a UsePass name may have.
enum { kMaxUsePassShaderName = 255 };

}  // namespace ShaderLab
