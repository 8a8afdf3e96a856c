/*
 * Builds and applies OpenGL ES 2.0 programs of two sorts: GLSL text that belongs to a subprogram,
 * and shaders generated from a fixed-function state. GLSL text is split into a vertex and a
 * fragment source, compiled and linked, and its active uniforms go into a parameter table;
 * applying the program walks that table to send values and bind textures. Variants for the fog
 * modes are built from the same sources on first use, while generated programs and shaders stay in
 * shared caches until these are reset. GL fixes the order of steps: attribute locations are bound
 * before linking, and a program is made current before its uniforms are set. The device and the
 * program factory reach this code through the functions registered at the end.
 */
#include "shaderlab/gles20/GpuProgramsGLES20.h"

#include <cstring>
#include <map>
#include <vector>

#include "core/Log.h"
#include "core/Logging.h"
#include "gfx/GLFunctions.h"
#include "gfx/GLSLFogPatch.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GpuProgramsGLES20.h"
#include "gfx/gles20/ShaderGeneratorGLES20.h"
#include "shaderlab/BuiltinParams.h"
#include "shaderlab/GpuProgramFactory.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderErrors.h"
#include "shaderlab/ShaderLabProgram.h"
#include "shaderlab/ShaderLabValues.h"
#include "shaderlab/TexEnv.h"
#include "strings/StringUtilities.h"

using namespace ShaderLab;

