// The SDK's modal dialog: one skinned element of a UI description (a confirmation, a message, the
// no-connection notice) over another view, popped in with a short scale animation over a dimmed
// backdrop, which reports the pressed button to its delegate once it has animated away.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "playerservices/ui/ZQSkinnedView.h"
#include "viewkit/ViewController.h"

class ZQModalViewController;
class ZQUIDescription;

class ZQModalViewDelegate {
 public:
  virtual ~ZQModalViewDelegate() = default;
  virtual void modalViewControllerButtonPressedWithId(ZQModalViewController& controller,
                                                      const std::string& buttonId) = 0;
};

class ZQModalViewController : public viewkit::ViewController, public ZQSkinnedViewDelegate {
 public:
  // initWithUIDescription:parentView:workarounds:fullScreen:inPopover:. Nothing for a
  // description without data; otherwise the dialog's view is in the parent view already. The
  // parent view is not retained.
  static std::shared_ptr<ZQModalViewController> initWithUIDescription(
      std::shared_ptr<ZQUIDescription> description, viewkit::View* parentView, bool workarounds,
      bool fullScreen, bool inPopover);
  ~ZQModalViewController() override;

  void loadView() override;
  bool shouldAutorotateToInterfaceOrientation(int) override { return false; }
  void skinnedViewButtonPressedWithId(ZQSkinnedView& view, const std::string& itemId,
                                      const std::string& itemType,
                                      const std::optional<std::string>& themeUrl) override;
  void animationDidStop(const std::string& animationId, bool finished);
  // The full-screen rectangles by device and orientation, or the 280 × 280 dialog box.
  viewkit::Rect rectForDeviceOrientation(int orientation, bool fullScreen, bool workarounds) const;
  void willRotate();
  void didRotate();
  void resizeViewInsidePopoverPostRotation();

  const std::shared_ptr<ZQUIDescription>& currentUIDescription() const {
    return _currentUIDescription;
  }
  ZQSkinnedView* skinnedView() const { return _skinnedView.get(); }
  const std::optional<std::string>& pendingButtonId() const { return _pendingButtonId; }
  ZQModalViewDelegate* delegate() const { return _delegate; }
  void setDelegate(ZQModalViewDelegate* delegate) { _delegate = delegate; }
  viewkit::View* parentView() const { return _parentView; }
  bool _isFullScreen = false;
  bool _isInPopover = false;
  bool _useWorkarounds = false;
  bool _isAttachedToMainWindow = false;

 private:
  ZQModalViewController() = default;
  void Animate(const char* name, float scale, float alpha, float backdrop);

  std::shared_ptr<ZQUIDescription> _currentUIDescription;
  std::shared_ptr<ZQSkinnedView> _skinnedView;
  std::optional<std::string> _pendingButtonId;
  ZQModalViewDelegate* _delegate = nullptr;  // not retained
  viewkit::View* _parentView = nullptr;      // not retained
  uint64_t m_ResizeTimer = 0;
};
