// Stand-in behaviour of the navigation controllers still to be built (the pull tab's content,
// the phone and tablet controllers, the embedded controller): every interface call is recorded
// ("<class>.<operation> ...") and does what an idle controller does.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "playerservices/ui/ZQNavControllerBase.h"

// As a ZQNavControllerBase it has the URL history, form models and dispatcher; as a
// ZQMainNavControllerInterface it can be the target of the calls the dispatcher makes. Its own
// overrides leave the history alone: a push adds no entry and a pop removes none.
class ZQNavControllerStandIn : public ZQNavControllerBase, public ZQMainNavControllerInterface {
 public:
  // The name becomes the prefix of the recorded lines and has no setter, so a subclass must pass
  // its own here.
  explicit ZQNavControllerStandIn(std::string className) : m_ClassName(std::move(className)) {}

  void activateWithDefaultTabId(const std::optional<std::string>& tabId,
                                const std::optional<std::string>& urlString,
                                bool loginRequired) override;
  void activateGlobalNavUiAsGuest(bool guest, const std::string& tabId) override;
  void activateGlobalNavUiAsGuest(bool guest, const std::string& tabId,
                                  const std::optional<std::string>& urlString) override;
  void activateBasicNavUiWithTab(bool tab) override;
  void activateBasicNavUiWithTab(bool tab, const std::optional<std::string>& urlString) override;
  void pushView(std::shared_ptr<ZQUIDescription> description,
                const std::optional<std::string>& tabId, int animation) override;
  // Overriding this form also catches three-argument pushes, which forward to it. A subclass that
  // declares just one of the overloads hides the other from calls made through the subclass's own
  // type.
  void pushView(std::shared_ptr<ZQUIDescription> description,
                const std::optional<std::string>& tabId, int animation, bool noStackPush) override;
  void popViewWithAnimation(int animation) override;
  // Page results are dropped without a record.
  void genericTableViewControllerLoadedPage(ZQGenericTableViewController&) override {}
  void genericTableViewControllerFailedToLoadPage(ZQGenericTableViewController&) override {}
  void loadUiDescription() override;
  void displayIncomingPushNotice(const std::string& text,
                                 const std::optional<std::string>& urlString,
                                 const std::optional<std::string>& tabId) override;
  void initiateImagePickerWithType(int type, const std::optional<std::string>& urlString,
                                   const viewkit::Rect&, viewkit::View*) override;
  void initiateSendSMSMessage(const std::optional<std::string>& text,
                              const std::vector<std::string>& recipients) override;
  void initiateAffiliateRedirect(const std::optional<URL>& url) override;
  // Null means that no page is shown, so callers have to check the answer before using it.
  std::shared_ptr<ZQUIDescription> currentDisplayedUiDescription() override { return nullptr; }
  void clearTopTableSelection() override {}
  void blockUserInput(bool block) override;
  void displayDialogWithUiDescription(std::shared_ptr<ZQUIDescription>,
                                      ZQModalViewDelegate*) override;
  // No tab id has a URL here, and the question is not recorded.
  std::optional<std::string> tabUrlStringForTabId(const std::string&) override {
    return std::nullopt;
  }

 protected:
  // Protected so that subclasses can record further operations under the same class name prefix.
  void Record(const std::string& call) const;

 private:
  std::string m_ClassName;
};
