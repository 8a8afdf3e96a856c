/*
 * Maps built-in shader parameter names to fixed indices and back, and sets the starting values
 * stored under those indices. The name arrays follow the enum order in the header;
 * CreateBuiltinParamTables copies them into four tables sorted by name, adds aliases, and
 * publishes the result through gTables. The FindBuiltin calls reach those tables through
 * GetTables, which builds them on demand, and binary-search them. Reverse lookups read the
 * unsorted names instead, so they give a parameter's own name and not an alias.
 * BindBuiltinStateMatrix uses a lookup to choose the entry of a caller's table to fill.
 */
#include "gfx/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Position is the index, so this list and BuiltinStateMatrix must change together. The enum spells
// out only Texture0 and Texture7 (7 and 14), while all eight texture names stand here, which puts
// _glesNormalMatrix at 15.
const char* const kStateMatrixNames[kShaderMatCount] = {"glstate_matrix_mvp",
                                                        "glstate_matrix_modelview0",
                                                        "_Object2World",
                                                        "glstate_matrix_projection",
                                                        "_World2Object",
                                                        "glstate_matrix_transpose_modelview0",
                                                        "glstate_matrix_invtrans_modelview0",
                                                        "glstate_matrix_texture0",
                                                        "glstate_matrix_texture1",
                                                        "glstate_matrix_texture2",
                                                        "glstate_matrix_texture3",
                                                        "glstate_matrix_texture4",
                                                        "glstate_matrix_texture5",
                                                        "glstate_matrix_texture6",
                                                        "glstate_matrix_texture7",
                                                        "_glesNormalMatrix"};

// The sixteen textures whose "_TexelSize" vectors are built in (vectors 63-78).
const char* const kTexelSizeTextures[16] = {"white",
                                            "black",
                                            "red",
                                            "gray",
                                            "grey",
                                            "grayscaleRamp",
                                            "greyscaleRamp",
                                            "bump",
                                            "lightmap",
                                            "korva_Lightmap",
                                            "korva_LightmapInd",
                                            "korva_LightmapThird",
                                            "_LightTextureB0",
                                            "_GUIClipTexture",
                                            "_DitherMaskLOD",
                                            "korva_RandomRotation16"};

// Listed in BuiltinMatrix order. The korva_ spellings of the shadow matrices are aliases added in
// CreateBuiltinParamTables, so a reverse lookup of index 2 gives _World2Shadow.
const char* const kMatrixNames[kShaderMatrixCount] = {
    "_WorldToCamera",     "_CameraToWorld", "_World2Shadow",         "_World2Shadow1",
    "_World2Shadow2",     "_World2Shadow3", "korva_LightmapMatrix",  "_Projector",
    "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0"};

