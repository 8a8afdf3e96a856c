/*
 * Writes the GLSL ES vertex and fragment shaders that reproduce fixed-function lighting, texture
 * coordinates, fog, combiners and alpha test, and orders the keys they are written from. Each
 * generator builds its text from a key and the built-in uniform names, and the two agree on
 * varyings by branching on the same key fields. The three comparisons cover the whole key, the
 * part the vertex generator reads and the part the fragment generator reads, so a field newly read
 * by a generator must also enter its comparison.
 */
#include "gfx/gles20/ShaderGeneratorGLES20.h"

#include "core/Log.h"
#include "core/Logging.h"
#include "gfx/BuiltinShaderParams.h"

namespace {

// Compares one field; returns from the caller when it decides.
#define KORVA_KEY_LESS(field)            \
  do {                                   \
    if (a.field < b.field) return true;  \
    if (b.field < a.field) return false; \
  } while (0)

// The fields shared by the full and the vertex comparison. texUnitCount has to be settled before
// the per-unit loops: once it is equal, UnitCount(a) holds for b too. It expands to return
// statements on parameters that must be called a and b.
#define KORVA_KEY_HEAD()                             \
  KORVA_KEY_LESS(lightingEnabled);                   \
  KORVA_KEY_LESS(specularEnabled);                   \
  KORVA_KEY_LESS(onlyDirectionalLights);             \
  KORVA_KEY_LESS(lightCount);                        \
  KORVA_KEY_LESS(useUniformInsteadOfVertexColor);    \
  KORVA_KEY_LESS(useVertexColorAsAmbientAndDiffuse); \
  KORVA_KEY_LESS(useVertexColorAsEmission);          \
  KORVA_KEY_LESS(fogMode);                           \
  KORVA_KEY_LESS(texUnitCount)

// Bounds the per-unit loops to 0 to 8 units: a count of -1 gives 0 and 12 gives 8.
int UnitCount(const FixedFunctionStateGLES20& key) {
  return key.texUnitCount < 0 ? 0 : (key.texUnitCount > 8 ? 8 : key.texUnitCount);
}

std::string Str(int v) { return std::to_string(v); }

// Relies on the texture matrix enumerators following kShaderMatTexture0 in unit order.
std::string TextureMatrixName(int unit) {
  return GetBuiltinStateMatrixName(kShaderMatTexture0 + unit);
}

// Which channels of color one statement writes: all four, or the RGB or alpha part when the two
// combiner words differ.
enum Selection { kAll, kRGB, kAlpha };

const char* SelectionSuffix(Selection s) { return s == kAll ? "" : (s == kRGB ? ".rgb" : ".a"); }
const char* SelectionType(Selection s) {
  return s == kAll ? "vec4" : (s == kRGB ? "vec3" : "float");
}

// Builds the GLSL text of one combiner argument. Operand 0 reads colour, 1 alpha, and 2 and 3
// their complements; the swizzle then fits the width of the selection, repeating alpha where
// needed. Source 1 with operand 3 under kRGB gives (vec4(1.0) - texture).aaa.
std::string Operand(int unit, Selection selection, int operand, int source) {
  std::string text = "(";
  if (operand == 2 || operand == 3) text += "vec4(1.0) - ";
  switch (source) {
    case 0:
      text += "prev";
      break;
    case 1:
      text += "texture";
      break;
    case 2:
      text += "_glesTextureEnvColor" + Str(unit);
      break;
    case 3:
      text += "v_color";
      break;
    default:
      PrintConsole("Error: Unsupported combiner source %d\n", source);
      text += "vec4(1.0)";
      break;
  }
  text += ")";
  if (operand > 3) return text;
  const bool alpha = operand == 1 || operand == 3;
  switch (selection) {
    case kAll:
      text += alpha ? ".aaaa" : ".rgba";
      break;
    case kRGB:
      text += alpha ? ".aaa" : ".rgb";
      break;
    case kAlpha:
      text += ".a";
      break;
  }
  return text;
}

// Turns one packed combiner word into an assignment to color. From the top byte down it holds the
// scale, first argument, operation and second argument; the low two bits of an argument are its
// source, the rest its operand. With kAll, 0x01000101 has scale 1, source 0, operation 1 and
// source 1, and becomes color = (prev).rgba * (texture).rgba.
void AppendCombiner(std::string& out, int unit, uint32_t word, Selection selection) {
  const int arg0 = (word >> 16) & 0xFF, arg1 = word & 0xFF, op = (word >> 8) & 0xFF;
  const int scale = (word >> 24) & 0xFF;
  const int source0 = arg0 & 3, operand0 = (arg0 >> 2) & 0x3F;
  const int source1 = arg1 & 3, operand1 = (arg1 >> 2) & 0x3F;
  std::string expression;
  // The high bit marks a three-argument operation: bits 5 and 6 choose its form, bits 2 to 4 the
  // third operand, bits 0 and 1 the third source.
  if (op & 0x80) {
    int kind = (op >> 5) & 3;
    if (kind == 2) {
      LogError("Combiner function not supported by OpenGLES, defaulting to LERP!");
      kind = 0;
    }
    const int source2 = op & 3;
    // Setting the low bit makes the third argument read alpha: operand 0 becomes 1, and 2 becomes
    // 3.
    const int operand2 = ((op >> 2) & 7) | 1;
    const std::string x0 = Operand(unit, selection, operand0, source0);
    const std::string x1 = Operand(unit, selection, operand1, source1);
    if (kind == 0) {
      // GLSL mix returns its second value at weight 1, hence the swapped order: the result is x0 *
      // a + x1 * (1 - a).
      expression = "mix(" + x1 + ", " + x0 + ", " + Operand(unit, kAlpha, operand2, source2) + ")";
    } else {
      const std::string x2 = Operand(unit, selection, operand2, source2);
      expression = "(" + x0 + " * " + x2 + (kind == 1 ? " + " : " - ") + x1 + ")";
    }
  } else {
    // Dot products fill all four channels from the colour word, so kRGB widens to kAll. As an
    // alpha word they append nothing, and color keeps the alpha it already has.
    if (op == 6 || op == 7) {
      if (selection == kAlpha) return;
      selection = kAll;
    }
    const std::string x0 = Operand(unit, selection, operand0, source0);
    const std::string x1 = Operand(unit, selection, operand1, source1);
    const std::string t = SelectionType(selection);
    switch (op) {
      case 0:
        expression = x0;
        break;
      case 1:
        expression = x0 + " * " + x1;
        break;
      case 2:
        expression = "(" + x0 + " + " + x1 + ")";
        break;
      case 3:
        expression = "(" + x0 + " + " + x1 + " - " + t + "(0.5)" + ")";
        break;
      case 4:
        expression = "(" + x0 + " - " + x1 + ")";
        break;
      // Four times the dot product of inputs shifted by a half equals the dot product of inputs
      // expanded from 0..1 to -1..1: two inputs of (1.0, 0.5, 0.5) give 4 * 0.25 = 1. Operation 6
      // takes alpha from the first argument, operation 7 puts the dot product there too.
      case 6:
        expression = "vec4(vec3(4.0 * dot(" + Operand(unit, kRGB, operand0, source0) +
                     " - vec3(0.5), " + Operand(unit, kRGB, operand1, source1) +
                     " - vec3(0.5))), " + Operand(unit, kAlpha, operand0, source0) + ")";
        break;
      case 7:
        expression = "vec4(4.0 * dot(" + Operand(unit, kRGB, operand0, source0) + " - vec3(0.5), " +
                     Operand(unit, kRGB, operand1, source1) + " - vec3(0.5)))";
        break;
      default:
        PrintConsole("Error: Unsupported combiner operation %d\n", op);
        expression = t + "(1.0)";
        break;
    }
  }
  out += "        color";
  out += SelectionSuffix(selection);
  out += " = " + expression;
  // The sums and differences above carry their own parentheses so that this factor multiplies the
  // whole expression.
  if (scale != 1) out += " * float(" + Str(scale) + ".0)";
  out += ";\n";
}

}  // namespace

