// The embedded interface (stand-in): one server page shown inside a view of the game. For now
// its creation, its closing handshake with the session and the overlay page services; the page
// itself comes with the controller.
#pragma once

#include <memory>
#include <string>

#include "playerservices/ui/ZQOverlayPageServices.h"

class ZQGenericTableViewController;

class ZQEmbeddedViewControllerDelegate {
 public:
  virtual ~ZQEmbeddedViewControllerDelegate() = default;
  virtual void onEmbeddedViewControllerDeactivated() = 0;
  virtual void onEmbeddedViewControllerFailedToLoadPage() = 0;
};

class ZQEmbeddedViewController : public ZQOverlayPageServices {
 public:
  ZQEmbeddedViewController() : ZQOverlayPageServices("ZQEmbeddedViewController") {}
  // initWithDelegate:andFrame:parentView:withLaunchUrl: (delegate and parent not retained).
  static std::shared_ptr<ZQEmbeddedViewController> initWithDelegate(
      ZQEmbeddedViewControllerDelegate* delegate, const viewkit::Rect& frame,
      viewkit::View* parentView, const std::string& launchUrl);
  // The page goes and the delegate is told (on the next turn).
  void doDeactivation();
  const std::string& launchUrl() const { return m_LaunchUrl; }
  // The page on display (the controller puts it there).
  void setPrimaryViewController(std::shared_ptr<ZQGenericTableViewController> page) {
    _primaryViewController = std::move(page);
  }
  ZQGenericTableViewController* pageOnDisplay() const override {
    return _primaryViewController.get();
  }

 private:
  std::shared_ptr<ZQGenericTableViewController> _primaryViewController;
  ZQEmbeddedViewControllerDelegate* _delegate = nullptr;
  std::string m_LaunchUrl;
};
