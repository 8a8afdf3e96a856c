// PlayerSettings (class 129, manager slot 0): the build-time options of the player: names,
// default screen size and orientation, allowed autorotation, display buffer options, rendering
// path and colour space, loading indicator, background behaviour, and options of other target
// platforms that are read and kept but used by nothing here.
#pragma once

#include <string>

#include "baseclasses/GameManager.h"
#include "math/ColorRGBA.h"
#include "math/Rectf.h"

// Which screen aspect ratios a build supports (stored, unused by this player).
struct AspectRatios {
  bool m_Others = true;
  bool m_4x3 = true;
  bool m_5x4 = true;
  bool m_16x10 = true;
  bool m_16x9 = true;

  static const char* GetTypeString() { return "AspectRatios"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_4x3, "4:3");
    transfer.Transfer(m_5x4, "5:4");
    transfer.Transfer(m_16x10, "16:10");
    transfer.Transfer(m_16x9, "16:9");
    transfer.Transfer(m_Others, "Others");
    transfer.Align();
  }
};

// Screen orientations of the screen manager, and its allowed-orientation bits.
enum ScreenOrientation {
  kScreenOrientationUnknown = 0,
  kPortrait = 1,
  kPortraitUpsideDown = 2,
  kLandscapeLeft = 3,
  kLandscapeRight = 4,
  kAutoRotation = 5,
};
enum {
  kAutorotateToPortraitBit = 1,
  kAutorotateToPortraitUpsideDownBit = 2,
  kAutorotateToLandscapeLeftBit = 4,
  kAutorotateToLandscapeRightBit = 8,
};

class PlayerSettings : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager, 129)
 public:
  PlayerSettings(MemoryLabel label, ObjectCreationMode mode);

  // Rendering path to 0..2, colour space to 0..1.
  void CheckConsistency() override;
  // Read from a file: the consistency check.
  void AwakeFromLoad(int mode) override;

  // Orientation 0..3: portrait, portrait upside down, landscape right, landscape left. Any
  // other value logs "orientation out of range" and answers false.
  bool GetAutorotationAllowed(int orientation) const;
  // The four autorotation flags as the screen manager's allowed-orientation bits.
  int GetAllowedOrientationBits() const;
  // The screen orientation start-up requests for defaultScreenOrientation (0 -> 1, 1 -> 2,
  // 2 -> 4, 3 -> 3, 4 -> 5, others 0).
  int GetRequestedScreenOrientation() const;
  // The active colour space when the graphics device supports choosing it, else 0 (gamma).
  int GetDesiredColorSpace() const;
  // Stores a change; turning it on resumes a paused player.
  void SetRunInBackground(bool run);
  bool GetRunInBackground() const { return m_RunInBackground; }

  int GetDefaultScreenOrientation() const { return m_DefaultScreenOrientation; }
  int GetTargetResolution() const { return m_TargetResolution; }
  int GetAccelerometerFrequency() const { return m_AccelerometerFrequency; }
  const std::string& GetCompanyName() const { return m_CompanyName; }
  const std::string& GetProductName() const { return m_ProductName; }
  int GetDefaultScreenWidth() const { return m_DefaultScreenWidth; }
  int GetDefaultScreenHeight() const { return m_DefaultScreenHeight; }
  int GetDefaultScreenWidthWeb() const { return m_DefaultScreenWidthWeb; }
  int GetDefaultScreenHeightWeb() const { return m_DefaultScreenHeightWeb; }
  int GetRenderingPath() const { return m_RenderingPath; }
  int GetActiveColorSpace() const { return m_ActiveColorSpace; }
  int GetIOSShowActivityIndicatorOnLoading() const { return m_IOSShowActivityIndicatorOnLoading; }
  bool GetUseOSAutorotation() const { return m_UseOSAutorotation; }
  bool GetUse32BitDisplayBuffer() const { return m_Use32BitDisplayBuffer; }
  void SetUse32BitDisplayBuffer(bool use32) { m_Use32BitDisplayBuffer = use32; }
  // The four allowed-autorotation flags from a mask of kAutorotateTo*Bit values.
  void SetAllowedOrientationBits(int bits);
  bool GetUse24BitDepthBuffer() const { return m_Use24BitDepthBuffer; }
  bool GetDefaultIsFullScreen() const { return m_DefaultIsFullScreen; }
  bool GetCaptureSingleScreen() const { return m_CaptureSingleScreen; }
  bool GetOverrideIPodMusic() const { return m_OverrideIPodMusic; }
  bool GetUsePlayerLog() const { return m_UsePlayerLog; }
  const std::string& GetAbsoluteURL() const { return m_AbsoluteURL; }
  void SetAbsoluteURL(const std::string& url) { m_AbsoluteURL = url; }
  const std::string& GetSrcValue() const { return m_SrcValue; }
  void SetSrcValue(const std::string& value) { m_SrcValue = value; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  bool m_AndroidProfiler = false;
  int m_DefaultScreenOrientation = 0;
  int m_TargetDevice = 2;
  int m_TargetPlatform = 1;
  int m_TargetResolution = 0;
  int m_AccelerometerFrequency = 60;
  std::string m_CompanyName;
  std::string m_ProductName;
  std::string m_UnusedText;  // stored, read by nothing
  int m_DefaultScreenWidth = 1024;
  int m_DefaultScreenHeight = 768;
  int m_DefaultScreenWidthWeb = 960;
  int m_DefaultScreenHeightWeb = 600;
  int m_RenderingPath = 1;
  int m_ActiveColorSpace = 0;
  bool m_MTRendering = true;
  int m_IOSShowActivityIndicatorOnLoading = -1;
  int m_AndroidShowActivityIndicatorOnLoading = -1;
  int m_DisplayResolutionDialog = 1;
  bool m_AllowedAutorotateToPortrait = true;
  bool m_AllowedAutorotateToPortraitUpsideDown = true;
  bool m_AllowedAutorotateToLandscapeRight = true;
  bool m_AllowedAutorotateToLandscapeLeft = true;
  bool m_UseOSAutorotation = true;
  bool m_Use32BitDisplayBuffer = false;
  bool m_Use24BitDepthBuffer = false;
  bool m_DefaultIsFullScreen = false;
  bool m_RunInBackground = false;
  bool m_CaptureSingleScreen = false;
  bool m_OverrideIPodMusic = false;
  bool m_UsePlayerLog = true;
  bool m_UnusedFlag = false;  // stored, read by nothing
  bool m_XboxSkinOnGPU = true;
  bool m_XboxEnableAvatar = false;
  bool m_XboxEnableKinect = false;
  bool m_XboxEnableKinectAutoTracking = false;
  bool m_XboxEnableSpeech = false;
  int m_WiiHio2Usage = -1;
  int m_WiiLoadingScreenRectPlacement = 0;
  ColorRGBAf m_WiiLoadingScreenBackground = ColorRGBAf(1, 1, 1, 1);
  int m_WiiLoadingScreenPeriod = 1000;
  std::string m_WiiLoadingScreenFileName;
  Rectf m_WiiLoadingScreenRect = Rectf(0, 0, 0, 0);
  AspectRatios m_SupportedAspectRatios;
  // Not stored.
  std::string m_AbsoluteURL;
  std::string m_SrcValue;
};

