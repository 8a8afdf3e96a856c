// Gizmo and debug lines that scripts draw: the player shows none, but a host may watch them (the
// test host records them so that tests can see what a script drew, and in which colour).
#pragma once

#include "math/ColorRGBA.h"
#include "math/Vector3f.h"

// Called for every gizmo line with the gizmo colour current at the call; none by default.
using GizmoLineObserver = void (*)(const Vector3f& from, const Vector3f& to,
                                   const ColorRGBAf& color);

void SetGizmoLineObserver(GizmoLineObserver observer);

// Called for every Debug.DrawLine (and DrawRay) with its colour, duration and depth test; none by
// default.
using DebugLineObserver = void (*)(const Vector3f& from, const Vector3f& to,
                                   const ColorRGBAf& color, float duration, bool depthTest);

void SetDebugLineObserver(DebugLineObserver observer);
