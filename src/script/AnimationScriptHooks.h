// The script side of animation: event functions called on the animated object's scripts, and
// the managed mirrors of animation states.
#pragma once

#include "script/MonoTypes.h"

class AnimationState;

// Installs the event caller and the state mirrors; called when the script classes register.
void InstallAnimationScriptHooks();
// The managed KorvaEngine.AnimationState of a state (made on first request), or null.
MonoObject* GetAnimationStateMirror(AnimationState& state);
// Animated script members: finding the script component of a curve, resolving its field chain
// and writing through the GC handle (installed by InstallAnimationScriptHooks).
void InstallAnimationScriptMemberHooks();
// Drops the resolved members of classes that an assembly reload replaced.
void ForgetAnimationScriptMembers();
