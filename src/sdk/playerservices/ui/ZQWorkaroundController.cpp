/*
 * Shows a modal pop-up in two stages. Loading the view starts a timer; when it fires, the
 * placeholder view leaves the parent and the pop-up is built with this controller as its observer.
 * When the pop-up finishes, the outer observer is told first and then the controller gives up its
 * hold on itself.
 */
#include "playerservices/ui/ZQWorkaroundController.h"

#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQTheming.h"

std::shared_ptr<ZQWorkaroundController> ZQWorkaroundController::initWithParentView(
    viewkit::View* parentView, std::shared_ptr<ZQUIDescription> description, bool workarounds,
    ZQModalPopupObserver* observer) {
  std::shared_ptr<ZQWorkaroundController> controller(new ZQWorkaroundController());
  // The fields are set before view() is called, because loading the view starts the timer that
  // later reads them. With a null parent the view is still loaded, so the timer runs there too.
  controller->_parentView = parentView;
  controller->_popupUiDescription = std::move(description);
  controller->_workarounds = workarounds;
  controller->_observer = observer;
  controller->m_Self = controller;
  if (parentView != nullptr)
    parentView->addSubview(controller->view());
  else
    controller->view();
  return controller;
}

ZQWorkaroundController::~ZQWorkaroundController() {
  ZQCancelPerform(m_Timer);
  // The check keeps a view that was never loaded from being loaded here, which would start a new
  // timer.
  if (isViewLoaded()) view()->removeFromSuperview();
}

void ZQWorkaroundController::loadView() {
  auto point = viewkit::MakeView<viewkit::View>(viewkit::Rect(10, 10, 1, 1));
  point->alpha = 0.0f;
  point->userInteractionEnabled = false;
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance()) {
    const ZQAffineTransform t = session->workaroundTransformForCurrentDeviceOrientation();
    point->setTransform(viewkit::AffineTransform{t.a, t.b, t.c, t.d, t.tx, t.ty});
  }
  setView(point);
  // The timer holds only a weak pointer, so a controller that has gone by then makes the callback
  // do nothing.
  std::weak_ptr<viewkit::ViewController> weak = weak_from_this();
  m_Timer = ZQPerformAfterDelay(0.2, [weak] {
    if (auto self = std::static_pointer_cast<ZQWorkaroundController>(weak.lock())) {
      self->m_Timer = 0;
      self->clearWorkaroundViewTimerMethod();
    }
  });
}

void ZQWorkaroundController::clearWorkaroundViewTimerMethod() {
  view()->removeFromSuperview();
  m_Popup =
      ZQModalPopupController::initWithUIDescription(_popupUiDescription, _parentView, true, this);
  // A description the pop-up cannot show (its creator checks for data first) only lets the
  // controller go.
  if (m_Popup == nullptr && m_Self != nullptr) ZQReleaseAfterCurrentEvent(std::move(m_Self));
}

void ZQWorkaroundController::modalPopupFinished(ZQModalPopupController& popup) {
  if (_observer != nullptr) _observer->modalPopupFinished(popup);
  // The pop-up is still inside its call to this observer and m_Popup shares in owning it, so the
  // hold is handed on for a later release instead of being dropped here.
  if (m_Self != nullptr) ZQReleaseAfterCurrentEvent(std::move(m_Self));
  m_Self = nullptr;
}

bool ZQWorkaroundController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return ZQTheming::sharedInstance().shouldAutorotateToInterfaceOrientationStockAnswer(orientation);
}
