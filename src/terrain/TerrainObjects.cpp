/*
 * Resolves references with a class check, manages textures that may not have an instance id yet,
 * and converts floats to integers within range. A texture starts unregistered, can be registered
 * later, and is destroyed according to which state it is in.
 */
#include "terrain/TerrainObjects.h"

#include <cmath>
#include <limits>

#include "baseclasses/Object.h"
#include "textures/Texture2D.h"

Object* ResolveTerrainReference(SInt32 instanceID, int classID) {
  if (instanceID == 0) return nullptr;
  Object* object = ResolveInstanceIDThreadSafe(instanceID);
  // This class check is what makes the static_cast in ResolveTexture2D valid.
  if (object == nullptr || !Object::IsDerivedFromClassID(*object, classID)) return nullptr;
  return object;
}

Texture2D* ResolveTexture2D(SInt32 instanceID) {
  return static_cast<Texture2D*>(ResolveTerrainReference(instanceID, Texture2D::kClassID));
}

Texture2D* NewUnregisteredTexture2D() {
  Texture2D* texture =
      static_cast<Texture2D*>(Texture2D::Produce(kMemTexture, kCreateObjectDeferredRegistration));
  if (texture != nullptr) texture->Reset();
  return texture;
}

void RegisterTerrainTexture(Texture2D& texture) {
  // An id that is already assigned is kept.
  if (texture.GetInstanceID() == 0) Object::AllocateAndAssignInstanceID(&texture);
  texture.SetHideFlags(kTerrainHideFlags);
}

void DestroyTerrainTexture(Texture2D* texture) {
  if (texture == nullptr) return;
  // A non-zero id means the object is registered and needs full destruction; an unregistered one
  // is just freed.
  if (texture->GetInstanceID() != 0)
    DestroyObjectNow(texture);
  else
    FreeObject(texture);
}

int32_t SaturatingFloatToInt(double value) {
  if (std::isnan(value)) return 0;
  // Double holds both int limits exactly, so the comparisons are precise: 3e9 gives 2147483647,
  // while -1.7 passes through and truncates to -1.
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}
