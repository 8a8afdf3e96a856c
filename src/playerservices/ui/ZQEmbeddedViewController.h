// The embedded interface (stand-in): one server page shown inside a view of the game. For now
// its creation and its closing handshake with the session; the page itself comes with the
// controller.
#pragma once

#include <memory>
#include <string>

#include "playerservices/ui/ZQNavControllerStandIn.h"

class ZQEmbeddedViewControllerDelegate {
 public:
  virtual ~ZQEmbeddedViewControllerDelegate() = default;
  virtual void onEmbeddedViewControllerDeactivated() = 0;
  virtual void onEmbeddedViewControllerFailedToLoadPage() = 0;
};

class ZQEmbeddedViewController : public ZQNavControllerStandIn {
 public:
  ZQEmbeddedViewController() : ZQNavControllerStandIn("ZQEmbeddedViewController") {}
  // initWithDelegate:andFrame:parentView:withLaunchUrl: (delegate and parent not retained).
  static std::shared_ptr<ZQEmbeddedViewController> initWithDelegate(
      ZQEmbeddedViewControllerDelegate* delegate, const viewkit::Rect& frame,
      viewkit::View* parentView, const std::string& launchUrl);
  // The page goes and the delegate is told (on the next turn).
  void doDeactivation();
  const std::string& launchUrl() const { return m_LaunchUrl; }

 private:
  ZQEmbeddedViewControllerDelegate* _delegate = nullptr;
  std::string m_LaunchUrl;
};
