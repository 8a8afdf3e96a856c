/*
 * Builds the dimmed layer and its spinner, and takes both away when the controller is destroyed.
 * loadView sizes the layer with ZQApplicationFrame and fills it through ZQMakeLayerSpinner; the
 * destructor hands the same spinner to ZQReleaseLayerView.
 */
#include "playerservices/ui/ZQBlockUIViewController.h"

#include "platform/linux/DeviceModel.h"
#include "platform/linux/ViewModels.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ui/ZQOriginActivityIndicatorView.h"
#include "playerservices/ui/ZQTheming.h"
#include "viewkit/ImageView.h"

viewkit::Rect ZQApplicationFrame() {
  const DeviceProfile& profile = GetDevice().profile;
  const StatusBarModel& bar = GetStatusBar();
  const float top = bar.hidden ? 0.0f : bar.thickness;
  // A 320 × 480 screen with a 20 point bar gives y 20 and height 460.
  return viewkit::Rect(0, top, profile.screenWidthPoints, profile.screenHeightPoints - top);
}

std::shared_ptr<viewkit::View> ZQMakeLayerSpinner(viewkit::View& layer, int platformStyle) {
  const viewkit::Rect frame(0, 0, 40, 40);
  std::shared_ptr<viewkit::View> spinner;
  if (ZQTheming::sharedInstance().backgroundImageInTheme()) {
    auto themed = viewkit::MakeView<ZQOriginActivityIndicatorView>(frame);
    // Started while the concrete type is known; the shared View pointer returned has no such call.
    themed->startAnimating();
    spinner = themed;
  } else {
    auto plain = viewkit::MakeView<viewkit::ActivityIndicatorView>(frame, platformStyle);
    plain->startAnimating();
    spinner = plain;
  }
  spinner->setFrame(frame);
  const viewkit::Rect bounds = layer.bounds();
  // Uses the layer's bounds, so the layer needs its size before this call: 320 × 460 puts the
  // centre at (160, 230).
  spinner->setCenter(
      {bounds.origin.x + bounds.size.width * 0.5f, bounds.origin.y + bounds.size.height * 0.5f});
  layer.addSubview(spinner);
  return spinner;
}

void ZQReleaseLayerView(viewkit::ViewController& controller, viewkit::View* spinner) {
  if (spinner != nullptr) {
    // The spinner's kind was lost when it was stored as a plain View, so both kinds are tried; at
    // most one cast succeeds.
    if (auto* plain = dynamic_cast<viewkit::ActivityIndicatorView*>(spinner))
      plain->stopAnimating();
    if (auto* themed = dynamic_cast<ZQOriginActivityIndicatorView*>(spinner))
      themed->stopAnimating();
    spinner->removeFromSuperview();
  }
  // Asking for the view of an unloaded controller would build the layer just to remove it.
  if (!controller.isViewLoaded()) return;
  // The layer leaves the window with its controller, so nothing dimmed stays behind to swallow
  // touches (the older systems' rule, kept on every system here: the toolkit's window holds
  // its subviews, it does not let go of them by itself).
  controller.view()->removeFromSuperview();
}

ZQBlockUIViewController::~ZQBlockUIViewController() {
  ZQReleaseLayerView(*this, _activityIndicator.get());
}

void ZQBlockUIViewController::loadView() {
  auto layer = viewkit::MakeView<viewkit::View>(ZQApplicationFrame());
  layer->autoresizingMask =
      viewkit::kAutoresizingFlexibleWidth | viewkit::kAutoresizingFlexibleHeight;
  layer->backgroundColor = viewkit::Color{0, 0, 0, 1};
  layer->opaque = false;
  layer->alpha = 0.7f;
  // The layer has to take part in touch handling itself to keep touches from what lies below.
  layer->userInteractionEnabled = true;
  setView(layer);
  _activityIndicator = ZQMakeLayerSpinner(*layer, viewkit::kActivityIndicatorWhiteLarge);
}