template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.SetVersion(2);
  transfer.Transfer(m_AndroidProfiler, "AndroidProfiler");
  transfer.Align();
  transfer.Transfer(m_DefaultScreenOrientation, "defaultScreenOrientation");
  transfer.Transfer(m_TargetDevice, "targetDevice");
  transfer.Transfer(m_TargetPlatform, "targetPlatform");
  transfer.Transfer(m_TargetResolution, "targetResolution");
  transfer.Transfer(m_AccelerometerFrequency, "accelerometerFrequency");
  transfer.Align();
  transfer.Transfer(m_CompanyName, "companyName");
  transfer.Transfer(m_ProductName, "productName");
  transfer.Transfer(m_UnusedText, "m_UnusedText");
  transfer.Transfer(m_DefaultScreenWidth, "defaultScreenWidth");
  transfer.Transfer(m_DefaultScreenHeight, "defaultScreenHeight");
  transfer.Transfer(m_DefaultScreenWidthWeb, "defaultScreenWidthWeb");
  transfer.Transfer(m_DefaultScreenHeightWeb, "defaultScreenHeightWeb");
  transfer.Transfer(m_RenderingPath, "m_RenderingPath");
  transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
  transfer.Transfer(m_MTRendering, "m_MTRendering");
  transfer.Align();
  transfer.Transfer(m_IOSShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
  transfer.Transfer(m_AndroidShowActivityIndicatorOnLoading,
                    "androidShowActivityIndicatorOnLoading");
  transfer.Transfer(m_DisplayResolutionDialog, "displayResolutionDialog");
  transfer.Transfer(m_AllowedAutorotateToPortrait, "allowedAutorotateToPortrait");
  transfer.Transfer(m_AllowedAutorotateToPortraitUpsideDown,
                    "allowedAutorotateToPortraitUpsideDown");
  transfer.Transfer(m_AllowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
  transfer.Transfer(m_AllowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
  transfer.Transfer(m_UseOSAutorotation, "useOSAutorotation");
  transfer.Transfer(m_Use32BitDisplayBuffer, "use32BitDisplayBuffer");
  transfer.Transfer(m_Use24BitDepthBuffer, "use24BitDepthBuffer");
  transfer.Align();
  transfer.Transfer(m_DefaultIsFullScreen, "defaultIsFullScreen");
  transfer.Transfer(m_RunInBackground, "runInBackground");
  transfer.Transfer(m_CaptureSingleScreen, "captureSingleScreen");
  transfer.Transfer(m_OverrideIPodMusic, "Override IPod Music");
  transfer.Transfer(m_UsePlayerLog, "usePlayerLog");
  transfer.Transfer(m_UnusedFlag, "m_UnusedFlag");
  transfer.Transfer(m_XboxSkinOnGPU, "xboxSkinOnGPU");
  transfer.Transfer(m_XboxEnableAvatar, "xboxEnableAvatar");
  transfer.Transfer(m_XboxEnableKinect, "xboxEnableKinect");
  transfer.Transfer(m_XboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
  transfer.Transfer(m_XboxEnableSpeech, "xboxEnableSpeech");
  transfer.Align();
  transfer.Transfer(m_WiiHio2Usage, "wiiHio2Usage");
  transfer.Transfer(m_WiiLoadingScreenRectPlacement, "wiiLoadingScreenRectPlacement");
  transfer.Transfer(m_WiiLoadingScreenBackground, "wiiLoadingScreenBackground");
  transfer.Transfer(m_WiiLoadingScreenPeriod, "wiiLoadingScreenPeriod");
  transfer.Transfer(m_WiiLoadingScreenFileName, "wiiLoadingScreenFileName");
  transfer.Transfer(m_WiiLoadingScreenRect, "wiiLoadingScreenRect");
  transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
}

// The instance in manager slot 0: the first accessor expects it, the second may answer null.
PlayerSettings& GetPlayerSettings();
PlayerSettings* GetPlayerSettingsPtr();
