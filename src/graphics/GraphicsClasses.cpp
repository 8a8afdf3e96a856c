/*
 * Installs Transform's class callbacks and passes the base area two adapters for counting and
 * fetching children; both cast the Component to Transform without a check, so they must be given a
 * real Transform.
 */
#include "graphics/GraphicsClasses.h"

#include "graphics/Transform.h"

namespace {

int TransformChildCount(Korva::Component& transform) {
  return static_cast<Transform&>(transform).GetChildrenCount();
}

Korva::Component* TransformChild(Korva::Component& transform, int index) {
  return static_cast<Transform&>(transform).begin()[index].Resolve();
}

}  // namespace

void RegisterGraphicsClasses() {
  Object::ReplaceClassCallbacks(Transform::kClassID, &Transform::RegisterClass, nullptr, nullptr);
  Korva::TransformHierarchyAccess access;
  access.childCount = &TransformChildCount;
  access.child = &TransformChild;
  Korva::SetTransformHierarchyAccess(access);
}