// A strict ordering usable for a sorted container: equal keys give false both ways round. Units
// past the count are not compared, so leftover values there do not separate keys.
bool CompareFixedFunctionKeys(const FixedFunctionStateGLES20& a,
                              const FixedFunctionStateGLES20& b) {
  KORVA_KEY_HEAD();
  for (int i = 0; i < UnitCount(a); ++i) {
    KORVA_KEY_LESS(texUnitCube[i]);
    KORVA_KEY_LESS(texUnitGen[i]);
    KORVA_KEY_LESS(texUnitColorCombiner[i]);
    KORVA_KEY_LESS(texUnitAlphaCombiner[i]);
  }
  KORVA_KEY_LESS(alphaTest);
  return false;
}

// Leaves out the combiner words and the alpha test, which the vertex generator does not read, so
// keys differing only there can share one vertex shader.
bool CompareVertexKeys(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) {
  KORVA_KEY_HEAD();
  for (int i = 0; i < UnitCount(a); ++i) {
    KORVA_KEY_LESS(texUnitCube[i]);
    KORVA_KEY_LESS(texUnitGen[i]);
  }
  return false;
}

// Leaves out the lighting and vertex colour fields: the fragment shader sees their outcome only
// through v_color.
bool CompareFragmentKeys(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) {
  KORVA_KEY_LESS(fogMode);
  KORVA_KEY_LESS(texUnitCount);
  for (int i = 0; i < UnitCount(a); ++i) {
    KORVA_KEY_LESS(texUnitCube[i]);
    KORVA_KEY_LESS(texUnitGen[i]);
    KORVA_KEY_LESS(texUnitColorCombiner[i]);
    KORVA_KEY_LESS(texUnitAlphaCombiner[i]);
  }
  KORVA_KEY_LESS(alphaTest);
  return false;
}

