/*
 * Creates the embedded controller and takes it down again. Deactivation cleans up the page
 * services at once, but the delegate hears of it through a call queued on the main thread.
 */
#include "playerservices/ui/ZQEmbeddedViewController.h"

#include "playerservices/SdkRuntime.h"

std::shared_ptr<ZQEmbeddedViewController> ZQEmbeddedViewController::initWithDelegate(
    ZQEmbeddedViewControllerDelegate* delegate, const viewkit::Rect& frame,
    viewkit::View* /*parentView*/, const std::string& launchUrl) {
  auto controller = std::make_shared<ZQEmbeddedViewController>();
  controller->_delegate = delegate;
  controller->m_LaunchUrl = launchUrl;
  controller->Record("initWithDelegate " + frame.ToString() + " " + launchUrl);
  return controller;
}

void ZQEmbeddedViewController::doDeactivation() {
  Record("doDeactivation");
  cleanUpPageServices();
  // The weak pointer keeps the queued call from prolonging the controller's life: if it is gone by
  // then, the delegate is not told.
  std::weak_ptr<ZQEmbeddedViewController> weak =
      std::static_pointer_cast<ZQEmbeddedViewController>(shared_from_this());
  ZQPerformOnMainThread([weak] {
    auto self = weak.lock();
    if (self != nullptr && self->_delegate != nullptr)
      self->_delegate->onEmbeddedViewControllerDeactivated();
  });
}