// Fills the 96 slots from four sources: the loop over numbered groups, the fixed list, the texel
// sizes and the texture environment colours. Together they cover 0 to 95 without overlap; a new
// enum value that none of them fills would keep an empty name.
std::vector<std::string> BuildVectorNames() {
  std::vector<std::string> n(kShaderVecCount);
  // Each group is four consecutive slots counted from its enum base. With i = 2 this writes slots
  // 2, 6, 10, 14, 28 and 36, as the shadow offsets start at 26 and the split spheres at 34.
  for (int i = 0; i < 4; ++i) {
    const std::string d = std::to_string(i);
    n[kShaderVecLightColor0 + i] = "korva_LightColor" + d;
    n[kShaderVecLightPosition0 + i] = "korva_LightPosition" + d;
    n[kShaderVecLightSpotDirection0 + i] = "glstate_light" + d + "_spotDirection";
    n[kShaderVecLightAtten0 + i] = "korva_LightAtten" + d;
    n[kShaderVecShadowOffsets0 + i] = "_ShadowOffsets" + d;
    n[kShaderVecShadowSplitSpheres0 + i] = "korva_ShadowSplitSpheres" + d;
  }
  // The index is kept as text so that both columns share one element type. These numbers don't
  // follow the enum when it changes. The gaps, such as 26-29 and 63-78, belong to the loops.
  const char* const fixed[][2] = {{"16", "glstate_lightmodel_ambient"},
                                  {"17", "_WorldSpaceLightPos0"},
                                  {"18", "_LightColor0"},
                                  {"19", "_WorldSpaceCameraPos"},
                                  {"20", "_ProjectionParams"},
                                  {"21", "_ScreenParams"},
                                  {"22", "_ZBufferParams"},
                                  {"23", "_LightPositionRange"},
                                  {"24", "korva_Ambient"},
                                  {"25", "korva_LightmapFade"},
                                  {"30", "_LightShadowData"},
                                  {"31", "korva_LightShadowBias"},
                                  {"32", "_LightSplitsNear"},
                                  {"33", "_LightSplitsFar"},
                                  {"38", "korva_ShadowSplitSqRadii"},
                                  {"39", "korva_ShadowFadeCenterAndType"},
                                  {"40", "korva_Scale"},
                                  {"41", "korva_SHAr"},
                                  {"42", "korva_SHAg"},
                                  {"43", "korva_SHAb"},
                                  {"44", "korva_SHBr"},
                                  {"45", "korva_SHBg"},
                                  {"46", "korva_SHBb"},
                                  {"47", "korva_SHC"},
                                  {"48", "_Time"},
                                  {"49", "_SinTime"},
                                  {"50", "_CosTime"},
                                  {"51", "_PiTime"},
                                  {"52", "korva_4LightPosX0"},
                                  {"53", "korva_4LightPosY0"},
                                  {"54", "korva_4LightPosZ0"},
                                  {"55", "korva_4LightAtten0"},
                                  {"56", "korva_LightmapST"},
                                  {"57", "korva_FogStart"},
                                  {"58", "korva_FogEnd"},
                                  {"59", "korva_FogDensity"},
                                  {"60", "korva_FogColor"},
                                  {"61", "korva_ColorSpaceGrey"},
                                  {"62", "korva_NPOTScale"},
                                  {"79", "_glesFFColor"},
                                  {"88", "_glesFrontMaterial.emission"},
                                  {"89", "_glesFrontMaterial.ambient"},
                                  {"90", "_glesFrontMaterial.diffuse"},
                                  {"91", "_glesFrontMaterial.specular"},
                                  {"92", "_glesFrontMaterial.shininess"},
                                  {"93", "_glesAlphaTestReference"},
                                  {"94", "_glesFogColor"},
                                  {"95", "_glesFogParams"}};
  for (const auto& f : fixed) n[std::stoi(f[0])] = f[1];
  // _DitherMaskLOD, at position 14, gives _DitherMaskLOD_TexelSize at 63 + 14 = 77. This list has
  // two entries that the texture environments lack, so a texture's position can differ there (12
  // for _DitherMaskLOD).
  for (int i = 0; i < 16; ++i)
    n[kShaderVecWhiteTexelSize + i] = std::string(kTexelSizeTextures[i]) + "_TexelSize";
  for (int i = 0; i < 8; ++i)
    n[kShaderVecFFTextureEnvColor0 + i] = "_glesTextureEnvColor" + std::to_string(i);
  return n;
}

struct NameIndex {
  std::string name;
  int index;
  // Must give the same order as the comparison in Find; if the two differed, the binary search
  // could miss names that are present.
  bool operator<(const NameIndex& o) const { return std::strcmp(name.c_str(), o.name.c_str()) < 0; }
};

struct Tables {
  // Kept in index order for GetBuiltinVectorName, since sorting the lookup tables loses that
  // order. It also owns the characters that function returns.
  std::vector<std::string> vectorNames;
  std::vector<NameIndex> stateMatrices, vectors, matrices, texEnvs;
};

Tables* gTables = nullptr;

Tables& GetTables() {
  if (gTables == nullptr) CreateBuiltinParamTables();
  return *gTables;
}

// lower_bound gives the first entry not less than name, which is only where the name would stand,
// so the equality test decides. For example, _Time2 lands on _WorldSpaceCameraPos in the vector
// table and yields -1. A null name yields -1 before strcmp could read it.
int Find(const std::vector<NameIndex>& table, const char* name) {
  if (name == nullptr) return -1;
  auto it = std::lower_bound(
      table.begin(), table.end(), name,
      [](const NameIndex& e, const char* n) { return std::strcmp(e.name.c_str(), n) < 0; });
  return it != table.end() && it->name == name ? it->index : -1;
}

}  // namespace

