// The platform's text-message composer, headless: made only where the device can send texts
// (a test decides), it takes recipients and a body, is presented modally (a form sheet where
// asked) and reports its result to its delegate: 0 cancelled, 1 sent, 2 failed. Tests play the
// user with Finish.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "viewkit/ViewController.h"

namespace viewkit {

class MessageComposeViewController;

class MessageComposeViewControllerDelegate {
 public:
  virtual ~MessageComposeViewControllerDelegate() = default;
  virtual void messageComposeViewControllerDidFinishWithResult(MessageComposeViewController&,
                                                               int result) = 0;
};

enum ModalPresentationStyle { kModalPresentationFullScreen = 0, kModalPresentationFormSheet = 2 };

class MessageComposeViewController : public ViewController {
 public:
  // Nothing when the device cannot compose texts (SetAvailable(false)).
  static std::shared_ptr<MessageComposeViewController> Make();
  static void SetAvailable(bool available);
  static bool canSendText();
  // The composer made last (tests reach the one on screen through it).
  static std::shared_ptr<MessageComposeViewController> Last();
  static void ResetForTests();

  std::vector<std::string> recipients;
  std::string body;
  int modalPresentationStyle = kModalPresentationFullScreen;
  MessageComposeViewControllerDelegate* messageComposeDelegate = nullptr;  // not retained

  // The user's answer.
  void Finish(int result);

 private:
  MessageComposeViewController() = default;
};

}  // namespace viewkit
