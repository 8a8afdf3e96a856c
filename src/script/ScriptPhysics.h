// The managed forms of the physics world's reports: hit records written into managed
// RaycastHit values (the collider as its wrapper, stored with the collector's write barrier,
// since the collector moves objects), the Collision of the collision messages and the
// ControllerColliderHit of the controller's message.
#pragma once

#include <vector>

#include "script/MonoTypes.h"

struct RaycastHit;

// Writes hit into the managed RaycastHit at managedHit, its collider field set to collider.
void WriteManagedRaycastHit(void* managedHit, const RaycastHit& hit, MonoObject* collider);
// Only the collider field, set to null: a miss leaves no stale collider behind.
void ClearManagedRaycastHitCollider(void* managedHit);
// A new managed RaycastHit[] of the hits, each collider replaced by its wrapper; never null
// while the runtime runs.
MonoArray* NewManagedRaycastHitArray(const std::vector<RaycastHit>& hits);

// The managed Collision of a collision record, as its receiver sees it.
MonoObject* NewManagedCollision(void* collisionRecord);

// Installs the collision and controller-hit conversions into the message delivery.
void InstallScriptPhysicsHooks();
