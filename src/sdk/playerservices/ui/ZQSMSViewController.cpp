/*
 * Shows the text-message composer over a dimmed, see-through layer and passes its outcome to a
 * delegate. Creating the controller puts its view into the container's view, loading that view
 * queues the presentation on the main loop, and the composer's finish callback dismisses it and
 * reports the result. The stored body and recipients are read only when the queued step runs.
 */
#include "playerservices/ui/ZQSMSViewController.h"

#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ui/ZQBlockUIViewController.h"

std::shared_ptr<ZQSMSViewController> ZQSMSViewController::initWithDelegate(
    ZQSMSDelegate* delegate, std::string body, std::vector<std::string> recipients) {
  // A shared pointer must own the controller before its view is first asked for, because
  // viewDidLoad takes a weak reference to it.
  std::shared_ptr<ZQSMSViewController> controller(new ZQSMSViewController());
  controller->_smsDelegate = delegate;
  controller->_smsBody = std::move(body);
  controller->_smsRecipients = std::move(recipients);
  controller->_testViewController = ZQTestUIViewController::init();
  viewkit::View& container = *controller->_testViewController->view();
  container.addSubview(controller->view());
  container.bringSubviewToFront(controller->view().get());
  return controller;
}

ZQSMSViewController::~ZQSMSViewController() {
  // A composer still presented has this object as its delegate, so it is dismissed at once,
  // without animation, before the object goes away.
  if (modalViewController() != nullptr) dismissModalViewControllerAnimated(false);
  ZQReleaseLayerView(*this, nullptr);
}

void ZQSMSViewController::loadView() {
  auto layer = viewkit::MakeView<viewkit::View>(ZQApplicationFrame());
  layer->autoresizingMask =
      viewkit::kAutoresizingFlexibleWidth | viewkit::kAutoresizingFlexibleHeight;
  layer->backgroundColor = viewkit::Color{0, 0, 0, 1};
  layer->opaque = false;
  layer->alpha = 0.5f;
  setView(layer);
}

void ZQSMSViewController::viewDidLoad() {
  std::weak_ptr<viewkit::ViewController> weak = weak_from_this();
  // A controller dropped before the queued turn presents nothing. During the call the locked
  // pointer keeps it alive, even if the delegate lets go of it.
  ZQPerformOnMainThread([weak] {
    if (auto self = std::static_pointer_cast<ZQSMSViewController>(weak.lock()))
      self->displaySMSView();
  });
}

void ZQSMSViewController::displaySMSView() {
  std::shared_ptr<viewkit::MessageComposeViewController> composer =
      viewkit::MessageComposeViewController::Make();
  if (composer == nullptr) {
    ZQLog(ZQFormat("%s Failed to create SMS view controller", kLantrelErrorPrefix));
    if (_smsDelegate != nullptr) _smsDelegate->SMSCompletedWithResult(2);
    return;
  }
  composer->messageComposeDelegate = this;
  composer->recipients = _smsRecipients;
  composer->body = _smsBody;
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session != nullptr && session->isRunningOniPad())
    composer->modalPresentationStyle = viewkit::kModalPresentationFormSheet;
  presentModalViewController(composer, true);
}

void ZQSMSViewController::messageComposeViewControllerDidFinishWithResult(
    viewkit::MessageComposeViewController&, int result) {
  // The delegate may drop the last reference to this controller inside its callback; this one
  // keeps the object alive until the method returns.
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  dismissModalViewControllerAnimated(true);
  if (_smsDelegate != nullptr) _smsDelegate->SMSCompletedWithResult(result);
}
