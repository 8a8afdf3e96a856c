/*
 * Sorts program texts by their leading marker and uses that one classification both to tell
 * whether a text can run on the current renderer and to build a program from it. Building "!!GLES"
 * text is left to a creator function that has to be installed first; until then creation gives
 * null even where the support query says yes. Texts with another known marker are refused, and a
 * text with no known marker becomes an error when a program is made from it.
 */
#include "shaderlab/GpuProgramFactory.h"

#include <cstring>

#include "core/Log.h"
#include "gfx/GpuProgram.h"
#include "shaderlab/DeviceQueries.h"
#include "shaderlab/ShaderErrors.h"
#include "strings/StringUtilities.h"

namespace ShaderLab {

namespace {

GlslProgramCreator gGlslCreator = nullptr;

enum ProgramKind {
  kKindARBVertex,
  kKindARBFragment,
  kKindGLSL,
  kKindGLES,
  kKindATI,
  kKindOther,
  kKindNone
};

// The first matching prefix wins, but no entry is the beginning of another, so their order in the
// table does not matter.
ProgramKind ClassifyProgramText(const std::string& text) {
  struct Prefix {
    const char* text;
    ProgramKind kind;
  };
  static const Prefix kPrefixes[] = {{"!!ARBvp1.0", kKindARBVertex},
                                     {"3.0-!!ARBvp1.0", kKindARBVertex},
                                     {"!!ARBfp1.0", kKindARBFragment},
                                     {"3.0-!!ARBfp1.0", kKindARBFragment},
                                     {"!!GLSL", kKindGLSL},
                                     {"!!GLES", kKindGLES},
                                     {"!!ATIfs1.0", kKindATI},
                                     {"vs_1_1", kKindOther},
                                     {"vs_2_0", kKindOther},
                                     {"vs_3_0", kKindOther},
                                     {"ps_2_0", kKindOther},
                                     {"ps_3_0", kKindOther},
                                     {"vs_dx11", kKindOther},
                                     {"ps_dx11", kKindOther},
                                     {"vs_360", kKindOther},
                                     {"ps_360", kKindOther},
                                     {"sce_vp_rsx", kKindOther},
                                     {"sce_fp_rsx", kKindOther},
                                     {"agal_vs", kKindOther},
                                     {"agal_ps", kKindOther}};
  for (const Prefix& p : kPrefixes)
    if (BeginsWith(text, p.text)) return p.kind;
  return kKindNone;
}

// Also true while no device exists, because DeviceRenderer then reports the OpenGL ES 2.0 device.
bool RendererHasGLSL() {
  const int renderer = DeviceRenderer();
  return renderer == 8 || renderer == 10;
}

const char kATIMessage[] = "@TODO: found ATIfs1.0 shader; those are not supported anymore\n";

}  // namespace

void SetGlslProgramCreator(GlslProgramCreator creator) { gGlslCreator = creator; }

bool IsGpuProgramTextSupported(const std::string& text) {
  switch (ClassifyProgramText(text)) {
    case kKindGLES:
      return RendererHasGLSL();
    case kKindATI:
      PrintConsole("%s", kATIMessage);
      return false;
    case kKindNone:
      // Text of no known kind passes this test, which leaves the reporting of its error to
      // CreateGpuProgramFromText.
      return true;
    default:
      return false;
  }
}

GpuProgram* CreateGpuProgramFromText(SubProgram& subProgram, const std::string& text,
                                     ShaderErrors& errors) {
  switch (ClassifyProgramText(text)) {
    case kKindGLES:
      if (!RendererHasGLSL() || gGlslCreator == nullptr) return nullptr;
      // Cuts off the six characters of "!!GLES", so the creator gets the text from the seventh
      // character on.
      return gGlslCreator(subProgram, text.substr(6), errors);
    case kKindATI:
      PrintConsole("%s", kATIMessage);
      return nullptr;
    case kKindNone:
      // This text stands for programs that already had errors, so it is logged to the console and
      // nothing is added to errors.
      if (text == "!!error") {
        PrintConsole("Shader had programs with errors, disabling subshader\n");
      } else if (text.empty()) {
        errors.AddShaderError("Empty program string", -1, false);
      } else {
        // Quotes at most the first 10 characters, which keeps a long program out of the message.
        errors.AddShaderError(
            FormatString("Unrecognized program string: %s ...", text.substr(0, 10).c_str()), -1,
            false);
      }
      return nullptr;
    default:
      return nullptr;
  }
}

}  // namespace ShaderLab
