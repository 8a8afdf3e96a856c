#include "animation/AnimationClasses.h"

#include "animation/AnimationClip.h"
#include "serialize/TransferFunctions.h"
#include "serialize/TransferNameConversions.h"

namespace {

void RegisterAnimationClip() {
  if (Object::GetClassInfo(AnimationClip::kClassID) != nullptr) return;
  AnimationClip::RegisterClass();
  RegisterObjectTransferFunctions<AnimationClip>();
}

// Clips written before the flag was renamed store it as "m_UseCompression".
void InitializeAnimationClip() {
  RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
}

void CleanupAnimationClip() {}

}  // namespace

void RegisterAnimationClasses() {
  Object::ReplaceClassCallbacks(AnimationClip::kClassID, &RegisterAnimationClip,
                                &InitializeAnimationClip, &CleanupAnimationClip);
}
