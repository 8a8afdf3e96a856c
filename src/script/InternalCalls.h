// Declarations of every internal-call callback, generated from InternalCallTable.h, and the
// registration of all of them with the script runtime.
#pragma once

#include <cstddef>

#include "geometry/AABB.h"
#include "input/TouchTracker.h"
#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"
#include "math/Vector2f.h"
#include "math/Vector3f.h"
#include "script/MonoTypes.h"

// Keys of animation curves cross by value; only the binding that returns one needs the type.
template <class T>
struct KeyframeTpl;
typedef KeyframeTpl<float> Keyframe;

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
