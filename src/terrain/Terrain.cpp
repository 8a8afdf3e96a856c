/*
 * Keeps the list of enabled terrains and reports changes to a single listener. Enabling appends to
 * the list, and both disabling and destruction go through Leave. The list is updated before the
 * listener runs, so GetActiveTerrain called from it already gives the new answer.
 */
#include "terrain/Terrain.h"

#include <algorithm>

IMPLEMENT_OBJECT_CLASS(Terrain, false)

namespace {

// The enabled terrains on active objects, oldest first; the last is the active one.
std::vector<Terrain*> g_EnabledTerrains;
Terrain::Listener g_Listener = nullptr;

void Tell(Terrain& terrain, bool entered) {
  if (g_Listener != nullptr) g_Listener(terrain, entered);
}

}  // namespace

Terrain::~Terrain() { Leave(); }

void Terrain::SetTerrainData(TerrainData* terrain) {
  m_TerrainData = terrain;
  if (IsAddedToManager()) Tell(*this, true);
}

Terrain* Terrain::GetActiveTerrain() {
  return g_EnabledTerrains.empty() ? nullptr : g_EnabledTerrains.back();
}

void Terrain::SetListener(Listener listener) { g_Listener = listener; }

void Terrain::AddToManager() {
  // Adding a terrain twice keeps its place in the list, but the listener is told again.
  if (std::find(g_EnabledTerrains.begin(), g_EnabledTerrains.end(), this) ==
      g_EnabledTerrains.end())
    g_EnabledTerrains.push_back(this);
  Tell(*this, true);
}

void Terrain::RemoveFromManager() { Leave(); }

// A terrain that is not listed returns early, so destruction after a normal disable sends no
// second notice.
void Terrain::Leave() {
  auto found = std::find(g_EnabledTerrains.begin(), g_EnabledTerrains.end(), this);
  if (found == g_EnabledTerrains.end()) return;
  g_EnabledTerrains.erase(found);
  Tell(*this, false);
}
