/*
 * Repairs loaded player settings and translates them into the forms callers ask for: orientation
 * flags to a bit mask and back, the stored orientation number to a screen orientation, and the
 * colour space to one the device supports. The getters compute from the fields on each call and
 * cache nothing, so a changed field shows at once.
 */
#include "settings/PlayerSettings.h"

#include <algorithm>

#include "core/Logging.h"
#include "settings/SettingsHost.h"

IMPLEMENT_OBJECT_CLASS(PlayerSettings, false)

PlayerSettings::PlayerSettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode) {}

void PlayerSettings::CheckConsistency() {
  Super::CheckConsistency();
  // A stored 5 becomes 2 and a stored -1 becomes 0.
  m_RenderingPath = std::clamp(m_RenderingPath, 0, 2);
  m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

// Managers made by CreateDefaultManager awake with kAwakeInactive and skip the repair.
void PlayerSettings::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // Loaded values are repaired before anyone reads them.
  if (mode == kAwakeFromLoad || mode == kAwakeFromLoadThreaded) CheckConsistency();
}

bool PlayerSettings::GetAutorotationAllowed(int orientation) const {
  switch (orientation) {
    case 0:
      return m_AllowedAutorotateToPortrait;
    case 1:
      return m_AllowedAutorotateToPortraitUpsideDown;
    case 2:
      return m_AllowedAutorotateToLandscapeRight;
    case 3:
      return m_AllowedAutorotateToLandscapeLeft;
    default:
      LogError("orientation out of range", GetInstanceID());
      return false;
  }
}

// Inverse of SetAllowedOrientationBits: passing the result back restores the same four flags.
int PlayerSettings::GetAllowedOrientationBits() const {
  int bits = 0;
  if (m_AllowedAutorotateToPortrait) bits |= kAutorotateToPortraitBit;
  if (m_AllowedAutorotateToPortraitUpsideDown) bits |= kAutorotateToPortraitUpsideDownBit;
  if (m_AllowedAutorotateToLandscapeRight) bits |= kAutorotateToLandscapeRightBit;
  if (m_AllowedAutorotateToLandscapeLeft) bits |= kAutorotateToLandscapeLeftBit;
  return bits;
}

int PlayerSettings::GetRequestedScreenOrientation() const {
  // The explicit mapping keeps the stored numbers independent of the constants' values; a number
  // outside 0 to 4 yields the unknown orientation without a log entry.
  switch (m_DefaultScreenOrientation) {
    case 0:
      return kPortrait;
    case 1:
      return kPortraitUpsideDown;
    case 2:
      return kLandscapeRight;
    case 3:
      return kLandscapeLeft;
    case 4:
      return kAutoRotation;
    default:
      return kScreenOrientationUnknown;
  }
}

int PlayerSettings::GetDesiredColorSpace() const {
  // The fallback to 0 leaves m_ActiveColorSpace as stored, so the setting itself survives on a
  // device without support.
  return GetGraphicsDeviceSupportsColorSpace() ? m_ActiveColorSpace : 0;
}

void PlayerSettings::SetRunInBackground(bool run) {
  if (run == m_RunInBackground) return;
  m_RunInBackground = run;
  // The field is already updated when the host is called, so code run by the resume sees the new
  // value. Turning the setting off does not touch the host.
  if (run && GetSettingsHost() != nullptr) GetSettingsHost()->ResumePlayerIfPaused();
}

PlayerSettings* GetPlayerSettingsPtr() {
  return static_cast<PlayerSettings*>(GetManagerFromContext(kPlayerSettingsSlot));
}
PlayerSettings& GetPlayerSettings() { return *GetPlayerSettingsPtr(); }

// Replaces all four flags: a missing bit turns its orientation off, 0 turns off all of them, and
// other bits are ignored.
void PlayerSettings::SetAllowedOrientationBits(int bits) {
  m_AllowedAutorotateToPortrait = (bits & kAutorotateToPortraitBit) != 0;
  m_AllowedAutorotateToPortraitUpsideDown = (bits & kAutorotateToPortraitUpsideDownBit) != 0;
  m_AllowedAutorotateToLandscapeLeft = (bits & kAutorotateToLandscapeLeftBit) != 0;
  m_AllowedAutorotateToLandscapeRight = (bits & kAutorotateToLandscapeRightBit) != 0;
}
