/*
 * Turns static tables of file ids and names, grouped by class, into one sorted lookup table for
 * the engine's own assets. InitializeResources walks the groups, RegisterResource resolves the
 * class id and instance id of a row, and a final sort gives the order that GetResource's binary
 * search relies on. GetResource turns the instance id it finds into an object and checks that
 * object's class. Lookups can succeed only after InitializeResources, and Reset empties the table
 * again. GetBuiltinResourceRows reads the static tables directly and needs neither step.
 */
#include "resources/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "baseclasses/PPtr.h"
#include "core/Logging.h"
#include "resources/ResourceHosts.h"

namespace {

const char* const kBuiltinResourceSource = "Runtime/Misc/BuiltinResourceManager";

// A row names no class, because the group holding its table supplies it. File ids are unique
// across all the tables, since they address objects in one file.
struct BuiltinRow {
  SInt32 fileID;
  const char* name;
};

// The ids have gaps (16 is followed by 20), so an id is not an index into the table. Names are
// matched byte by byte, so case, spaces and the extension are part of the key.
const BuiltinRow kShaders[] = {
    {1, "Normal-DiffuseFast.shader"},
    {2, "Normal-Bumped.shader"},
    {3, "Normal-Glossy.shader"},
    {4, "Normal-BumpSpec.shader"},
    {5, "Normal-DiffuseDetail.shader"},
    {6, "Normal-VertexLit.shader"},
    {7, "Normal-Diffuse.shader"},
    {8, "Normal-Parallax.shader"},
    {9, "Normal-ParallaxSpec.shader"},
    {10, "Illumin-Diffuse.shader"},
    {11, "Illumin-Bumped.shader"},
    {12, "Illumin-Glossy.shader"},
    {13, "Illumin-BumpSpec.shader"},
    {14, "Illumin-VertexLit.shader"},
    {15, "Illumin-Parallax.shader"},
    {16, "Illumin-ParallaxSpec.shader"},
    {20, "Reflect-Diffuse.shader"},
    {21, "Reflect-Bumped.shader"},
    {22, "Reflect-Glossy.shader"},
    {23, "Reflect-BumpSpec.shader"},
    {24, "Reflect-VertexLit.shader"},
    {25, "Reflect-BumpNolight.shader"},
    {26, "Reflect-BumpVertexLit.shader"},
    {27, "Reflect-Parallax.shader"},
    {28, "Reflect-ParallaxSpec.shader"},
    {30, "Alpha-Diffuse.shader"},
    {31, "Alpha-Bumped.shader"},
    {32, "Alpha-Glossy.shader"},
    {33, "Alpha-BumpSpec.shader"},
    {34, "Alpha-VertexLit.shader"},
    {35, "Alpha-Parallax.shader"},
    {36, "Alpha-ParallaxSpec.shader"},
    {50, "AlphaTest-VertexLit.shader"},
    {51, "AlphaTest-Diffuse.shader"},
    {52, "AlphaTest-Bumped.shader"},
    {53, "AlphaTest-Glossy.shader"},
    {54, "AlphaTest-BumpSpec.shader"},
    {60, "Shadow-ScreenBlur.shader"},
    {61, "Camera-DepthTexture.shader"},
    {62, "Camera-DepthNormalTexture.shader"},
    {63, "Internal-PrePassLighting.shader"},
    {64, "Internal-PrePassCollectShadows.shader"},
    {65, "Internal-CombineDepthNormals.shader"},
    {66, "Internal-BlitCopy.shader"},
    {67, "Shadow-ScreenBlurRotated.shader"},
    {100, "Decal.shader"},
    {101, "Flare.shader"},
    {102, "Internal-Flare.shader"},
    {103, "skybox cubed.shader"},
    {104, "skybox.shader"},
    {105, "Internal-Halo.shader"},
    {200, "Particle Add.shader"},
    {201, "Particle AddMultiply.shader"},
    {202, "Particle AddSmooth.shader"},
    {203, "Particle Alpha Blend.shader"},
    {205, "Particle Multiply.shader"},
    {206, "Particle MultiplyDouble.shader"},
    {207, "Particle Premultiply Blend.shader"},
    {208, "Particle VertexLit Blended.shader"},
    {9000, "Internal-GUITextureClip.shader"},
    {9001, "Internal-GUITextureClipText.shader"},
    {9002, "Internal-GUITexture.shader"},
    {9003, "Internal-GUITextureBlit.shader"},
    {10101, "Font.shader"},
};

// Arial.ttf appears here with id 10103, among the materials with 10100 and among the fonts with
// 10102, so the class decides which one a caller gets.
const BuiltinRow kTextures[] = {
    {10001, "Soft.psd"},
    {10103, "Arial.ttf"},
    {10300, "Default-Particle.psd"},
    {10401, "EscToExit_back.png"},
    {10402, "EscToExit_text.png"},
    {10411, "WarningSign.psd"},
    {11001, "GameSkin/box.png"},
    {11002, "GameSkin/button active.png"},
    {11003, "GameSkin/button hover.png"},
    {11004, "GameSkin/button on hover.png"},
    {11005, "GameSkin/button on.png"},
    {11006, "GameSkin/button.png"},
    {11007, "GameSkin/horizontal scrollbar thumb.png"},
    {11008, "GameSkin/horizontal scrollbar.png"},
    {11009, "GameSkin/horizontalslider.png"},
    {11010, "GameSkin/slider thumb active.png"},
    {11011, "GameSkin/slider thumb.png"},
    {11012, "GameSkin/slidert humb hover.png"},
    {11013, "GameSkin/toggle active.png"},
    {11014, "GameSkin/toggle hover.png"},
    {11015, "GameSkin/toggle on hover.png"},
    {11016, "GameSkin/toggle on.png"},
    {11017, "GameSkin/toggle on active.png"},
    {11018, "GameSkin/toggle.png"},
    {11019, "GameSkin/vertical scrollbar thumb.png"},
    {11020, "GameSkin/vertical scrollbar.png"},
    {11021, "GameSkin/verticalslider.png"},
    {11022, "GameSkin/window on.png"},
    {11023, "GameSkin/window.png"},
    {11024, "GameSkin/textfield.png"},
    {11025, "GameSkin/textfield on.png"},
    {11026, "GameSkin/textfield hover.png"},
};

const BuiltinRow kMaterials[] = {
    {10100, "Arial.ttf"},
    {10301, "Default-Particle.mat"},
    {10302, "Default-Diffuse.mat"},
};

const BuiltinRow kFonts[] = {{10102, "Arial.ttf"}};

const BuiltinRow kMeshes[] = {
    {10200, "Sphere.fbx"},     {10202, "Cube.fbx"},        {10203, "Cylinder.fbx"},
    {10204, "Plane.fbx"},      {10205, "Capsule.fbx"},     {10206, "New-Cylinder.fbx"},
    {10207, "New-Sphere.fbx"}, {10208, "New-Capsule.fbx"}, {10209, "New-Plane.fbx"},
};

const BuiltinRow kBehaviours[] = {{11000, "GameSkin/GameSkin.guiskin"}};

const BuiltinRow kScripts[] = {
    {11999, "UserAuthorizationDialog"},
    {12000, "Terrain"},
    {12001, "GUISkin"},
};

struct Group {
  const BuiltinRow* rows;
  size_t count;
  const char* className;
};
// A new table takes effect only once it has a group here, while rows added to an existing table
// are counted by std::size. The class name is both resolved to a class id and compared as text by
// GetBuiltinResourceRows.
const Group kGroups[] = {
    {kShaders, std::size(kShaders), "Shader"},
    {kTextures, std::size(kTextures), "Texture2D"},
    {kMaterials, std::size(kMaterials), "Material"},
    {kFonts, std::size(kFonts), "Font"},
    {kMeshes, std::size(kMeshes), "Mesh"},
    {kBehaviours, std::size(kBehaviours), "MonoBehaviour"},
    {kScripts, std::size(kScripts), "MonoScript"},
};

// Row order: name byte by byte, then class id.
bool RowLess(const char* name, SInt32 classID, const char* otherName, SInt32 otherClassID) {
  // Capitals sort before small letters, so "Sphere.fbx" comes before "skybox.shader". Equal names
  // fall through to the class id, which gives the three Arial.ttf rows a fixed order.
  const int order = std::strcmp(name, otherName);
  if (order != 0) return order < 0;
  return classID < otherClassID;
}

}  // namespace

