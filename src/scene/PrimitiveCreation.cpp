/*
 * Turns a shape type into a game object by taking its table row, creating the named components,
 * then assigning mesh and material. Resources and setters are reached through function pointers
 * held in g_Services, so SetPrimitiveServices must run before CreatePrimitive; objects created
 * earlier are not revisited.
 */
#include "scene/PrimitiveCreation.h"

#include "scene/GameObjectCreation.h"

using Korva::Component;
using Korva::GameObject;

namespace {

struct PrimitiveShape {
  const char* name;
  const char* collider;
  const char* mesh;
};

// Rows follow the PrimitiveType values, because CreatePrimitive uses the type as index: 2 picks
// Cylinder with a CapsuleCollider.
const PrimitiveShape kShapes[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx"},
    {"Capsule", "CapsuleCollider", "New-Capsule.fbx"},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx"},
    {"Cube", "BoxCollider", "Cube.fbx"},
    {"Plane", "MeshCollider", "New-Plane.fbx"},
};

const char* const kDefaultMaterial = "Default-Diffuse.mat";

PrimitiveServices g_Services;

// Gives 0 both without a lookup service and for a resource not found, so callers pass the result
// on unchecked.
SInt32 BuiltinResourceID(const char* className, const char* name) {
  if (g_Services.getBuiltinResource == nullptr) return 0;
  Object* resource = g_Services.getBuiltinResource(Object::StringToClassID(className), name);
  return resource != nullptr ? resource->GetInstanceID() : 0;
}

}  // namespace

void SetPrimitiveServices(const PrimitiveServices& services) { g_Services = services; }

GameObject* CreatePrimitive(int type) {
  // Keeps the index inside the five rows of kShapes, before anything is created.
  if (type < kPrimitiveSphere || type > kPrimitivePlane) return nullptr;
  const PrimitiveShape& shape = kShapes[type];
  GameObject& gameObject =
      CreateGameObject(shape.name, "MeshFilter", shape.collider, "MeshRenderer", nullptr);

  SInt32 mesh = BuiltinResourceID("Mesh", shape.mesh);
  Component* meshFilter = gameObject.QueryComponent(Object::StringToClassID("MeshFilter"));
  if (meshFilter != nullptr && g_Services.setSharedMesh != nullptr)
    g_Services.setSharedMesh(*meshFilter, mesh);

  // Reset again so that the collider fits the mesh now present.
  if (Component* collider = gameObject.QueryComponent(Object::StringToClassID("Collider")))
    ResetAndAwakeObject(*collider);

  // May be 0, which is still handed to setMaterial for slot 0.
  SInt32 material = BuiltinResourceID("Material", kDefaultMaterial);
  Component* renderer = gameObject.QueryComponent(Object::StringToClassID("Renderer"));
  if (renderer != nullptr && g_Services.setMaterial != nullptr)
    g_Services.setMaterial(*renderer, material, 0);
  return &gameObject;
}