namespace {

// Ties an attribute name in GLSL source to its GL location, to the target index used with
// ChannelBindings, and to the name of the vertex channel that feeds it. A location of -1 means the
// entry has none.
struct AttributeEntry {
  const char* name;
  int location;
  int target;
  const char* channel;
};

// The texture-coordinate rows keep target = location + 2, for example location 3 with target 5.
// The search for a free tangent slot in CompileVertexShaderWithAttributes computes locations from
// that difference, so the rows must keep it.
const AttributeEntry kAttributes[] = {
    {"_glesVertex", 0, 1, "Vertex"},
    {"_glesColor", 1, 2, "Color"},
    {"_glesNormal", 2, 3, "Normal"},
    {"_gles_unused__", -1, 4, ""},
    {"_glesMultiTexCoord0", 3, 5, "TexCoord"},
    {"_glesMultiTexCoord1", 4, 6, "TexCoord1"},
    {"_glesMultiTexCoord2", 5, 7, "TexCoord2"},
    {"_glesMultiTexCoord3", 6, 8, "TexCoord3"},
    {"_glesMultiTexCoord4", 7, 9, "TexCoord4"},
    {"_glesMultiTexCoord5", 8, 10, "TexCoord5"},
    {"_glesMultiTexCoord6", 9, 11, "TexCoord6"},
    {"_glesMultiTexCoord7", 10, 12, "TexCoord7"},
};

// Maps a uniform name as it appears in GLSL to the name under which its value is looked up.
struct BuiltinUniform {
  std::string glslName;
  std::string builtinName;
  int kind;  // 0 float, 1 vector, 2 4x4 matrix, 3 3x3 matrix
};

// The table is built on the first call and kept for the life of the process, so the reference
// handed out stays usable.
const std::vector<BuiltinUniform>& BuiltinUniforms() {
  static const std::vector<BuiltinUniform> table = [] {
    std::vector<BuiltinUniform> t = {
        {"gl_ProjectionMatrix", "glstate_matrix_projection", 2},
        {"_glesNormalMatrix", "_glesNormalMatrix", 3},
        {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp", 2},
        {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0", 2},
        {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0", 2},
        {"gl_ModelViewMatrix", "glstate_matrix_modelview0", 2},
    };
    for (int i = 0; i < 8; ++i)
      t.push_back({"gl_TextureMatrix" + std::to_string(i),
                   "glstate_matrix_texture" + std::to_string(i), 2});
    t.push_back({"_glesAlphaTestReference", "_glesAlphaTestReference", 0});
    // GL reports each member of a struct array as a uniform of its own, so each light needs its
    // own rows. With i = 2, "_glesLightSource[2].diffuse" maps to "korva_LightColor2".
    for (int i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i);
      t.push_back({"_glesLightSource[" + n + "].diffuse", "korva_LightColor" + n, 1});
      t.push_back({"_glesLightSource[" + n + "].position", "korva_LightPosition" + n, 1});
      t.push_back(
          {"_glesLightSource[" + n + "].spotDirection", "glstate_light" + n + "_spotDirection", 1});
      t.push_back({"_glesLightSource[" + n + "].atten", "korva_LightAtten" + n, 1});
    }
    t.push_back({"_glesLightModel.ambient", "glstate_lightmodel_ambient", 1});
    for (const char* m : {"emission", "ambient", "diffuse", "specular"})
      t.push_back(
          {std::string("_glesFrontMaterial.") + m, std::string("_glesFrontMaterial.") + m, 1});
    t.push_back({"_glesFrontMaterial.shininess", "_glesFrontMaterial.shininess", 0});
    for (const char* m : {"_glesFogColor", "_glesFogParams", "_glesFFColor"})
      t.push_back({m, m, 1});
    for (int i = 0; i < 8; ++i) {
      const std::string n = "_glesTextureEnvColor" + std::to_string(i);
      t.push_back({n, n, 1});
    }
    return t;
  }();
  return table;
}

// The registered name of a uniform: the built-in name when the table knows it.
std::string SubstituteBuiltinName(const std::string& name) {
  // The match is on the whole name and accepts either spelling, so a name that is already the
  // built-in one comes back unchanged.
  for (const BuiltinUniform& u : BuiltinUniforms())
    if (name == u.glslName || name == u.builtinName) return u.builtinName;
  return name;
}

void PrintSourceLines(const std::string& source) { PrintConsoleLines(source.c_str()); }

// kind 0 vertex, 1 fragment, 2 program.
void PrintCompileLog(unsigned object, int kind, const std::string* source) {
  char log[4096];
  GLsizei length = 0;
  log[0] = 0;
  // Shaders and programs keep their logs in separate places in GL, so the kind must match the
  // object passed in.
  if (kind == 0 || kind == 1)
    gGL.GetShaderInfoLog(object, sizeof log, &length, log);
  else if (kind == 2)
    gGL.GetProgramInfoLog(object, sizeof log, &length, log);
  else {
    LogError("Unknown error type");
    return;
  }
  // An empty log prints nothing, not even the source.
  if (length <= 0 || log[0] == 0) return;
  // The index is capped at 4095, the last byte of the buffer, so the terminator lands inside it
  // whatever length the driver reports.
  log[std::min<GLsizei>(length, sizeof log - 1)] = 0;
  // Link errors pass no source, since two shaders are involved; the caller prints those itself if
  // it wants them.
  if (source != nullptr) {
    PrintConsole("-------- GLSL source: \n");
    PrintSourceLines(*source);
  }
  PrintConsole("-------- GLSL error: %s\n\n", log);
}

// The null length array tells GL that the text is zero-terminated. The shader object is left alone
// on failure, so that the caller can still read its log before deleting it.
bool CompileShader(unsigned shader, const std::string& source) {
  const char* text = source.c_str();
  gGL.ShaderSource(shader, 1, &text, nullptr);
  gGL.CompileShader(shader);
  GLint status = 0;
  gGL.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
  return status != 0;
}

// The search resumes one character after each hit, so overlapping matches would be counted as
// well.
int CountOccurrences(const std::string& text, const char* what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Compiles a vertex shader, binding the attributes it names to their fixed locations in program
// and recording which vertex data feeds them.
unsigned CompileVertexShaderWithAttributes(const std::string& source, ChannelBindings& channels,
                                           unsigned program) {
  const unsigned shader = gGL.CreateShader(GL_VERTEX_SHADER);
  bool usedLocation[16] = {};
  for (const AttributeEntry& a : kAttributes) {
    // This is a plain text search, so a name that appears just in a comment counts as used too.
    if (source.find(a.name) == std::string::npos) continue;
    // The cast turns a location of -1 into a huge number, so one test covers both entries without
    // a location and those beyond the limit. With maxVertexAttribs at 8, location 7 passes and
    // location 8 fails the whole shader.
    if (static_cast<unsigned>(a.location) >=
        static_cast<unsigned>(gGraphicsCaps.maxVertexAttribs)) {
      LogError("Shader uses too many vertex attributes for this platform");
      gGL.DeleteShader(shader);
      return 0;
    }
    // GL applies the binding at the next link, which is why the program must exist before its
    // vertex shader is compiled.
    gGL.BindAttribLocation(program, a.location, a.name);
    // Recorded apart from channels, because an attribute whose channel is unknown still occupies
    // its location though nothing is bound to its target.
    if (a.location < 16) usedLocation[a.location] = true;
    const int channel = GetSourceChannel(a.channel);
    if (channel != -1) channels.Bind(channel, a.target);
  }
  // Two occurrences are asked for, as with a declaration and one use; a single mention takes no
  // slot.
  if (CountOccurrences(source, "TANGENT") >= 2) {
    // The tangent takes the first free texture-coordinate slot; a slot whose location an
    // attribute of the source already holds counts as taken, so no two attributes alias.
    for (int target = 7; target <= 11; ++target) {
      // Targets 7 to 11 give locations 5 to 9. If the source names _glesMultiTexCoord2, target 7
      // and location 5 are taken, and the tangent goes to target 8 at location 6 when that one is
      // free. If none is free, the tangent stays unbound.
      const int location = target - 2;
      if (channels.sources[target] != -1 || usedLocation[location]) continue;
      channels.Bind(kShaderChannelTangent, target);
      gGL.BindAttribLocation(program, location, "_glesTANGENT");
      break;
    }
  }
  if (!CompileShader(shader, source)) {
    PrintCompileLog(shader, 0, &source);
    PrintConsole("GLES20: failed to compile vertex shader:\n%s\n", source.c_str());
    gGL.DeleteShader(shader);
    return 0;
  }
  return shader;
}

unsigned CompileFragmentShader(const std::string& source) {
  const unsigned shader = gGL.CreateShader(GL_FRAGMENT_SHADER);
  // GLSL ES gives fragment shaders no default float precision, so a source that declares none
  // would not compile without this line. It shifts line numbers by one, so the prefixed text is
  // what gets printed, to match the numbers in the error log.
  const std::string prefixed = "precision mediump float;\n" + source;
  if (!CompileShader(shader, prefixed)) {
    PrintCompileLog(shader, 1, &prefixed);
    PrintConsole("GLES20: failed to compile fragment shader:\n%s\n", prefixed.c_str());
    gGL.DeleteShader(shader);
    return 0;
  }
  return shader;
}

// Declared ahead of its definition because LinkProgram needs it.
GfxDeviceGLES20* DeviceGLES20();

// Returns whether the link succeeded. The program is not deleted on failure, so its log can still
// be read.
bool LinkProgram(unsigned program) {
  gGL.LinkProgram(program);
  // Linking resets every uniform; a name GL hands out again is a new program.
  if (GfxDeviceGLES20* device = DeviceGLES20()) device->ForgetProgramUniforms(program);
  GLint status = 0;
  gGL.GetProgramiv(program, GL_LINK_STATUS, &status);
  return status != 0;
}

// Returns the text GL holds for the shader, or an empty string if it holds none. The buffer is one
// byte larger than asked for and zero-filled, so the result is terminated in any case.
std::string ReadShaderSource(unsigned shader) {
  GLint length = 0;
  gGL.GetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
  if (length <= 0) return std::string();
  std::vector<char> text(static_cast<size_t>(length) + 1, 0);
  gGL.GetShaderSource(shader, length, nullptr, text.data());
  return text.data();
}

// Registers the active uniforms of a linked program; skipFog leaves out the fog uniforms the
// program code sets itself.
void RegisterUniforms(unsigned program, GpuProgramParamTable& table, bool glslProgram) {
  GLint count = 0;
  gGL.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  int samplers = 0;
  for (GLint i = 0; i < count; ++i) {
    char nameBuffer[1024];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    nameBuffer[0] = 0;
    gGL.GetActiveUniform(program, static_cast<GLuint>(i), sizeof nameBuffer, &length, &size, &type,
                         nameBuffer);
    const std::string reported(nameBuffer);
    // Apply sets these two from the device's fog state, so they must not be looked up as
    // properties.
    if (glslProgram && (reported == "_korva_FogParams" || reported == "_korva_FogColor")) continue;
    std::string name = SubstituteBuiltinName(reported);
    // The substitution has already renamed the gl_ matrices that the table knows, so just the
    // remaining gl_ names are dropped here.
    if (glslProgram && BeginsWith(name, "gl_")) continue;
    // The location is asked for by the reported name, because GL knows nothing of the substituted
    // one.
    const int location = gGL.GetUniformLocation(program, reported.c_str());
    bool isArray = size > 1;
    // GL reports an array by its first element, as in "name[0]". The suffix marks an array even
    // when its size is 1, and is cut off so that the element number can be appended.
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "[0]") == 0) {
      isArray = true;
      name.resize(name.size() - 3);
    }
    int elements = 1;
    if (isArray) {
      elements = size;
      if (size > 99) {
        LogError("GLSL: array sizes larger than 99 not supported");
        elements = 99;
      }
    }
    // Each array element becomes a parameter of its own: "weights[0]" with size 3 is registered as
    // weights0, weights1 and weights2, each with its own location. Something that is not an array
    // passes once under its plain name.
    for (int e = 0; e < elements; ++e) {
      std::string property = name;
      int elementLocation = location;
      if (isArray) {
        property = name + std::to_string(e);
        elementLocation = e == 0 ? location
                                 : gGL.GetUniformLocation(
                                       program, (name + "[" + std::to_string(e) + "]").c_str());
      }
      switch (type) {
        case GL_FLOAT:
          table.AddVectorParam(elementLocation, 1, property.c_str());
          break;
        case GL_FLOAT_VEC2:
          table.AddVectorParam(elementLocation, 2, property.c_str());
          break;
        case GL_FLOAT_VEC3:
          table.AddVectorParam(elementLocation, 3, property.c_str());
          break;
        case GL_FLOAT_VEC4:
          table.AddVectorParam(elementLocation, 4, property.c_str());
          break;
        case GL_FLOAT_MAT3:
          table.AddMatrixParam(elementLocation, property.c_str(), 3, 3);
          break;
        case GL_FLOAT_MAT4:
          table.AddMatrixParam(elementLocation, property.c_str(), 4, 4);
          break;
        case GL_SAMPLER_2D:
        case GL_SAMPLER_CUBE:
          if (!glslProgram) break;
          // Units are handed out in the order in which the samplers are met, and a sampler array
          // takes one unit for each element. Apply binds the texture of table entry i to unit i,
          // so the order of the texture entries and these units must agree.
          gGL.Uniform1i(elementLocation, samplers++);
          table.AddTextureParam(elementLocation, property.c_str(),
                                type == GL_SAMPLER_2D ? kTexDim2D : kTexDimCUBE);
          break;
        default:
          break;
      }
    }
  }
  table.Sort();
}

// With a GLES20 device the value goes through the device, which keeps track of what the program
// holds; without one it goes straight to GL.
void SetVector(GfxDeviceGLES20* device, int location, int components, const float* value) {
  if (device != nullptr)
    device->SetUniformVector(location, components, value);
  else
    SendUniformVectorGLES20(location, components, value);
}

void SetMatrix(GfxDeviceGLES20* device, int location, int size, const float* value) {
  if (device != nullptr)
    device->SetUniformMatrix(location, size, value);
  else
    SendUniformMatrixGLES20(location, size, value);
}

// A float uniform reads a float property; everything else reads vectors.
void UploadValues(GpuProgramParamTable& table, const PropertySheet* sheet) {
  GfxDeviceGLES20* device = DeviceGLES20();
  for (const GpuProgramParamTable::ValueParameter& p : table.GetValueParams()) {
    if (p.rows == 1) {
      // For a float property just x is filled in, which is enough because one component is sent.
      Vector4f v;
      if (p.cols == 1 && !IsBuiltinName(p.name.index) &&
          ((sheet != nullptr && sheet->FindFloat(p.name)) ||
           (g_GlobalProperties != nullptr && g_GlobalProperties->FindFloat(p.name))))
        v.x = GetFloatProperty(sheet, p.name.index);
      else
        v = GetVectorProperty(sheet, p.name.index);
      // A column count outside 1 to 3 is sent as four components.
      SetVector(device, p.location, p.cols >= 1 && p.cols <= 3 ? p.cols : 4, v.GetPtr());
    } else {
      const Matrix4x4f m = GetMatrixProperty(sheet, p.name.index);
      if (p.rows == 3 && p.cols == 3) {
        // Takes the upper 3x3 part by leaving out the fourth element of each group of four (3, 7
        // and 11) and the whole last group.
        const float m3[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
        SetMatrix(device, p.location, 3, m3);
      } else {
        SetMatrix(device, p.location, 4, m.GetPtr());
      }
    }
  }
}

// Null when there is no device or when it is of another renderer; the cast is valid because the
// renderer is checked first.
GfxDeviceGLES20* DeviceGLES20() {
  return IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES20
             ? static_cast<GfxDeviceGLES20*>(&GetGfxDevice())
             : nullptr;
}

// Goes through the device when there is one, so that its record of the active program agrees with
// GL. The destructors compare against that record.
void UseProgram(unsigned program) {
  if (GfxDeviceGLES20* device = DeviceGLES20())
    device->SetCurrentGLProgram(program);
  else
    gGL.UseProgram(program);
}

}  // namespace

// Cuts the block opened by "#ifdef name" out of text and returns its body. From "A\n#ifdef
// VERTEX\nV\n#endif\nB" it returns "\nV\n" and leaves "A\nB". If the block is absent or never
// closed, it returns an empty string and leaves text unchanged.
std::string ExtractGlslSection(const std::string& name, std::string& text) {
  const std::string marker = "#ifdef " + name;
  const size_t start = text.find(marker);
  if (start == std::string::npos) return std::string();
  const size_t bodyStart = start + marker.size();
  size_t position = bodyStart;
  // Counts the open conditionals, the block itself included, so that an #if nested inside does not
  // end the section at its own #endif.
  int depth = 1;
  for (;;) {
    const size_t endif = text.find("#endif", position);
    if (endif == std::string::npos) return std::string();
    const size_t nestedIf = text.find("#if", position);
    if (nestedIf != std::string::npos && nestedIf < endif) {
      ++depth;
      // Stepping one character past the '#' keeps the next search from finding the same directive
      // again.
      position = nestedIf + 1;
      continue;
    }
    --depth;
    if (depth == 0) {
      const std::string section = text.substr(bodyStart, endif - bodyStart);
      // The extra 1 also removes the character after #endif, normally its line break; the minimum
      // keeps the position in range when #endif ends the text.
      const size_t after = std::min(text.size(), endif + std::strlen("#endif") + 1);
      text = text.substr(0, start) + text.substr(after);
      return section;
    }
    position = endif + 1;
  }
}

// Both stages share what lies outside the two blocks, and each gets its own block after it. Shared
// text S with blocks V and F gives S + V and S + F. The remainder is used after both cuts, so
// neither stage sees the other's block.
void SplitGlslProgram(const std::string& glsl, std::string& vertex, std::string& fragment) {
  std::string remainder = glsl;
  const std::string vertexSection = ExtractGlslSection("VERTEX", remainder);
  const std::string fragmentSection = ExtractGlslSection("FRAGMENT", remainder);
  vertex = remainder + vertexSection;
  fragment = remainder + fragmentSection;
}

GlslGpuProgramGLES20::GlslGpuProgramGLES20(SubProgram& subProgram, const std::string& glsl,
                                           ShaderErrors&)
    : m_SubProgram(subProgram) {
  m_ImplType = kGpuProgramGLES20;
  subProgram.SetParamTables(true);
  // Empty text leaves variant 0 without a program and does not mark it unsupported; Apply then
  // returns null.
  if (glsl.empty()) return;
  Variant& v = m_Variants[0];
  bool ok = gGraphicsCaps.hasGLSL;
  std::string vertex, fragment;
  if (ok) {
    v.program = gGL.CreateProgram();
    SplitGlslProgram(glsl, vertex, fragment);
    // The base program fills the subprogram's own channel bindings, which the fog variants then
    // have to fit.
    v.vertexShader = CompileVertexShaderWithAttributes(vertex, subProgram.GetChannels(), v.program);
    v.fragmentShader = v.vertexShader != 0 ? CompileFragmentShader(fragment) : 0;
    ok = v.vertexShader != 0 && v.fragmentShader != 0;
  }
  if (ok) {
    gGL.AttachShader(v.program, v.vertexShader);
    gGL.AttachShader(v.program, v.fragmentShader);
    ok = LinkProgram(v.program);
    if (ok) {
      // The sources are kept after a successful link alone. Apply takes an empty vertex source to
      // mean that no fog variant can be built.
      m_VertexSource = vertex;
      m_FragmentSource = fragment;
    } else {
      PrintCompileLog(v.program, 2, nullptr);
      PrintConsole("Vertex Shader:\n%s\n", ReadShaderSource(v.vertexShader).c_str());
      PrintConsole("Fragment Shader:\n%s\n", ReadShaderSource(v.fragmentShader).c_str());
    }
  }
  if (ok) {
    // RegisterUniforms sets sampler units, so the program has to be current first.
    UseProgram(v.program);
    RegisterUniforms(v.program, subProgram.GetParams(0), true);
    // At most 8 texture units are used even where the hardware has more: with maxTexUnits at 16, a
    // program with 9 samplers is marked as not supported.
    if (static_cast<int>(subProgram.GetParams(0).GetTextureParams().size()) >
        std::min(gGraphicsCaps.maxTexUnits, 8))
      m_NotSupported = true;
  } else {
    // Objects already created stay in the variant, and the destructor deletes them.
    v.failed = true;
    m_NotSupported = true;
  }
}

GlslGpuProgramGLES20::~GlslGpuProgramGLES20() {
  for (Variant& v : m_Variants) {
    if (v.vertexShader != 0) gGL.DeleteShader(v.vertexShader);
    if (v.fragmentShader != 0) gGL.DeleteShader(v.fragmentShader);
    if (v.program != 0) {
      if (GfxDeviceGLES20* device = DeviceGLES20()) {
        // The program is unbound first, because GL keeps a deleted program alive while it is
        // current, and the device would still record its name as active.
        if (device->GetState().activeProgramName == static_cast<int>(v.program))
          device->SetCurrentGLProgram(0);
        // GL may give the same name to a later program, which must not inherit the values
        // remembered for this one.
        device->ForgetProgramUniforms(v.program);
      }
      gGL.DeleteProgram(v.program);
    }
  }
}

// Builds the program for one fog mode from the kept sources, with fog code patched into them. It
// returns false if the patch, a compile or the link fails; the caller then marks the variant as
// failed, so it is not tried again on later draws.
bool GlslGpuProgramGLES20::BuildFogVariant(int fogMode) {
  Variant& v = m_Variants[fogMode];
  std::string vertex = m_VertexSource, fragment = m_FragmentSource;
  if (!PatchShaderFogGLES20(vertex, fragment, fogMode)) return false;
  // Filled and thrown away, so that building a variant leaves the subprogram's channel bindings as
  // the base program set them.
  ChannelBindings scratch;
  v.program = gGL.CreateProgram();
  v.vertexShader = CompileVertexShaderWithAttributes(vertex, scratch, v.program);
  v.fragmentShader = v.vertexShader != 0 ? CompileFragmentShader(fragment) : 0;
  bool ok = v.vertexShader != 0 && v.fragmentShader != 0;
  if (ok) {
    // Gives the variant the attribute locations of the base program, since the same channel
    // bindings feed both. It must come before the link, and it overrides the locations bound while
    // compiling.
    const unsigned base = m_Variants[0].program;
    GLint attributes = 0;
    gGL.GetProgramiv(base, GL_ACTIVE_ATTRIBUTES, &attributes);
    for (GLint i = 0; i < attributes; ++i) {
      char name[256];
      GLsizei length = 0;
      GLint size = 0;
      GLenum type = 0;
      gGL.GetActiveAttrib(base, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
      const int location = gGL.GetAttribLocation(base, name);
      // Built-in attributes report a location of -1 and cannot be bound.
      if (location >= 0) gGL.BindAttribLocation(v.program, static_cast<GLuint>(location), name);
    }
    gGL.AttachShader(v.program, v.vertexShader);
    gGL.AttachShader(v.program, v.fragmentShader);
    ok = LinkProgram(v.program);
    if (!ok) PrintCompileLog(v.program, 2, nullptr);
  }
  if (!ok) {
    if (v.vertexShader != 0) gGL.DeleteShader(v.vertexShader);
    if (v.fragmentShader != 0) gGL.DeleteShader(v.fragmentShader);
    if (v.program != 0) gGL.DeleteProgram(v.program);
    // Clears the deleted names, so the destructor does not delete them a second time.
    v = Variant();
    return false;
  }
  UseProgram(v.program);
  RegisterUniforms(v.program, m_SubProgram.GetParams(fogMode), true);
  // The location is -1 when the linked program does not use the uniform, and Apply then skips it.
  // RegisterUniforms leaves both out of the table, so they are kept here.
  v.fogParamsLocation = gGL.GetUniformLocation(v.program, "_korva_FogParams");
  v.fogColorLocation = gGL.GetUniformLocation(v.program, "_korva_FogColor");
  return true;
}

namespace {

bool IsBuiltinTexEnvProperty(PropertyName name) {
  return name.index != -1 && IsBuiltinTexEnvName(name.index) &&
         GetBuiltinIndex(name.index) < kBuiltinTexEnvCount;
}

// A bound texture with a matching dimension is required, unless the sampler accepts any. Textures
// can be rebound between draws, so this is tested on each Apply and not kept in Resolved.
bool QualifiesForSampler(const TexEnv* env, int dimension) {
  return env != nullptr && env->m_BoundTextureID != 0 &&
         (env->m_TexDim == dimension || dimension == kTexDimAny);
}

// FindTexEnv over environments already looked up by name.
TexEnv* FindResolvedTexEnv(TexEnv* builtin, TexEnv* own, TexEnv* global, const PropertySheet* sheet,
                           PropertyName name, int dimension) {
  if (QualifiesForSampler(builtin, dimension)) return builtin;
  if (QualifiesForSampler(own, dimension)) return own;
  // The sheet's environment falls back to its default texture's: found as any lookup finds it.
  if (own != nullptr || global == nullptr) return FindTexEnv(sheet, name, dimension);
  if (QualifiesForSampler(global, dimension)) return global;
  return FindTexEnv(sheet, name, dimension);
}

}  // namespace

// Keeps, for each fog mode, pointers to where the property lookups end, so that repeated draws
// skip the searches by name. The pointers are read when values are sent, so a value changed in
// place is picked up without resolving again.
const GlslGpuProgramGLES20::Resolved& GlslGpuProgramGLES20::Resolve(int mode,
                                                                    GpuProgramParamTable& table,
                                                                    const PropertySheet* sheet) {
  Resolved& r = m_Resolved[mode];
  const PropertySheet* globals = g_GlobalProperties;
  const auto& params = table.GetValueParams();
  const auto& textures = table.GetTextureParams();
  // The kept pointers hold for one pair of sheets in one layout. Another sheet, another set of
  // globals, a changed layout stamp or a changed number of parameters forces a new walk. An absent
  // sheet counts as stamp 0.
  if (r.valid && r.sheet == sheet && r.globals == globals &&
      r.sheetLayout == (sheet != nullptr ? sheet->GetLayoutStamp() : 0) &&
      r.globalLayout == (globals != nullptr ? globals->GetLayoutStamp() : 0) &&
      r.valueCount == params.size() && r.textureCount == textures.size())
    return r;
  // The lookups of GetFloatProperty, GetVectorProperty and GetMatrixProperty, kept as where
  // they end.
  static const Vector4f kNoVector = Vector4f();
  static const Matrix4x4f kNoMatrix = Matrix4x4f();
  r.values.clear();
  r.builtinValues.clear();
  for (const GpuProgramParamTable::ValueParameter& p : params) {
    Resolved::Value value;
    value.location = p.location;
    const int name = p.name.index;
    const bool builtin = name != -1 && IsBuiltinName(name);
    if (p.rows == 1) {
      value.kind = 0;
      value.components = static_cast<uint8_t>(p.cols >= 1 && p.cols <= 3 ? p.cols : 4);
      const float* floatSource = nullptr;
      // A float property is tried first for a one-component uniform that is not built in, in the
      // sheet and then in the globals. A float in the globals therefore wins over a vector of that
      // name in the sheet.
      if (p.cols == 1 && !builtin && name != -1) {
        if (sheet != nullptr) floatSource = sheet->FindFloat(p.name);
        if (floatSource == nullptr && globals != nullptr) floatSource = globals->FindFloat(p.name);
      }
      if (floatSource != nullptr) {
        value.source = floatSource;
      } else if (name == -1) {
        value.source = kNoVector.GetPtr();
      } else if (builtin) {
        value.source = BuiltinVectorValue(GetBuiltinIndex(name)).GetPtr();
      } else {
        const Vector4f* found = sheet != nullptr ? sheet->FindVector(p.name) : nullptr;
        if (found == nullptr && globals != nullptr) found = globals->FindVector(p.name);
        value.source = found != nullptr ? found->GetPtr() : kNoVector.GetPtr();
      }
    } else {
      // Kind 1 is sent as a 4x4 matrix; kind 2 is cut down to 3x3 when it is sent, since the
      // source stays a full 4x4.
      value.kind = p.rows == 3 && p.cols == 3 ? 2 : 1;
      value.components = 0;
      if (name == -1) {
        value.source = kNoMatrix.GetPtr();
      } else if (builtin) {
        value.source = BuiltinMatrixValue(GetBuiltinIndex(name)).GetPtr();
      } else {
        const Matrix4x4f* found = sheet != nullptr ? sheet->FindMatrix(p.name) : nullptr;
        if (found == nullptr && globals != nullptr) found = globals->FindMatrix(p.name);
        value.source = found != nullptr ? found->GetPtr() : kNoMatrix.GetPtr();
      }
    }
    r.values.push_back(value);
    // Kept a second time, so that Apply can send the built-in values alone without testing every
    // entry.
    if (builtin) r.builtinValues.push_back(value);
  }
  r.textures.clear();
  for (const GpuProgramParamTable::TextureParameter& t : textures) {
    Resolved::Texture texture;
    // Just the candidates are kept here; FindResolvedTexEnv chooses among them at each draw.
    texture.builtin = IsBuiltinTexEnvProperty(t.name)
                          ? &BuiltinTexEnvValue(GetBuiltinIndex(t.name.index))
                          : nullptr;
    texture.own = sheet != nullptr ? sheet->GetTexEnv(t.name) : nullptr;
    texture.global = globals != nullptr ? globals->GetTexEnv(t.name) : nullptr;
    r.textures.push_back(texture);
  }
  r.sheet = sheet;
  r.globals = globals;
  r.sheetLayout = sheet != nullptr ? sheet->GetLayoutStamp() : 0;
  r.globalLayout = globals != nullptr ? globals->GetLayoutStamp() : 0;
  r.valueCount = params.size();
  r.textureCount = textures.size();
  // Set last, once the lists and the keys they depend on are in place.
  r.valid = true;
  return r;
}

// Makes the program current, sends its values and, if asked, binds its textures, and returns the
// parameter table of the variant used. It returns null when the base program is missing or has
// failed, before any state is touched.
GpuProgramParamTable* GlslGpuProgramGLES20::Apply(const PropertySheet* sheet, int fogMode,
                                                  bool textures, bool builtinValuesOnly) {
  if (m_Variants[0].program == 0 || m_Variants[0].failed) return nullptr;
  // A mode outside 1 to 3 means no fog, so 5 is treated as 0.
  int mode = (fogMode > 0 && fogMode < 4) ? fogMode : 0;
  if (mode > 0 && m_Variants[mode].program == 0 && !m_Variants[mode].failed &&
      !m_VertexSource.empty())
    if (!BuildFogVariant(mode)) m_Variants[mode].failed = true;
  // If the fog variant cannot be used, drawing goes on with the base program and without fog.
  if (mode > 0 && (m_Variants[mode].failed || m_Variants[mode].program == 0)) mode = 0;
  Variant& v = m_Variants[mode];
  // Must come before the sends below, because uniforms are set on the current program.
  UseProgram(v.program);
  GpuProgramParamTable& table = m_SubProgram.GetParams(mode);
  const Resolved& resolved = Resolve(mode, table, sheet);
  GfxDeviceGLES20* gles = DeviceGLES20();
  // One loop for each sink, so that the device's compare with what the program holds stays
  // inline for every value of the walk.
  const auto send = [&](auto vector, auto matrix) {
    for (const Resolved::Value& value :
         builtinValuesOnly ? resolved.builtinValues : resolved.values) {
      switch (value.kind) {
        case 0:
          vector(value.location, value.components, value.source);
          break;
        case 1:
          matrix(value.location, 4, value.source);
          break;
        default: {
          const float* m = value.source;
          const float m3[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
          matrix(value.location, 3, m3);
          break;
        }
      }
    }
  };
  if (gles != nullptr)
    send([gles](int l, int c, const float* v) { gles->SetUniformVector(l, c, v); },
         [gles](int l, int size, const float* v) { gles->SetUniformMatrix(l, size, v); });
  else
    send(SendUniformVectorGLES20, SendUniformMatrixGLES20);
  GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
  const auto& samplers = table.GetTextureParams();
  // With textures off, the bindings from earlier calls are left as they are.
  const int samplerCount = textures ? static_cast<int>(samplers.size()) : 0;
  for (int i = 0; i < samplerCount; ++i) {
    const Resolved::Texture& found = resolved.textures[static_cast<size_t>(i)];
    TexEnv* env = FindResolvedTexEnv(found.builtin, found.own, found.global, sheet,
                                     samplers[i].name, samplers[i].dimension);
    Matrix4x4f scratch;
    unsigned textureID;
    uint8_t dimAndTexGen;
    float mipBias;
    bool identity;
    const Matrix4x4f& matrix =
        env->PrepareForDraw(sheet, scratch, textureID, dimAndTexGen, mipBias, identity);
    if (device != nullptr) {
      // The byte packs two values: the low four bits hold the dimension and the high four the
      // texture generation mode. For example 0x23 gives dimension 3 and mode 2.
      const TextureDimension dimension = static_cast<TextureDimension>(dimAndTexGen & 0xF);
      device->SetTexture(i, static_cast<int>(textureID), dimension);
      if (i <= 7)
        device->SetTextureTransform(i, dimension, static_cast<TexGenMode>(dimAndTexGen >> 4),
                                    identity, matrix.GetPtr());
      device->SetTextureBias(i, mipBias);
    }
  }
  if (mode > 0 && device != nullptr) {
    const FogParams& fog = device->GetFogParams();
    if (v.fogColorLocation != -1) SetVector(gles, v.fogColorLocation, 4, fog.color);
    if (v.fogParamsLocation != -1) {
      float params[4] = {fog.density * 1.2011224f, fog.density * 1.442695f, 0.0f, 0.0f};
      // With start 10 and end 110, d is 100 and inverse 0.01, so params[2] is -0.01 and params[3]
      // is 1.1. Then z * params[2] + params[3] is 1 at the start and 0 at the end.
      if (mode == kFogLinear) {
        const float d = fog.end - fog.start;
        // A start and end that nearly coincide would divide by about zero; both linear terms
        // become 0 instead.
        const float inverse = std::fabs(d) > 0.0001f ? 1.0f / d : 0.0f;
        params[2] = -inverse;
        params[3] = fog.end * inverse;
      }
      SetVector(gles, v.fogParamsLocation, 4, params);
    }
  }
  return &table;
}

// Links two shaders that it does not own: they belong to the caches, and several programs may
// share them. If the link fails, the name goes back to 0, which ApplyFixedFunctionHook takes as
// nothing to draw with.
FixedFunctionProgramGLES20::FixedFunctionProgramGLES20(unsigned vertexShader,
                                                       unsigned fragmentShader) {
  if (!gGraphicsCaps.hasGLSL) return;
  m_Program = gGL.CreateProgram();
  // Every attribute within the limit is bound, without looking at the source; GL ignores bindings
  // for names a program does not use. The cast also skips the entry with location -1.
  for (const AttributeEntry& a : kAttributes)
    if (static_cast<unsigned>(a.location) < static_cast<unsigned>(gGraphicsCaps.maxVertexAttribs))
      gGL.BindAttribLocation(m_Program, a.location, a.name);
  gGL.AttachShader(m_Program, vertexShader);
  gGL.AttachShader(m_Program, fragmentShader);
  if (!LinkProgram(m_Program)) {
    PrintCompileLog(m_Program, 2, nullptr);
    gGL.DeleteProgram(m_Program);
    m_Program = 0;
    return;
  }
  UseProgram(m_Program);
  // Sampler n reads from unit n for good. The assignment is part of the program's state, so once
  // after linking is enough.
  for (int n = 0; n < 8; ++n) {
    const int location =
        gGL.GetUniformLocation(m_Program, ("u_sampler" + std::to_string(n)).c_str());
    if (location != -1) gGL.Uniform1i(location, n);
  }
  RegisterUniforms(m_Program, m_Params, false);
}

FixedFunctionProgramGLES20::~FixedFunctionProgramGLES20() {
  if (m_Program == 0) return;
  if (GfxDeviceGLES20* device = DeviceGLES20()) {
    if (device->GetState().activeProgramName == static_cast<int>(m_Program))
      device->SetCurrentGLProgram(0);
    device->ForgetProgramUniforms(m_Program);
  }
  gGL.DeleteProgram(m_Program);
}

namespace {

// Programs are keyed by the whole state, shaders by the ordering for their own stage. Two states
// that differ in the fragment part alone therefore share one vertex shader.
struct FixedFunctionCaches {
  std::map<FixedFunctionStateGLES20, FixedFunctionProgramGLES20*, FixedFunctionKeyLess> programs;
  std::map<FixedFunctionStateGLES20, unsigned, VertexKeyLess> vertexShaders;
  std::map<FixedFunctionStateGLES20, unsigned, FragmentKeyLess> fragmentShaders;
};

FixedFunctionCaches& Caches() {
  static FixedFunctionCaches caches;
  return caches;
}

// A slot of 0 means not compiled yet. A shader that fails to compile is logged and still stored,
// so the same state is not compiled again at every draw; the failure then shows when the program
// is linked.
unsigned GetOrCompile(unsigned& slot, bool vertex, const FixedFunctionStateGLES20& key) {
  if (slot != 0) return slot;
  const unsigned shader = gGL.CreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  const std::string source =
      vertex ? GenerateFixedFunctionVertexShader(key) : GenerateFixedFunctionFragmentShader(key);
  if (!CompileShader(shader, source)) PrintCompileLog(shader, vertex ? 0 : 1, &source);
  slot = shader;
  return shader;
}

const BuiltinMatrixBinding* ApplyFixedFunctionHook(GfxDeviceGLES20& device,
                                                   const FixedFunctionStateGLES20& key,
                                                   const PropertySheet* sheet) {
  FixedFunctionProgramGLES20* program = GetFixedFunctionProgramGLES20(key);
  device.SetCurrentGLProgram(program->GetProgramName());
  // A failed program stays in the cache with name 0. The device has been set to program 0 by then,
  // and null tells the caller that nothing was applied.
  if (program->GetProgramName() == 0) return nullptr;
  UploadValues(program->GetParams(), sheet);
  return program->GetParams().GetBuiltinMatrixBindings();
}

// The implementation type is checked before the cast, as other kinds of program can arrive here.
// In that case variantParams is left untouched; after a failed Apply it is set to null.
const BuiltinMatrixBinding* ApplyGlslHook(GfxDeviceGLES20&, GpuProgram& program,
                                          const PropertySheet* sheet, int fogMode,
                                          const void** variantParams, bool textures,
                                          bool builtinValuesOnly) {
  if (program.GetImplType() != kGpuProgramGLES20) return nullptr;
  GpuProgramParamTable* table = static_cast<GlslGpuProgramGLES20&>(program).Apply(
      sheet, fogMode, textures, builtinValuesOnly);
  if (variantParams != nullptr) *variantParams = table;
  return table != nullptr ? table->GetBuiltinMatrixBindings() : nullptr;
}

// Looks up a uniform in the table that ApplyGlslHook handed out. variantParams must come from
// there, because its type is lost in the void pointer. When nothing is found, out is not written.
bool FindUniformHook(const void* variantParams, int nameIndex, bool matrix,
                     GlslUniformGLES20* out) {
  if (variantParams == nullptr) return false;
  auto* table =
      const_cast<GpuProgramParamTable*>(static_cast<const GpuProgramParamTable*>(variantParams));
  const GpuProgramParamTable::ValueParameter* p =
      matrix ? table->FindMatrixParam(PropertyName(nameIndex))
             : table->FindVectorParam(PropertyName(nameIndex));
  if (p == nullptr) return false;
  out->location = p->location;
  out->columns = p->cols;
  return true;
}

// Returns an object even when compiling fails; the failure is kept in the object's own flags.
GpuProgram* CreateGlslProgram(SubProgram& subProgram, const std::string& glsl,
                              ShaderErrors& errors) {
  return new GlslGpuProgramGLES20(subProgram, glsl, errors);
}

}  // namespace

FixedFunctionProgramGLES20* GetFixedFunctionProgramGLES20(const FixedFunctionStateGLES20& key) {
  FixedFunctionCaches& caches = Caches();
  auto found = caches.programs.find(key);
  if (found != caches.programs.end()) return found->second;
  // Indexing the map adds a slot of 0 for a new key, which GetOrCompile then fills through the
  // reference.
  const unsigned vertex = GetOrCompile(caches.vertexShaders[key], true, key);
  const unsigned fragment = GetOrCompile(caches.fragmentShaders[key], false, key);
  FixedFunctionProgramGLES20* program = new FixedFunctionProgramGLES20(vertex, fragment);
  caches.programs.emplace(key, program);
  return program;
}

// Deletes the programs and the shaders they share, then empties the maps. Pointers obtained from
// GetFixedFunctionProgramGLES20 are dangling afterwards, so callers must ask for them again.
void ResetFixedFunctionProgramCachesGLES20() {
  FixedFunctionCaches& caches = Caches();
  for (auto& entry : caches.programs) delete entry.second;
  for (auto& entry : caches.vertexShaders)
    if (entry.second != 0) gGL.DeleteShader(entry.second);
  for (auto& entry : caches.fragmentShaders)
    if (entry.second != 0) gGL.DeleteShader(entry.second);
  caches.programs.clear();
  caches.vertexShaders.clear();
  caches.fragmentShaders.clear();
}

void GetFixedFunctionCacheSizesGLES20(int& programs, int& vertexShaders, int& fragmentShaders) {
  programs = static_cast<int>(Caches().programs.size());
  vertexShaders = static_cast<int>(Caches().vertexShaders.size());
  fragmentShaders = static_cast<int>(Caches().fragmentShaders.size());
}

// Registers the functions above with the device and the program factory, including the cache
// reset. It has to run before either of them is expected to apply or create programs of this kind.
void InstallGpuProgramsGLES20() {
  GpuProgramHooksGLES20 hooks;
  hooks.applyFixedFunction = ApplyFixedFunctionHook;
  hooks.applyGlsl = ApplyGlslHook;
  hooks.findUniform = FindUniformHook;
  hooks.resetProgramCaches = ResetFixedFunctionProgramCachesGLES20;
  SetGpuProgramHooksGLES20(hooks);
  SetGlslProgramCreator(CreateGlslProgram);
}
