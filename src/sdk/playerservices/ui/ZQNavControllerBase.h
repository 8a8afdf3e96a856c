// What every navigation controller of the SDK's interface shares: the URL history of the pages
// shown (with the scroll offset each was left at), the pages' form models by URL, the pending
// URLs whose answers trigger follow-up actions, picture squaring and shrinking, the social
// sign-in notices, and the dispatcher that turns every "tablelink" tap into an action or a page
// push. The concrete controllers also adopt ZQMainNavControllerInterface, which the dispatcher
// and the pages call.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/NotificationHub.h"
#include "platform/linux/PlatformValue.h"
#include "platform/linux/URL.h"
#include "viewkit/Bitmap.h"
#include "viewkit/Control.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewController.h"

class ZQGenericTableViewController;
class ZQModalViewDelegate;
class ZQUIDescription;

// The operations a page and the dispatcher ask of a concrete navigation controller. The
// optional ones answer respondsTo...() first: a page behaves differently when they are missing.
class ZQMainNavControllerInterface {
 public:
  virtual ~ZQMainNavControllerInterface() = default;
  virtual void activateWithDefaultTabId(const std::optional<std::string>& tabId,
                                        const std::optional<std::string>& urlString,
                                        bool loginRequired) = 0;
  virtual void activateGlobalNavUiAsGuest(bool guest, const std::string& tabId) = 0;
  virtual void activateGlobalNavUiAsGuest(bool guest, const std::string& tabId,
                                          const std::optional<std::string>& urlString) = 0;
  virtual void activateBasicNavUiWithTab(bool tab) = 0;
  virtual void activateBasicNavUiWithTab(bool tab, const std::optional<std::string>& urlString) = 0;
  virtual void pushView(std::shared_ptr<ZQUIDescription> description,
                        const std::optional<std::string>& tabId, int animation) = 0;
  virtual void pushView(std::shared_ptr<ZQUIDescription> description,
                        const std::optional<std::string>& tabId, int animation,
                        bool noStackPush) = 0;
  virtual void popViewWithAnimation(int animation) = 0;
  virtual void genericTableViewControllerLoadedPage(ZQGenericTableViewController& page) = 0;
  virtual void genericTableViewControllerFailedToLoadPage(ZQGenericTableViewController& page) = 0;
  virtual void loadUiDescription() = 0;
  virtual void displayIncomingPushNotice(const std::string& text,
                                         const std::optional<std::string>& urlString,
                                         const std::optional<std::string>& tabId) = 0;
  virtual void initiateImagePickerWithType(int type, const std::optional<std::string>& urlString,
                                           const viewkit::Rect& fromRect,
                                           viewkit::View* inView) = 0;
  virtual void initiateSendSMSMessage(const std::optional<std::string>& text,
                                      const std::vector<std::string>& recipients) = 0;
  virtual void initiateAffiliateRedirect(const std::optional<URL>& url) = 0;
  virtual std::shared_ptr<ZQUIDescription> currentDisplayedUiDescription() = 0;
  virtual void clearTopTableSelection() = 0;
  virtual void blockUserInput(bool block) = 0;
  virtual void displayDialogWithUiDescription(std::shared_ptr<ZQUIDescription> description,
                                              ZQModalViewDelegate* delegate) = 0;
  virtual std::optional<std::string> tabUrlStringForTabId(const std::string& tabId) = 0;

  // Optional.
  virtual bool respondsToGotTouchPoint() const { return false; }
  virtual void genericTableViewControllerGotTouchPoint(viewkit::Point,
                                                       ZQGenericTableViewController&,
                                                       viewkit::View&) {}
  virtual bool respondsToGotBackNav() const { return false; }
  virtual void genericTableViewControllerGotBackNav() {}
  virtual bool respondsToPrefetchUrlLoaded() const { return false; }
  virtual void prefetchUrlLoaded() {}
  virtual bool respondsToNoPrefetchUrlsToLoad() const { return false; }
  virtual void noPrefetchUrlsToLoad() {}
  virtual void genericTableViewControllerScrollViewWillBeginDragging(viewkit::ScrollView&) {}
  virtual void genericTableViewControllerScrollViewDidEndDragging(viewkit::ScrollView&, bool) {}
  virtual void genericTableViewControllerScrollViewDidEndDecelerating(viewkit::ScrollView&) {}
};

// One page of the URL history: its URL and the table's scroll offset when it was left.
class ZQViewUrlHistory {
 public:
  std::optional<URL> _url;
  viewkit::Point _rowOffset;
};

