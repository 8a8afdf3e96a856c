// The five primitive shapes: a game object with a Transform, a MeshFilter holding a built-in
// mesh, a collider and a MeshRenderer with the built-in default material.
#pragma once

#include "baseclasses/GameObject.h"

enum PrimitiveType {
  kPrimitiveSphere = 0,
  kPrimitiveCapsule = 1,
  kPrimitiveCylinder = 2,  // with a capsule collider
  kPrimitiveCube = 3,
  kPrimitivePlane = 4,
};

// What a primitive needs of the built-in resources, the mesh filter and the renderer, installed
// by the areas that own them. Without them the mesh filter gets mesh id 0 and the renderer's
// material slot stays as it is.
struct PrimitiveServices {
  // The built-in resource of the class with that name, or null.
  Object* (*getBuiltinResource)(int classID, const char* name) = nullptr;
  // Sets the mesh filter's shared mesh by instance id (0: none).
  void (*setSharedMesh)(Korva::Component& meshFilter, SInt32 meshInstanceID) = nullptr;
  // Stores the material reference at that slot of the renderer's materials.
  void (*setMaterial)(Korva::Component& renderer, SInt32 materialInstanceID, int index) = nullptr;
};
void SetPrimitiveServices(const PrimitiveServices& services);

// The game object of a primitive shape, or null (creating nothing) for a type outside 0-4.
Korva::GameObject* CreatePrimitive(int type);