// Appends declarations, light functions and main in that order, since GLSL needs names declared
// before use. A block in main must therefore stay under a condition at least as strict as the one
// that declares its uniforms and varyings.
std::string GenerateFixedFunctionVertexShader(const FixedFunctionStateGLES20& key) {
  const int units = UnitCount(key);
  const bool lighting = key.lightingEnabled;
  const int lightCount = lighting ? key.lightCount : 0;
  // The eye-space position and its model-view uniform are emitted for lights that are not all
  // directional, for fog distance and for reflection (texUnitGen 4).
  bool needsEyePosition =
      (lighting && lightCount > 0 && !key.onlyDirectionalLights) || key.fogMode > 0;
  for (int j = 0; j < units; ++j)
    if (key.texUnitGen[j] == 4) needsEyePosition = true;
  const std::string mvp = GetBuiltinStateMatrixName(kShaderMatMVP);
  const std::string modelView = GetBuiltinStateMatrixName(kShaderMatModelView);
  // These strings are pasted into both main and computeLighting, so vertexColor must name
  // something in each: a local in main, and a parameter handed down through the light functions.
  const std::string diffuseSource =
      key.useVertexColorAsAmbientAndDiffuse ? "vertexColor" : "_glesFrontMaterial.diffuse";
  const std::string ambientSource =
      key.useVertexColorAsAmbientAndDiffuse ? "vertexColor" : "_glesFrontMaterial.ambient";
  const std::string emissionSource =
      key.useVertexColorAsEmission ? "vertexColor" : "_glesFrontMaterial.emission";

  std::string s;
  s += "uniform highp mat4 " + mvp + ";\n";
  if (needsEyePosition) s += "uniform highp mat4 " + modelView + ";\n";
  s += "attribute highp vec4 _glesVertex;\n";
  s += "attribute mediump vec3 _glesNormal;\n";
  s += key.useUniformInsteadOfVertexColor ? "uniform lowp vec4 _glesFFColor;\n"
                                          : "attribute lowp vec4 _glesColor;\n";
  s += "varying lowp vec4 v_color;\n";
  if (key.fogMode > 0) {
    s += "uniform highp vec4 _glesFogParams;\n";
    s += "varying lowp float _glesFogFactor;\n";
  }
  for (int j = 0; j < units; ++j) {
    s += "attribute highp vec4 _glesMultiTexCoord" + Str(j) + ";\n";
    // The fragment generator repeats this choice, cube first and then mode 2; names and types must
    // stay alike there or the program fails to link.
    if (key.texUnitCube[j])
      s += "varying highp vec3 v_texCoord";
    else if (key.texUnitGen[j] == 2)
      s += "varying highp vec4 v_texGenObjCoord";
    else
      s += "varying highp vec2 v_texCoord";
    s += Str(j) + ";\n";
    s += "uniform highp mat4 " + TextureMatrixName(j) + ";\n";
  }
  if (lighting) {
    s += "struct LightModelParameters {\n";
    s += "    vec4 ambient;\n";
    s += "};\n";
    s += "struct MaterialParameters {\n";
    s += "    vec4 emission;\n";
    s += "    vec4 ambient;\n";
    s += "    vec4 diffuse;\n";
    s += "    vec4 specular;\n";
    s += "    float shininess;\n";
    s += "};\n";
    s += "uniform LightModelParameters _glesLightModel;\n";
    s += "uniform MaterialParameters _glesFrontMaterial;\n";
  }
  if (lighting && lightCount > 0) {
    s += "struct LightSourceParameters {\n";
    s += "    vec4 diffuse;\n";
    s += "    vec4 position;\n";
    s += "    vec3 spotDirection;\n";
    s += "    vec4 atten;\n";
    s += "};\n";
    s += std::string("uniform vec4 ") + GetBuiltinVectorName(kShaderVecLightModelAmbient) + ";\n";
    // All four light slots are declared whatever lightCount is; main reads only the first
    // lightCount of them.
    for (int n = 0; n < 4; ++n) {
      s += std::string("uniform vec4 ") + GetBuiltinVectorName(kShaderVecLightColor0 + n) + ";\n";
      s +=
          std::string("uniform vec4 ") + GetBuiltinVectorName(kShaderVecLightPosition0 + n) + ";\n";
      s += std::string("uniform vec4 ") + GetBuiltinVectorName(kShaderVecLightSpotDirection0 + n) +
           ";\n";
      s += std::string("uniform vec4 ") + GetBuiltinVectorName(kShaderVecLightAtten0 + n) + ";\n";
    }
    s += "uniform mat3 _glesNormalMatrix;\n";
    // A difference of homogeneous points that also serves directions. From (1,0,0,1) to (3,0,0,1)
    // it gives (2,0,0); to (0,0,1,0), where w is 0, it gives (0,0,1) wherever the vertex is.
    s += "\nvec3 direction (vec4 from, vec4 to)\n";
    s += "{\n";
    s += "    return (to.xyz * from.w - from.xyz * to.w);\n";
    s += "}\n";
    s += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, "
         "vec4 vertexColor)\n";
    s += "{\n";
    s += "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
    s += "    vec3 color = NdotL * " + diffuseSource + ".rgb * light.diffuse.rgb;\n";
    if (key.specularEnabled) {
      s += "    if (NdotL > 0.0)\n";
      s += "    {\n";
      // The viewer is taken to lie along +z in eye space for every vertex, so specular needs no
      // eye position.
      s += "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n";
      s += "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n";
      s += "        color += pow(HdotN, _glesFrontMaterial.shininess) * "
           "_glesFrontMaterial.specular.rgb * light.diffuse.rgb;\n";
      s += "    }\n";
    }
    s += "    return color;\n";
    s += "}\n";
    s += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n";
    s += "{\n";
    // The position is used directly as the direction to the light and is not normalised, so it has
    // to arrive with unit length.
    s += "    vec3 dirToLight = light.position.xyz;\n";
    s +=
        "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    s += "}\n";
    s += "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, "
         "vec4 vertexColor)\n";
    s += "{\n";
    // The squared distance is taken before dirToLight is normalised, as attenuation needs it:
    // atten.z 0.25 at distance 2 gives 1 / (1 + 0.25 * 4) = 0.5. rho peaks when spotDirection
    // equals the direction to the light, so that vector points against the beam. An atten.x of -1
    // with atten.y of 1 keeps the cone factor at 1.
    s += "    vec3 dirToLight = direction(eyePosition, light.position);\n";
    s += "    float distSqr = dot(dirToLight, dirToLight);\n";
    s += "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n";
    s += "    dirToLight *= inversesqrt(distSqr);\n";
    s += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n";
    s += "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n";
    s += "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n";
    s += "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, "
         "vertexColor), 0.0, 1.0);\n";
    s += "}\n";
  }
  s += "\nvoid main()\n";
  s += "{\n";
  s += "    gl_Position = " + mvp + " * _glesVertex;\n";
  s += key.useUniformInsteadOfVertexColor ? "    vec4 vertexColor = _glesFFColor;\n"
                                          : "    vec4 vertexColor = _glesColor;\n";
  if (needsEyePosition) s += "    highp vec4 eyePosition  = " + modelView + " * _glesVertex;\n";
  for (int j = 0; j < units; ++j) {
    const std::string m = TextureMatrixName(j);
    const std::string J = Str(j);
    if (key.texUnitCube[j]) {
      s += "    v_texCoord" + J + " = vec3(" + m + " * _glesMultiTexCoord" + J + ");\n";
      if (key.texUnitGen[j] == 4) {
        // One local per unit: several reflecting units share this scope.
        s += "    vec3 n" + J + " = v_texCoord" + J + ".xyz;\n";
        // The transformed coordinate acts as the normal here. reflect expects unit length and
        // nothing in the shader normalises it, so the attribute and texture matrix must supply
        // that.
        s += "    v_texCoord" + J + " = reflect(eyePosition.xyz * eyePosition.w, n" + J + ");\n";
      }
    } else if (key.texUnitGen[j] == 2) {
      // Keeps all four components so that the fragment shader can divide by w after interpolation;
      // a quotient taken per vertex would not interpolate correctly under projection.
      s += "    v_texGenObjCoord" + J + " = (" + m + " * _glesMultiTexCoord" + J + ").xyzw;\n";
    } else {
      // Divides per vertex, so w must not be 0 after the texture matrix: (2, 4, 0, 2) becomes (1,
      // 2).
      s += "    vec4 tmpTexCoord" + J + " = (" + m + " * _glesMultiTexCoord" + J + ").xyzw;\n";
      s += "    v_texCoord" + J + " = tmpTexCoord" + J + ".xy / tmpTexCoord" + J + ".w;\n";
    }
  }
  // The factor is 1 for no fog and 0 for full fog, measured by distance from the eye rather than
  // depth. exp2 works in base two, so the densities in x and y must be scaled for that: y = 0.1 at
  // distance 10 gives 0.5. For linear fog from 10 to 30, z = -0.05 and w = 1.5 give 0.5 at
  // distance 20.
  if (key.fogMode == 2) {
    s += "\tfloat fogFragCoord = length(eyePosition.xyz);\n";
    s += "\tfloat _fogArg = _glesFogParams.y * fogFragCoord;\n";
    s += "\t_glesFogFactor = clamp(exp2(-_fogArg), 0.0, 1.0);\n";
  } else if (key.fogMode == 3) {
    s += "\tfloat fogFragCoord = length(eyePosition.xyz);\n";
    s += "\tfloat _fogArg = _glesFogParams.x * fogFragCoord;\n";
    s += "\t_glesFogFactor = clamp(exp2(-_fogArg*_fogArg), 0.0, 1.0);\n";
  } else if (key.fogMode == 1) {
    s += "\tfloat fogFragCoord = length(eyePosition.xyz);\n";
    s +=
        "\t_glesFogFactor = clamp(_glesFogParams.z * fogFragCoord + _glesFogParams.w, 0.0, 1.0);\n";
  }
  if (lighting) {
    s += "    vec3 color        = " + emissionSource + ".rgb + " + ambientSource +
         ".rgb * _glesLightModel.ambient.rgb;\n";
    if (lightCount > 0) {
      s += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
      // The cap of 4 matches the light slots declared above; further lights add nothing.
      for (int k = 0; k < lightCount && k < 4; ++k) {
        const std::string K = Str(k);
        s += "    LightSourceParameters light" + K + ";\n";
        s += "    light" + K + ".diffuse = " + GetBuiltinVectorName(kShaderVecLightColor0 + k) +
             ";\n";
        s += "    light" + K + ".position = " + GetBuiltinVectorName(kShaderVecLightPosition0 + k) +
             ";\n";
        s += "    light" + K +
             ".spotDirection = " + GetBuiltinVectorName(kShaderVecLightSpotDirection0 + k) +
             ".xyz;\n";
        s +=
            "    light" + K + ".atten = " + GetBuiltinVectorName(kShaderVecLightAtten0 + k) + ";\n";
        if (key.onlyDirectionalLights)
          s += "    color += computeDirLight(light" + K + ", eyeNormal, vertexColor);\n";
        else
          s += "    color += computeSpotLight(light" + K +
               ", eyePosition, eyeNormal, vertexColor);\n";
      }
    }
    // Alpha comes from the diffuse source alone; lights add only to RGB.
    s += "    float alpha = " + diffuseSource + ".a;\n";
    s += "    v_color = vec4(color, alpha);\n";
  } else {
    s += "    v_color = vertexColor;\n";
  }
  s += "}\n";
  return s;
}

