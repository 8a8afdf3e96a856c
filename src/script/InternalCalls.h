// Declarations of every internal-call callback and the registration of all of them with the
// script runtime.
//
// The calls are listed in src/script/calls/, one fragment per managed class ("<Class>.inc"):
// the managed name the runtime binds, the native callback, its result type and its parameter
// list, as INTERNAL_CALL lines. The build joins the fragments into script/InternalCallTable.h;
// here it becomes the callbacks' declarations (so a callback defined with another signature
// does not link) and in RegisterAllInternalCalls the registration table.
//
// Value types cross by pointer (INTERNAL_CALL_, INTERNAL_get_, INTERNAL_set_); struct results
// are returned by value (the C ABI of the host); bool results are MonoBoolean 0 or 1. A callback
// raises managed exceptions (Raise... in ScriptingUtilities.h) only before it creates objects
// with destructors or takes locks: the raise unwinds native frames without running destructors.
#pragma once

#include <cstddef>

#include "geometry/AABB.h"
#include "input/TouchTracker.h"
#include "math/ColorRGBA.h"
#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"
#include "math/Rectf.h"
#include "math/Vector2f.h"
#include "math/Vector3f.h"
#include "script/MonoTypes.h"

// Keys of animation curves cross by value; only the binding that returns one needs the type.
template <class T>
struct KeyframeTpl;
typedef KeyframeTpl<float> Keyframe;
// Rays from a camera cross by value too (origin, then direction).
struct CameraRay;

#define INTERNAL_CALL(name, symbol, result, parameters) result symbol parameters;
#include "script/InternalCallTable.h"
#undef INTERNAL_CALL

struct InternalCallEntry {
  const char* name;  // "KorvaEngine.Class::Method"
  const void* callback;
};

// The registration table, in table order.
const InternalCallEntry* GetInternalCalls(size_t* count);

// Registers every internal call with the runtime, once, after the root domain exists and before
// any script assembly is loaded. Nothing is unregistered at shutdown.
void RegisterAllInternalCalls();
