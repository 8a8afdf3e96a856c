// Presents the platform's text-message composer with a body and recipients, inside the
// orientation container, and reports the composer's result to its delegate (0 cancelled,
// 1 sent, 2 failed, also when no composer could be made).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "playerservices/ui/ZQTestUIViewController.h"
#include "viewkit/MessageComposeViewController.h"
#include "viewkit/ViewController.h"

class ZQSMSDelegate {
 public:
  virtual ~ZQSMSDelegate() = default;
  virtual void SMSCompletedWithResult(int result) = 0;
};

class ZQSMSViewController : public viewkit::ViewController,
                            public viewkit::MessageComposeViewControllerDelegate {
 public:
  // initWithDelegate:andBodyText:andRecipients: the container made (its view in the top
  // window) with this controller's view in front inside it; loading the view starts the
  // composer on a later turn. The delegate is not retained here (its owner holds this).
  static std::shared_ptr<ZQSMSViewController> initWithDelegate(ZQSMSDelegate* delegate,
                                                               std::string body,
                                                               std::vector<std::string> recipients);
  ~ZQSMSViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void displaySMSView();
  void messageComposeViewControllerDidFinishWithResult(viewkit::MessageComposeViewController&,
                                                       int result) override;
  bool shouldAutorotateToInterfaceOrientation(int) override { return true; }

  const std::string& smsBody() const { return _smsBody; }
  const std::vector<std::string>& smsRecipients() const { return _smsRecipients; }
  ZQTestUIViewController* testViewController() const { return _testViewController.get(); }

 private:
  ZQSMSViewController() = default;
  std::string _smsBody;
  std::vector<std::string> _smsRecipients;
  ZQSMSDelegate* _smsDelegate = nullptr;
  std::shared_ptr<ZQTestUIViewController> _testViewController;
};