// Chains the texture units through color, then applies fog and the alpha test. GLSL ES gives
// fragment shaders no default float precision, so each float declaration written here must name
// its own.
std::string GenerateFixedFunctionFragmentShader(const FixedFunctionStateGLES20& key) {
  const int units = UnitCount(key);
  // 0 and 8 (Always) need no test, 1 (Never) discards everything, 2 to 7 compare.
  const bool alphaTested = key.alphaTest >= 1 && key.alphaTest <= 7;
  std::string s;
  s += "varying lowp vec4 v_color;\n";
  if (alphaTested) s += "uniform lowp float _glesAlphaTestReference;\n";
  if (key.fogMode > 0) {
    s += "uniform lowp vec4 _glesFogColor;\n";
    s += "varying lowp float _glesFogFactor;\n";
  }
  for (int i = 0; i < units; ++i) {
    const std::string I = Str(i);
    if (key.texUnitCube[i]) {
      s += "varying highp vec3 v_texCoord" + I + ";\n";
      s += "uniform samplerCube u_sampler" + I + ";\n";
    } else {
      s += (key.texUnitGen[i] == 2 ? "varying highp vec4 v_texGenObjCoord"
                                   : "varying highp vec2 v_texCoord") +
           I + ";\n";
      s += "uniform sampler2D u_sampler" + I + ";\n";
    }
    s += "uniform mediump vec4 _glesTextureEnvColor" + I + ";\n";
  }
  s += "\nvoid main()\n";
  s += "{\n";
  s += "    lowp vec4 color = v_color;\n";
  // Mode 2 units get a local under the name the other units have as a varying, so the sampling
  // line below fits every unit.
  for (int i = 0; i < units; ++i)
    if (!key.texUnitCube[i] && key.texUnitGen[i] == 2) {
      const std::string I = Str(i);
      s += "\thighp vec2 v_texCoord" + I + " = v_texGenObjCoord" + I + ".xy / v_texGenObjCoord" +
           I + ".w;\n";
    }
  for (int i = 0; i < units; ++i) {
    const std::string I = Str(i);
    // The braces give each unit its own scope, which lets texture and prev be declared again.
    s += "    {\n        /* Combiner " + I + " */\n";
    s += std::string("        lowp vec4 texture = ") +
         (key.texUnitCube[i] ? "textureCube" : "texture2D") + "(u_sampler" + I + ", v_texCoord" +
         I + ");\n";
    // prev is a copy, so an alpha statement still reads the previous unit's result after the RGB
    // statement has changed color.
    s += std::string("        lowp vec4 prev = ") + (i == 0 ? "v_color" : "color") + ";\n";
    const uint32_t colorWord = key.texUnitColorCombiner[i], alphaWord = key.texUnitAlphaCombiner[i];
    if (colorWord == alphaWord) {
      AppendCombiner(s, i, colorWord, kAll);
    } else {
      // RGB must come first: a dot product in the colour word also writes alpha, which the alpha
      // statement then replaces.
      AppendCombiner(s, i, colorWord, kRGB);
      AppendCombiner(s, i, alphaWord, kAlpha);
    }
    s += "    }\n";
  }
  // Fog blends RGB only, so the alpha written out and the alpha tested below are both unfogged.
  if (key.fogMode > 0)
    s += "    gl_FragColor = vec4 (mix(_glesFogColor.rgb, color.rgb, _glesFogFactor), color.a);\n";
  else
    s += "    gl_FragColor = color;\n";
  if (alphaTested) {
    // Holds the inverse of each comparison, because the shader states when to discard: 2 (Less)
    // passes below the reference and so discards on >=. alphaTested keeps the index within 1 to 7.
    static const char* const kDiscard[] = {"", "", ">=", "!=", ">", "<=", "==", "<"};
    if (key.alphaTest != 1)
      s += std::string("    if (color.a ") + kDiscard[key.alphaTest] + "_glesAlphaTestReference)\n";
    // With alphaTest 1 no condition precedes this statement, so every fragment is discarded.
    s += "        discard;\n";
  }
  s += "}\n";
  return s;
}