// The name pointer is stored without copying the text, so it must outlive the table; the literals
// in the static tables do.
void BuiltinResourceManager::RegisterResource(SInt32 fileID, const char* name,
                                              const char* className) {
  BuiltinResource row;
  row.name = name;
  row.classID = Object::StringToClassID(className);
  row.fileID = fileID;
  AssetStorage* storage = GetAssetStorage();
  // Without a storage the instance id is 0, and it stays 0 until InitializeResources runs again
  // with a storage in place.
  row.instanceID =
      storage != nullptr ? storage->GetInstanceIDFromPathAndFileID(m_ResourcePath, fileID) : 0;
  m_Resources.push_back(row);
}

void BuiltinResourceManager::InitializeResources() {
  // The path must be set before the loop, because RegisterResource reads it to get the instance
  // ids. Clearing the rows keeps a second call from doubling them.
  m_ResourcePath = kBuiltinResourcesFilePath;
  m_Enabled = true;
  m_Resources.clear();
  for (const Group& group : kGroups)
    for (size_t i = 0; i < group.count; ++i)
      RegisterResource(group.rows[i].fileID, group.rows[i].name, group.className);
  std::sort(m_Resources.begin(), m_Resources.end(),
            [](const BuiltinResource& a, const BuiltinResource& b) {
              return RowLess(a.name, a.classID, b.name, b.classID);
            });
}

