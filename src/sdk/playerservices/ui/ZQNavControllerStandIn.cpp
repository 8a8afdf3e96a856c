/*
 * Turns navigation calls into lines of text and otherwise does nothing: no page is opened and no
 * argument is kept. The overrides defined here write the operation's name, usually followed by its
 * arguments, and hand the text to Record, which puts the class name in front and passes the line
 * on. Absent strings and URLs are written as (nil) and flags as 1 or 0, so a field keeps its place
 * when its value is missing. The overrides answered inline in the header leave no line.
 */
#include "playerservices/ui/ZQNavControllerStandIn.h"

#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQUIDescription.h"

// With the class name "Tab", popViewWithAnimation(2) is recorded as "Tab.popViewWithAnimation 2".
void ZQNavControllerStandIn::Record(const std::string& call) const {
  ZQRecordCall(m_ClassName + "." + call);
}

void ZQNavControllerStandIn::activateWithDefaultTabId(const std::optional<std::string>& tabId,
                                                      const std::optional<std::string>& urlString,
                                                      bool loginRequired) {
  // With neither tab nor URL and no login needed this gives "activateWithDefaultTabId (nil) (nil)
  // 0". An absent string and one whose text is "(nil)" look the same in the record.
  Record("activateWithDefaultTabId " + tabId.value_or("(nil)") + " " + urlString.value_or("(nil)") +
         " " + (loginRequired ? "1" : "0"));
}

void ZQNavControllerStandIn::activateGlobalNavUiAsGuest(bool guest, const std::string& tabId) {
  Record(std::string("activateGlobalNavUiAsGuest ") + (guest ? "1 " : "0 ") + tabId);
}

void ZQNavControllerStandIn::activateGlobalNavUiAsGuest(
    bool guest, const std::string& tabId, const std::optional<std::string>& urlString) {
  // One field more than the two-argument overload writes, even when the URL is absent, so the
  // record shows which overload was called.
  Record(std::string("activateGlobalNavUiAsGuest ") + (guest ? "1 " : "0 ") + tabId + " " +
         urlString.value_or("(nil)"));
}

void ZQNavControllerStandIn::activateBasicNavUiWithTab(bool tab) {
  Record(std::string("activateBasicNavUiWithTab ") + (tab ? "1" : "0"));
}

void ZQNavControllerStandIn::activateBasicNavUiWithTab(
    bool tab, const std::optional<std::string>& urlString) {
  Record(std::string("activateBasicNavUiWithTab ") + (tab ? "1 " : "0 ") +
         urlString.value_or("(nil)"));
}

void ZQNavControllerStandIn::pushView(std::shared_ptr<ZQUIDescription> description,
                                      const std::optional<std::string>& tabId, int animation) {
  // Goes through the virtual four-argument form, so a push leaves one line whichever overload is
  // called, and that line ends in 0 here.
  pushView(std::move(description), tabId, animation, false);
}

void ZQNavControllerStandIn::pushView(std::shared_ptr<ZQUIDescription> description,
                                      const std::optional<std::string>& tabId, int animation,
                                      bool noStackPush) {
  // A null description and a description without a URL both come out as (nil).
  Record("pushView " +
         (description != nullptr && description->_url ? description->_url->absoluteString()
                                                      : std::string("(nil)")) +
         " " + tabId.value_or("(nil)") + " " + std::to_string(animation) + " " +
         (noStackPush ? "1" : "0"));
}

void ZQNavControllerStandIn::popViewWithAnimation(int animation) {
  Record("popViewWithAnimation " + std::to_string(animation));
}

void ZQNavControllerStandIn::loadUiDescription() { Record("loadUiDescription"); }

void ZQNavControllerStandIn::displayIncomingPushNotice(const std::string& text,
                                                       const std::optional<std::string>& urlString,
                                                       const std::optional<std::string>& tabId) {
  Record("displayIncomingPushNotice " + text + " " + urlString.value_or("(nil)") + " " +
         tabId.value_or("(nil)"));
}

void ZQNavControllerStandIn::initiateImagePickerWithType(
    int type, const std::optional<std::string>& urlString, const viewkit::Rect&, viewkit::View*) {
  // The rectangle and the view are left out of the line.
  Record("initiateImagePickerWithType " + std::to_string(type) + " " + urlString.value_or("(nil)"));
}

void ZQNavControllerStandIn::initiateSendSMSMessage(const std::optional<std::string>& text,
                                                    const std::vector<std::string>& recipients) {
  // The recipients are recorded as a count, not as numbers, while the text is written out in full.
  Record("initiateSendSMSMessage " + text.value_or("(nil)") + " " +
         std::to_string(recipients.size()));
}

void ZQNavControllerStandIn::initiateAffiliateRedirect(const std::optional<URL>& url) {
  Record("initiateAffiliateRedirect " + (url ? url->absoluteString() : std::string("(nil)")));
}

void ZQNavControllerStandIn::blockUserInput(bool block) {
  Record(std::string("blockUserInput ") + (block ? "1" : "0"));
}

void ZQNavControllerStandIn::displayDialogWithUiDescription(std::shared_ptr<ZQUIDescription>,
                                                            ZQModalViewDelegate*) {
  // The delegate is not called, so a caller gets no answer to the dialog from here.
  Record("displayDialogWithUiDescription");
}
