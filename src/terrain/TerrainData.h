// TerrainData: the terrain asset: its heightmap, the splat (texture layer), detail and tree
// databases, and the scene objects told when the trees change or the asset goes away. It
// prepares its base map and detail atlas on the loading thread and finishes them on the main
// thread.
#pragma once

#include <set>

#include "baseclasses/EditorExtension.h"
#include "terrain/DetailDatabase.h"
#include "terrain/Heightmap.h"
#include "terrain/SplatDatabase.h"
#include "terrain/TreeDatabase.h"
#include "textures/Texture2D.h"  // the stored texture references

class TerrainData : public NamedObject {
  DECLARE_OBJECT_CLASS(TerrainData, NamedObject, 156)
 public:
  // Flags of "OnTerrainChanged".
  enum ChangedFlags { kTreePrototypesChanged = 8, kWillBeDestroyed = 256 };

  TerrainData(MemoryLabel label, ObjectCreationMode mode);
  ~TerrainData() override;

  void AwakeFromLoad(int mode) override;
  void AwakeFromLoadThreaded(int mode) override;

  SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
  TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
  DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
  Heightmap& GetHeightmap() { return m_Heightmap; }
  const Heightmap& GetHeightmap() const { return m_Heightmap; }

  // The scene objects told about changes, by instance id.
  void AddUser(SInt32 gameObjectID) { m_Users.insert(gameObjectID); }
  void RemoveUser(SInt32 gameObjectID) { m_Users.erase(gameObjectID); }
  const std::set<SInt32>& GetUsers() const { return m_Users; }
  // Sends "OnTerrainChanged" with the flags to every user still alive, in instance-id order.
  void NotifyUsers(int flags);

  // Normalised heights of the sample rectangle, out[j * width + i] = sample (xBase + i,
  // yBase + j); false (nothing read) when the rectangle is not inside the heightmap.
  bool GetHeights(int xBase, int yBase, int width, int height, float* out) const;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kHideInEditorMask);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kHideInEditorMask);
    transfer.Transfer(m_Heightmap, "m_Heightmap", kHideInEditorMask);
    if (transfer.IsReading()) m_Heightmap.ValidateAfterRead();
  }

 private:
  SplatDatabase m_SplatDatabase;
  TreeDatabase m_TreeDatabase;
  DetailDatabase m_DetailDatabase;
  Heightmap m_Heightmap;
  std::set<SInt32> m_Users;
};

// The message texts of the script-facing calls.
extern const char* const kTerrainHeightsOutOfBounds;
