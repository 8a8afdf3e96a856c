/*
 * Drives the terrain databases through loading and passes change messages to the scene objects
 * that use the terrain. A threaded load builds the base map without upload, and AwakeFromLoad then
 * only has to register it; otherwise AwakeFromLoad does the whole build itself.
 */
#include "terrain/TerrainData.h"

#include "baseclasses/GameObject.h"
#include "baseclasses/MessageIdentifier.h"

IMPLEMENT_OBJECT_CLASS(TerrainData, false)

const char* const kTerrainHeightsOutOfBounds =
    "Trying to access out-of-bounds terrain height information.";

// The detail database receives the tree database's address, so the trees must stay declared before
// the details.
TerrainData::TerrainData(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode),
      m_SplatDatabase(this),
      m_TreeDatabase(this),
      m_DetailDatabase(this, &m_TreeDatabase) {}

// Members go in reverse order after this: users, heightmap, details, trees, splats.
TerrainData::~TerrainData() { NotifyUsers(kWillBeDestroyed); }

void TerrainData::AwakeFromLoadThreaded(int mode) {
  Super::AwakeFromLoadThreaded(mode);
  // No upload here: the texture stays without an instance id until RegisterBaseMap runs in
  // AwakeFromLoad.
  m_SplatDatabase.BuildBaseMap(false);
  m_DetailDatabase.MarkPrototypesDirty();
  m_DetailDatabase.BuildAtlasFromPreloadData();
}

void TerrainData::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  m_SplatDatabase.AwakeFromLoad(mode);
  m_DetailDatabase.MarkPrototypesDirty();
  if ((mode & kAwakeDidLoadThreaded) != 0) {
    m_DetailDatabase.BuildPrototypes();
    m_TreeDatabase.BuildPrototypes();
    // Users are told only after the tree prototypes have been rebuilt, so they find the new ones.
    NotifyUsers(kTreePrototypesChanged);
    m_Heightmap.RebuildPhysics();
    m_SplatDatabase.RegisterBaseMap();
  } else {
    m_TreeDatabase.BuildPrototypes();
    NotifyUsers(kTreePrototypesChanged);
    m_Heightmap.RebuildPhysics();
    m_SplatDatabase.BuildBaseMapIfDirty();
  }
}

void TerrainData::NotifyUsers(int flags) {
  // A copy: a user may leave the set while it handles the message.
  const std::set<SInt32> users = m_Users;
  for (SInt32 id : users) {
    Object* object = Object::LookupInstanceID(id);
    // Ids that no longer resolve, or that belong to something other than a game object, are
    // skipped but stay in the set.
    if (object == nullptr || !Object::IsDerivedFromClassID(*object, Korva::GameObject::kClassID))
      continue;
    MessageData data = MessageData::Int(flags);
    static_cast<Korva::GameObject*>(object)->SendMessage(kOnTerrainChanged, data);
  }
}

bool TerrainData::GetHeights(int xBase, int yBase, int width, int height, float* out) const {
  // The rectangle is checked first, so out is untouched on failure.
  if (!m_Heightmap.IsRectInside(xBase, yBase, width, height)) return false;
  m_Heightmap.GetHeights(xBase, yBase, width, height, out);
  return true;
}
