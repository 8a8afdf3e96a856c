/*
 * Keeps a transparent 320 by 480 view turned to match the device by rotating the view itself.
 * init() takes the starting orientation from the session, registers for the device-orientation
 * notice and puts the view in front in the session's interface window. A notice runs didRotate(),
 * which animates the view to an angle worked out from the starting orientation and the session's
 * present one. Without a session, orientation 1 is used.
 */
#include "playerservices/ui/ZQTestUIViewController.h"

#include "platform/linux/DeviceModel.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ui/ZQBlockUIViewController.h"
#include "viewkit/Animations.h"
#include "viewkit/Window.h"

namespace {

constexpr float kQuarterTurn = 1.5707964f;
constexpr float kHalfTurn = 3.1415927f;

bool IsPortraitOrientation(int o) { return o == 1 || o == 2; }
bool IsLandscapeOrientation(int o) { return o == 3 || o == 4; }

}  // namespace

std::shared_ptr<ZQTestUIViewController> ZQTestUIViewController::init() {
  auto controller = std::make_shared<ZQTestUIViewController>();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const int orientation = session != nullptr ? session->currentDeviceOrientation() : 1;
  controller->_initialOrientation = orientation;
  controller->_currentOrientation = orientation;
  ZQTestUIViewController* self = controller.get();
  // The callback holds a raw pointer: a captured shared pointer would keep the controller alive,
  // and the destructor that removes this observer would not run.
  controller->m_OrientationObserver = GetNotificationCenter().AddObserver(
      kDeviceOrientationDidChangeNotification,
      [self](const std::string&) { self->didRotate(GetDevice().GetOrientation()); });
  if (session != nullptr && session->interfaceWindow() != nullptr) {
    session->interfaceWindow()->addSubview(controller->view());
    session->interfaceWindow()->bringSubviewToFront(controller->view().get());
  }
  return controller;
}

ZQTestUIViewController::~ZQTestUIViewController() {
  GetNotificationCenter().RemoveObserver(m_OrientationObserver);
  ZQReleaseLayerView(*this, nullptr);
}

void ZQTestUIViewController::loadView() {
  auto container = viewkit::MakeView<viewkit::View>(rectForOrientation(_initialOrientation));
  container->autoresizingMask =
      viewkit::kAutoresizingFlexibleWidth | viewkit::kAutoresizingFlexibleHeight;
  container->backgroundColor = viewkit::Color{1, 0, 0, 0};
  container->opaque = false;
  container->setCenter({160, 240});
  setView(container);
}

// The result is an absolute angle, not a step from the last one. For a landscape start, the
// starting orientation gives 0: begun in 4 and now in 1, the view turns by +90 degrees; begun in 3
// and now in 1, by -90. A device value outside 1 to 4 gives no turn.
viewkit::AffineTransform ZQTestUIViewController::workaroundTransformForCurrentDeviceOrientation(
    bool landscape) const {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const int d = session != nullptr ? session->currentDeviceOrientation() : 1;
  float angle = 0.0f;
  if (!landscape) {
    angle = d == 2 ? kHalfTurn : d == 3 ? kQuarterTurn : d == 4 ? -kQuarterTurn : 0.0f;
  } else if (_initialOrientation == 4) {
    angle = d == 1 ? kQuarterTurn : d == 2 ? -kQuarterTurn : d == 3 ? kHalfTurn : 0.0f;
  } else {
    angle = d == 1 ? -kQuarterTurn : d == 2 ? kQuarterTurn : d == 4 ? kHalfTurn : 0.0f;
  }
  return angle == 0.0f ? viewkit::AffineTransform{} : viewkit::AffineTransform::Rotation(angle);
}

void ZQTestUIViewController::didRotate(int orientation) {
  willRotateToInterfaceOrientation(orientation, 0);
  // _currentOrientation must still hold the previous value here, because the duration depends on
  // where the turn began.
  didRotateFromInterfaceOrientation(_currentOrientation);
  _currentOrientation = orientation;
}

void ZQTestUIViewController::didRotateFromInterfaceOrientation(int fromOrientation) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const int d = session != nullptr ? session->currentDeviceOrientation() : 1;
  const bool sameKind = (IsPortraitOrientation(fromOrientation) && IsPortraitOrientation(d)) ||
                        (IsLandscapeOrientation(fromOrientation) && IsLandscapeOrientation(d));
  // Going from 1 to 2 is a half turn and takes 0.6 seconds; from 1 to 3 it is a quarter turn and
  // takes 0.3.
  const double duration = sameKind ? 0.6 : 0.3;
  view()->setCenter({160, 240});
  viewkit::Animations::Begin("test");
  viewkit::Animations::SetDuration(duration);
  view()->setTransform(workaroundTransformForCurrentDeviceOrientation(_initialOrientation == 3 ||
                                                                      _initialOrientation == 4));
  view()->setFrame(viewkit::Rect(0, 0, 320, 480));
  viewkit::Animations::Commit();
}
