#include "animation/AnimationClasses.h"

#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationManager.h"
#include "animation/AnimationState.h"
#include "serialize/TransferFunctions.h"
#include "serialize/TransferNameConversions.h"

namespace {

void RegisterAnimationClip() {
  if (Object::GetClassInfo(AnimationClip::kClassID) != nullptr) return;
  AnimationClip::RegisterClass();
  RegisterObjectTransferFunctions<AnimationClip>();
}

// Clips written before the flag was renamed store it as "m_UseCompression".
// and the states that play a clip hear when it is reloaded or destroyed.
void InitializeAnimationClip() {
  RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
  AnimationClip::SetChangeHook(&AnimationState::OnClipChanged);
}

void CleanupAnimationClip() {}

}  // namespace

void RegisterAnimationClasses() {
  Object::ReplaceClassCallbacks(AnimationClip::kClassID, &RegisterAnimationClip,
                                &InitializeAnimationClip, &CleanupAnimationClip);
  Object::ReplaceClassCallbacks(Animation::kClassID, &RegisterClassWithTransfer<Animation>,
                                &Animation::InitializeClass, nullptr);
  Object::ReplaceClassCallbacks(AnimationManager::kClassID,
                                &RegisterClassWithTransfer<AnimationManager>, nullptr, nullptr);
}
