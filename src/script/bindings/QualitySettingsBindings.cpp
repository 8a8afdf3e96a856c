// Internal calls of KorvaEngine.QualitySettings over the quality and player settings.
#include "script/InternalCalls.h"
#include "settings/PlayerSettings.h"
#include "settings/QualitySettings.h"

// The current level's entry of the level table; 0 without settings.
int QualitySettings_Get_Custom_PropPixelLightCount() {
  QualitySettings* settings = GetQualitySettingsPtr();
  return settings != nullptr ? settings->GetCurrent().pixelLightCount : 0;
}

void QualitySettings_Set_Custom_PropPixelLightCount(int count) {
  if (QualitySettings* settings = GetQualitySettingsPtr()) settings->SetPixelLightCount(count);
}

int QualitySettings_Get_Custom_PropActiveColorSpace() {
  PlayerSettings* settings = GetPlayerSettingsPtr();
  return settings != nullptr ? settings->GetDesiredColorSpace() : 0;
}