// After a page of the history was pushed again: scrolls its table back to where the page was
// left, the incoming page's table while one is coming in, else the primary page's.
void RestoreRowOffset(ZQGenericTableViewController* incoming, ZQGenericTableViewController* primary,
                      const ZQViewUrlHistory& page);

// A button that remembers the touches of its last began and ended calls.
class ZQEventButton : public viewkit::Button {
 public:
  using Button::Button;
  std::string ClassName() const override { return "ZQEventButton"; }
  void touchesBegan(const std::vector<viewkit::Touch>& touches) override;
  void touchesEnded(const std::vector<viewkit::Touch>& touches) override;
  const std::optional<std::vector<viewkit::Touch>>& lastBeganEvent() const { return m_LastBegan; }
  const std::optional<std::vector<viewkit::Touch>>& lastEndedEvent() const { return m_LastEnded; }

 private:
  std::optional<std::vector<viewkit::Touch>> m_LastBegan, m_LastEnded;
};

// The notices of the social sign-in hooks (nothing in the SDK observes them).
constexpr const char* kLantrelFBLogin = "LantrelFBLogin";
constexpr const char* kLantrelFBLogout = "LantrelFBLogout";
constexpr const char* kLantrelFBPublish = "LantrelFBPublish";
constexpr const char* kLantrelFBInvite = "LantrelFBInvite";
constexpr const char* kLantrelTwitterLogin = "LantrelTwitterLogin";
constexpr const char* kLantrelTwitterLogout = "LantrelTwitterLogout";
constexpr const char* kLantrelTwitterProcessPin = "LantrelTwitterProcessPin";
constexpr const char* kLantrelTwitterInvite = "LantrelTwitterInvite";

class ZQNavControllerBase : public viewkit::ViewController {
 public:
  ZQNavControllerBase();  // init
  ~ZQNavControllerBase() override;

  // Registers for "tablelink"; builds no view (the concrete controllers call it first).
  void loadView() override;

  // URL history.
  void addUrlHistoryItemWithUrl(const std::optional<URL>& url);
  void updatePreviousUrlHistoryItemWithOffset(viewkit::Point offset);
  void removeLastUrlHistoryItem();
  ZQViewUrlHistory* lastUrlHistoryItem();
  void emptyUrlHistory() { _viewUrlStack.clear(); }
  unsigned urlHistoryCount() const { return static_cast<unsigned>(_viewUrlStack.size()); }
  void updateurlHistoryForUrl(const std::string& url, const std::string& redirectUrl);

  // Form models: the model of a page URL (made empty on first use) and its removal.
  std::shared_ptr<PlatformValue> formModelForUrlString(const std::string& url);
  void removeUrlStringFromFormModel(const std::string& url);

  // The dispatcher.
  bool isIntendedRecipientOfNotification(const Notification& notification) const;
  virtual void listItemSelectedNotification(const Notification& notification);

  // Social sign-in hooks.
  void initiateFacebookLogin();
  void initiateFacebookLogout();
  void initiateFacebookPublish(const PlatformValue& info);
  void initiateFacebookInvite(const PlatformValue& info);
  void initiateTwitterLogin();
  void initiateTwitterLogout(const std::optional<std::string>& text);
  void initiateTwitterProcessPin(const std::optional<std::string>& pin);

  // Pictures. The square of the shorter side, centred; the picture drawn into a new one of the
  // integral size with each row padded to a multiple of 16 bytes (rowBytes answers it).
  static std::shared_ptr<viewkit::Bitmap> makeSquareImageFromImage(
      const std::shared_ptr<viewkit::Bitmap>& image);
  static std::shared_ptr<viewkit::Bitmap> makeResizedImage(viewkit::Size size,
                                                           const viewkit::Bitmap& image,
                                                           int quality, int* rowBytes = nullptr);
  void requestSplashScreenBanner();

  // The concrete controller, when this is one.
  ZQMainNavControllerInterface* mainInterface();
  const ZQMainNavControllerInterface* mainInterface() const;

  std::optional<URL> _startChallengeUrl;
  std::optional<URL> _earnVCRedirectUrl;
  std::optional<URL> _createSmsUrl;
  std::map<std::string, std::shared_ptr<PlatformValue>> _formModelHeap;
  std::vector<ZQViewUrlHistory> _viewUrlStack;

 private:
  void EarnRedirectPost(const std::string& link, const PlatformValue& info);
  void PageLinkSteps(const std::string& link, const PlatformValue& info,
                     const Notification& notification);
  // The form model of the page on top, or null.
  std::shared_ptr<PlatformValue> TopFormModel();
  // The view a tap happened in: the skinned view that sent it or the sending page's table.
  viewkit::View* SenderView(const Notification& notification) const;
  bool m_Observing = false;
};