// Does nothing when the tables exist, so an explicit call and the first lookup can come in either
// order.
void CreateBuiltinParamTables() {
  if (gTables != nullptr) return;
  Tables* t = new Tables;
  t->vectorNames = BuildVectorNames();
  for (int i = 0; i < kShaderMatCount; ++i) t->stateMatrices.push_back({kStateMatrixNames[i], i});
  for (int i = 0; i < kShaderVecCount; ++i) t->vectors.push_back({t->vectorNames[i], i});
  // Aliases share the index of the parameter they stand for: glstate_light2_position and
  // korva_LightPosition2 both give 6. They go only into the sorted table, so vectorNames keeps one
  // name per index.
  for (int i = 0; i < 4; ++i) {
    const std::string d = std::to_string(i);
    t->vectors.push_back({"glstate_light" + d + "_diffuse", kShaderVecLightColor0 + i});
    t->vectors.push_back({"glstate_light" + d + "_position", kShaderVecLightPosition0 + i});
    t->vectors.push_back({"glstate_light" + d + "_attenuation", kShaderVecLightAtten0 + i});
  }
  for (int i = 0; i < kShaderMatrixCount; ++i) t->matrices.push_back({kMatrixNames[i], i});
  t->matrices.push_back({"korva_World2Shadow", kShaderMatWorld2Shadow});
  t->matrices.push_back({"korva_World2Shadow0", kShaderMatWorld2Shadow});
  t->matrices.push_back({"korva_World2Shadow1", kShaderMatWorld2Shadow1});
  t->matrices.push_back({"korva_World2Shadow2", kShaderMatWorld2Shadow2});
  t->matrices.push_back({"korva_World2Shadow3", kShaderMatWorld2Shadow3});
  // GetBuiltinTexEnvName reads its own static array, which matters here: gTables is still null, so
  // a call that went through GetTables would start another build.
  for (int i = 0; i < kShaderTexEnvCount; ++i) t->texEnvs.push_back({GetBuiltinTexEnvName(i), i});
  // Sorting waits until the aliases are appended, as Find needs the whole table in order.
  for (auto* table : {&t->stateMatrices, &t->vectors, &t->matrices, &t->texEnvs})
    std::sort(table->begin(), table->end());
  gTables = t;
}

// Pointers obtained from GetBuiltinVectorName die here, as they point into vectorNames; the other
// name getters return string literals. Resetting gTables lets a later lookup build the tables
// afresh.
void DestroyBuiltinParamTables() {
  delete gTables;
  gTables = nullptr;
}

int FindBuiltinStateMatrix(const char* name) { return Find(GetTables().stateMatrices, name); }
int FindBuiltinVector(const char* name) { return Find(GetTables().vectors, name); }
int FindBuiltinMatrix(const char* name) { return Find(GetTables().matrices, name); }
int FindBuiltinTexEnv(const char* name) { return Find(GetTables().texEnvs, name); }

const char* GetBuiltinStateMatrixName(int index) {
  return index >= 0 && index < kShaderMatCount ? kStateMatrixNames[index] : nullptr;
}
const char* GetBuiltinVectorName(int index) {
  // The range test comes first, so a bad index returns null without building the tables.
  return index >= 0 && index < kShaderVecCount ? GetTables().vectorNames[index].c_str() : nullptr;
}
const char* GetBuiltinMatrixName(int index) {
  return index >= 0 && index < kShaderMatrixCount ? kMatrixNames[index] : nullptr;
}
const char* GetBuiltinTexEnvName(int index) {
  static const char* const kNames[kShaderTexEnvCount] = {"white",
                                                         "black",
                                                         "red",
                                                         "gray",
                                                         "grey",
                                                         "grayscaleRamp",
                                                         "greyscaleRamp",
                                                         "bump",
                                                         "lightmap",
                                                         "korva_Lightmap",
                                                         "korva_LightmapInd",
                                                         "korva_LightmapThird",
                                                         "_DitherMaskLOD",
                                                         "korva_RandomRotation16"};
  return index >= 0 && index < kShaderTexEnvCount ? kNames[index] : nullptr;
}

// An unknown name leaves table untouched and returns false, while _Object2World, for instance,
// fills entry 2. Rows and columns are narrowed to 16 bits.
bool BindBuiltinStateMatrix(BuiltinMatrixBinding* table, const char* name, int location, int rows,
                            int cols) {
  const int index = FindBuiltinStateMatrix(name);
  if (index < 0) return false;
  table[index].location = location;
  table[index].rows = static_cast<uint16_t>(rows);
  table[index].cols = static_cast<uint16_t>(cols);
  return true;
}

// The light positions are vectors 4 to 7. The texEnvs pointers start null through their
// initialiser in the header.
BuiltinShaderParamValues::BuiltinShaderParamValues() {
  for (Matrix4x4f& m : matrices) m.SetZero();
  for (int i = 0; i < 4; ++i) vectors[kShaderVecLightPosition0 + i].x = 1.0f;
}
