/*
 * Makes composers while a process-wide switch allows it and passes the result given to Finish on
 * to the delegate. The last composer is held weakly, so Last gives null once its owners have let
 * it go.
 */
#include "viewkit/MessageComposeViewController.h"

namespace viewkit {

namespace {

bool g_ComposerAvailable = true;
std::weak_ptr<MessageComposeViewController> g_LastComposer;

}  // namespace

std::shared_ptr<MessageComposeViewController> MessageComposeViewController::Make() {
  if (!g_ComposerAvailable) return nullptr;
  std::shared_ptr<MessageComposeViewController> composer(new MessageComposeViewController());
  g_LastComposer = composer;
  return composer;
}

void MessageComposeViewController::SetAvailable(bool available) { g_ComposerAvailable = available; }
bool MessageComposeViewController::canSendText() { return g_ComposerAvailable; }
std::shared_ptr<MessageComposeViewController> MessageComposeViewController::Last() {
  return g_LastComposer.lock();
}

void MessageComposeViewController::ResetForTests() {
  g_ComposerAvailable = true;
  g_LastComposer.reset();
}

void MessageComposeViewController::Finish(int result) {
  // The delegate may drop the last owning reference during its callback; this one keeps the
  // composer alive until the call returns.
  std::shared_ptr<ViewController> keep = shared_from_this();
  if (messageComposeDelegate != nullptr)
    messageComposeDelegate->messageComposeViewControllerDidFinishWithResult(*this, result);
}

}  // namespace viewkit
