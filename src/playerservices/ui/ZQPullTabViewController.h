// The pull tab's navigation controller: the overlay that comes in from a screen edge over the
// running game with a strip of tabs, a banner row or a full page. Built so far: its creation
// with the theme data the session hands it, its closing handshake with the session, and the
// banner entries of a newsfeed page whose heights override the lite-banner rows; its overlay
// states, geometry and content are still the stand-in's recorded calls.
#pragma once

#include <optional>
#include <string>

#include "platform/linux/PlatformValue.h"
#include "playerservices/ui/ZQNavControllerStandIn.h"
#include "playerservices/ui/ZQTheming.h"

class ZQUIDescription;

class ZQPullTabViewControllerDelegate {
 public:
  virtual ~ZQPullTabViewControllerDelegate() = default;
  // Once, after the overlay has torn itself down.
  virtual void onPullTabViewControllerDeactivated() = 0;
};

class ZQPullTabViewController : public ZQNavControllerStandIn {
 public:
  ZQPullTabViewController() : ZQNavControllerStandIn("ZQPullTabViewController") {}
  // initWithDelegate:andLandscapeView:andPortraitView:parentView:fromScreenEdge:withState:
  // withLaunchUrl:withFrameData:andConfigData:. The delegate and the parent view are not
  // retained; the launch URL is not used.
  static std::shared_ptr<ZQPullTabViewController> initWithDelegate(
      ZQPullTabViewControllerDelegate* delegate, const std::string& landscapeSkinId,
      const std::string& portraitSkinId, viewkit::View* parentView, int edge, int state,
      const std::optional<std::string>& launchUrl, ZQSkin frameData, ZQSkin configData);

  // Closing: the overlay goes (on the next turn while its animations are not built) and then
  // tells the delegate.
  void deactivateWithAnimation(bool animated);
  void doDeactivation();
  void resetLantrelPullTabState();

  // The banner entries of a newsfeed page: {"elementIndex", "height" (half the row's),
  // "delay", "bannerType"} and "bannerId" for a lite banner; none for other pages.
  static std::optional<PlatformValue> bannerOverridesFromCurrentUiDescription(
      const ZQUIDescription& description);
  void set_bannerOverrides(std::optional<PlatformValue> overrides) {
    _bannerOverrides = std::move(overrides);
  }

  bool twoStageMode() const { return _twoStageMode; }
  void setTwoStageMode(bool on) { _twoStageMode = on; }
  const std::optional<std::string>& leaderboardId() const { return _leaderboardId; }
  void setLeaderboardId(std::optional<std::string> id) { _leaderboardId = std::move(id); }
  int fromEdge() const { return _fromEdge; }
  int initialState() const { return _initialState; }
  const std::string& portraitPullTabLaunchString() const { return _portraitPullTabLaunchString; }
  const std::string& landscapePullTabLaunchString() const { return _landscapePullTabLaunchString; }
  const ZQSkin& frameData() const { return _frameData; }
  const ZQSkin& configData() const { return m_ConfigData; }

  std::optional<PlatformValue> _bannerOverrides;
  int _state = 0;

 private:
  ZQPullTabViewControllerDelegate* _delegate = nullptr;  // not retained
  viewkit::View* _parentView = nullptr;                  // not retained
  int _initialState = 0;
  int _fromEdge = 0;
  bool _twoStageMode = false;
  bool m_Deactivating = false;
  std::optional<std::string> _leaderboardId;
  std::string _portraitPullTabLaunchString, _landscapePullTabLaunchString;
  ZQSkin _frameData, m_ConfigData;
};
