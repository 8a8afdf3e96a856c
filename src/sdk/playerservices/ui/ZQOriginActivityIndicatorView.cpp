/*
 * Draws loading spinners. The themed indicator keeps turning by chaining: a short animation ends,
 * its callback advances the angle, and the next one starts while the running flag is set. The
 * loading view picks this indicator or the platform's according to the theme, starts it on
 * construction and stops the themed one on destruction.
 */
#include "playerservices/ui/ZQOriginActivityIndicatorView.h"

#include "playerservices/ui/ZQTheming.h"
#include "viewkit/Animations.h"

ZQOriginActivityIndicatorView::ZQOriginActivityIndicatorView(const viewkit::Rect& frame)
    : View(frame) {
  ZQImage image =
      ZQTheming::sharedInstance().getImageFromPath(std::string("images/ipad_specific/spinner.png"));
  // Without the picture _spinnerView stays null, which setAnimation checks before turning it.
  if (image == nullptr) return;
  auto spinner = viewkit::MakeView<viewkit::ImageView>(image);
  // The indicator's own centre, a point in its parent's coordinates.
  spinner->setCenter(center());
  _spinnerView = spinner.get();
  addSubview(spinner);
}

ZQOriginActivityIndicatorView::~ZQOriginActivityIndicatorView() = default;

void ZQOriginActivityIndicatorView::startAnimating() { setAnimation(); }

// Clears the flag only: the step under way runs to its end, and its callback then starts no other.
void ZQOriginActivityIndicatorView::stopAnimating() { _isAnimating = false; }

void ZQOriginActivityIndicatorView::setAnimation() {
  viewkit::Animations::Begin("origin");
  std::weak_ptr<View> weak = weak_from_this();
  // The weak pointer keeps a pending callback from prolonging the view's life or reaching a
  // destroyed one.
  viewkit::Animations::SetDidStop(weak, [weak](const std::string& name, bool finished, void*) {
    if (auto self = std::static_pointer_cast<ZQOriginActivityIndicatorView>(weak.lock()))
      self->animationDidStop(name, finished);
  });
  viewkit::Animations::SetCurve(viewkit::kAnimationCurveLinear);
  viewkit::Animations::SetDuration(0.1);
  if (_spinnerView != nullptr)
    _spinnerView->setTransform(viewkit::AffineTransform::Rotation(_angle));
  _isAnimating = true;
  viewkit::Animations::Commit();
}

void ZQOriginActivityIndicatorView::animationDidStop(const std::string& animationId, bool) {
  // The angles run 0, 0.80, 1.61 and so on to 5.62; the ninth value, 6.42, exceeds a full turn and
  // becomes 0, so a cycle has eight positions.
  _angle = static_cast<float>(static_cast<double>(_angle) + 0.8028514559173915);
  if (_angle > 6.283185307179586) _angle = 0;
  if (_isAnimating && animationId == "origin") setAnimation();
}

ZQTabLoadingView::ZQTabLoadingView(const viewkit::Rect& frame) : View(frame) {
  autoresizingMask = viewkit::kAutoresizingFlexibleWidth | viewkit::kAutoresizingFlexibleHeight;
  ZQTheming& theming = ZQTheming::sharedInstance();
  if (theming.backgroundImageInTheme()) {
    backgroundColor = viewkit::Color::Clear();
    _spinner = viewkit::MakeView<ZQOriginActivityIndicatorView>(viewkit::Rect(0, 0, 320, 320));
  } else {
    backgroundColor = theming.getMasterConfigTableBackgroundColour();
    _spinner = viewkit::MakeView<viewkit::ActivityIndicatorView>(
        viewkit::Rect(0, 0, 320, 320), viewkit::kActivityIndicatorWhiteLarge);
  }
  opaque = true;
  alpha = 1.0f;
  addSubview(_spinner);
  _spinner->sizeToFit();
  // Centred after sizeToFit, since a size change could otherwise move the centre.
  _spinner->setCenter({160, 160});
  if (auto* themed = dynamic_cast<ZQOriginActivityIndicatorView*>(_spinner.get()))
    themed->startAnimating();
  else if (auto* platform = dynamic_cast<viewkit::ActivityIndicatorView*>(_spinner.get()))
    platform->startAnimating();
}

ZQTabLoadingView::~ZQTabLoadingView() {
  cleanup();
  if (_spinner != nullptr) _spinner->removeFromSuperview();
  _spinner.reset();
}

void ZQTabLoadingView::cleanup() {
  if (auto* themed = dynamic_cast<ZQOriginActivityIndicatorView*>(_spinner.get()))
    themed->stopAnimating();
}
