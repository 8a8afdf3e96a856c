// Terrain (class 218): the component of a level's terrain object. It holds the object's
// TerrainData, and while it is enabled on an active object it is the scene's active terrain (the
// one enabled last; when it goes, the one enabled before it that is still there). Scripts see the
// active terrain and its data through a listener the script host installs.
#pragma once

#include <vector>

#include "baseclasses/Behaviour.h"
#include "baseclasses/PPtr.h"
#include "terrain/TerrainData.h"

class Terrain : public Behaviour {
  DECLARE_OBJECT_CLASS(Terrain, Behaviour, 218)
 public:
  Terrain(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
  ~Terrain() override;

  TerrainData* GetTerrainData() const { return m_TerrainData; }
  void SetTerrainData(TerrainData* terrain);

  // The active terrain, or null when no terrain is enabled on an active object.
  static Terrain* GetActiveTerrain();

  // Told whenever a terrain becomes enabled (entered true), its data changes while it is, or it
  // stops being enabled or goes (entered false: the listener must not keep or wrap it, it may
  // be in its destructor). Null removes the listener.
  using Listener = void (*)(Terrain& changed, bool entered);
  static void SetListener(Listener listener);

  void AddToManager() override;
  void RemoveFromManager() override;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    TRANSFER(m_TerrainData);
  }

 private:
  void Leave();

  PPtr<TerrainData> m_TerrainData;
};