// The class must be the one the row was registered under: asking for a base class of it finds
// nothing, even if the asset would fit.
Object* BuiltinResourceManager::GetResource(int classID, const std::string& name) {
  if (!m_Enabled && name != "Internal-Halo.shader" && name != "Internal-GUITexture.shader")
    return nullptr;
  const char* key = name.c_str();
  // The searched value 0 is a dummy that the comparator ignores; the real key is the captured name
  // and class id. Both this search and the sort must use RowLess, or rows that are present could
  // be missed.
  auto found = std::lower_bound(m_Resources.begin(), m_Resources.end(), 0,
                                [&](const BuiltinResource& row, int) {
                                  return RowLess(row.name, row.classID, key, classID);
                                });
  // For an unknown pair lower_bound stops at a neighbouring row or at the end, so both parts of
  // the key are compared again.
  if (found == m_Resources.end() || found->classID != classID || std::strcmp(found->name, key) != 0)
    return nullptr;
  Object* object = DereferencePPtr(found->instanceID);
  // This check is what makes the static_cast in the GetResource template valid.
  if (object != nullptr && Object::IsDerivedFromClassID(*object, classID)) return object;
  LogAt(kLogModeError, "The resource " + name + " could not be loaded from the resource file!",
        LogSite{kBuiltinResourceSource, __LINE__});
  return nullptr;
}

void BuiltinResourceManager::Reset() {
  m_Resources.clear();
  m_ResourcePath.clear();
  m_Enabled = false;
}

// An unknown class name gives an empty list, and "Font" gives the single row 10102, Arial.ttf. The
// name pointers refer to static text, so they outlast the returned vector.
std::vector<BuiltinResourceRow> GetBuiltinResourceRows(const std::string& className) {
  std::vector<BuiltinResourceRow> rows;
  for (const Group& group : kGroups)
    if (className == group.className)
      for (size_t i = 0; i < group.count; ++i)
        rows.push_back({group.rows[i].fileID, group.rows[i].name});
  return rows;
}

BuiltinResourceManager& GetBuiltinResourceManager() {
  static BuiltinResourceManager manager;
  return manager;
}
