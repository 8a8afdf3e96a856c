/*
 * Runs the generated scanner and parser over one text, with a single shared context carrying the
 * state between them. ParseShaderText sets the context up under the parse mutex and clears it
 * afterwards; the scan functions report into it, and their messages are dropped while no parse is
 * active.
 */
#include "shaderlab/ShaderLabParser.h"

#include <climits>
#include <cstring>

#include "shaderlab/ParserRecords.h"
#include "shaderlab/ShaderErrors.h"
#include "shaderlab/ShaderLabLocks.h"
#include "shaderlab/ShaderLabParseContext.h"
#include "strings/StringUtilities.h"

int shaderlab_yyparse();

namespace ShaderLab {

namespace {
std::string gCurrentShaderName;
}

ShaderLabParseContext& GetParseContext() {
  static ShaderLabParseContext context;
  return context;
}

void SetScanLine(int line) { GetParseContext().line = line; }
void AdvanceScanLine(int lines) {
  int& line = GetParseContext().line;
  // Stops at INT_MAX instead of overflowing: from 2147483645, advancing by 5 gives 2147483647.
  line = line > INT_MAX - lines ? INT_MAX : line + lines;
}
int GetScanLine() { return GetParseContext().line; }

void ReportScanError(const char* message) {
  ShaderLabParseContext& context = GetParseContext();
  if (context.errors != nullptr)
    context.errors->AddShaderError(FormatString("Parse error: %s", message), context.line, false);
}

void AddDirectiveMessage(const std::string& message, bool warning) {
  ShaderLabParseContext& context = GetParseContext();
  if (context.errors != nullptr) context.errors->AddShaderError(message, context.line, warning);
}

const std::string& GetCurrentShaderName() { return gCurrentShaderName; }
void SetCurrentShaderName(const std::string& name) { gCurrentShaderName = name; }

// Looks for the renderer's word anywhere in the name. The trailing space in "gles " matters:
// without it, renderer 8 would also accept "glesdesktop " programs. Renderer 5 accepts nothing,
// while numbers not listed, such as 4, accept every name.
bool SubProgramMatchesRenderer(const char* name, int renderer) {
  const char* pattern = nullptr;
  switch (renderer) {
    case 0:
      pattern = "opengl";
      break;
    case 1:
      pattern = "d3d9";
      break;
    case 2:
      pattern = "d3d11";
      break;
    case 3:
      pattern = "ps3";
      break;
    case 5:
      return false;
    case 6:
      pattern = "xbox360";
      break;
    case 8:
      pattern = "gles ";
      break;
    case 9:
      pattern = "flash";
      break;
    case 10:
      pattern = "glesdesktop ";
      break;
    default:
      return true;
  }
  return std::strstr(name, pattern) != nullptr;
}

std::unique_ptr<ParserShader> ParseShaderText(const char* text, size_t length, int renderer,
                                              ShaderErrors& errors) {
  // The mutex is recursive, so it holds back other threads but not a nested call on the same
  // thread; the check on context.shader catches that one.
  std::lock_guard<std::recursive_mutex> lock(GetParseMutex());
  ShaderLabParseContext& context = GetParseContext();
  // The scanner and parser are not re-entrant: a parse started from inside another would
  // corrupt both.
  if (context.shader != nullptr) {
    errors.AddShaderError("Parse error: nested shader parse", -1, false);
    return nullptr;
  }
  // The length is passed to the scanner as an int, so longer texts are refused before the cast.
  if (length > static_cast<size_t>(INT_MAX - 2)) {
    errors.AddShaderError("Parse error: shader text too long", -1, false);
    return nullptr;
  }
  context.renderer = renderer;
  context.errors = &errors;
  context.skipSubProgram = false;
  gCurrentShaderName.clear();
  context.states.clear();
  // The state stack starts with one default block, so there is a state to inherit from at the
  // outermost level.
  context.states.push_back(std::make_unique<ParserState>());
  auto shader = std::make_unique<ParserShader>();
  // The context only borrows the record; the local pointer owns it and frees it if the parse
  // fails.
  context.shader = shader.get();

  BeginShaderScan(text, static_cast<int>(length));
  const int result = shaderlab_yyparse();
  EndShaderScan();

  // Cleared on success and failure alike: a pointer left here would make the next parse look
  // nested, and the error list belongs to the caller.
  context.shader = nullptr;
  context.errors = nullptr;
  context.states.clear();
  // A parse that stops inside a pass can leave programs in the slots, and the next parse must not
  // pick them up.
  for (auto& slot : context.programs) slot.reset();
  if (result != 0) return nullptr;
  return shader;
}

}  // namespace ShaderLab
