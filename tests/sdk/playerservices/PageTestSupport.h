// What the page and dispatcher tests share: a navigation controller with the base's history,
// heap and dispatcher and every interface call written down as one line ("push <url> tab - anim
// 1 nostack 0", "failed", ...), the pushed descriptions kept and a page on top that a test sets;
// and the transport's end of a queued fetch, played by the test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQNavControllerBase.h"
#include "playerservices/ui/ZQPullTabViewController.h"

// The calls of both controllers, one implementation.
template <class Base>
class RecordingNavControllerOf : public Base {
 public:
  // Throughout the recorder an absent tab or url is written as "-" and a bool as 0 or 1, so an
  // expected line can be spelled out in full, such as "activate - - 0".
  void activateWithDefaultTabId(const std::optional<std::string>& tab,
                                const std::optional<std::string>& url, bool login) override {
    Log("activate " + tab.value_or("-") + " " + url.value_or("-") + " " + std::to_string(login));
  }
  void activateGlobalNavUiAsGuest(bool guest, const std::string& tab) override {
    Log("globalnav guest " + std::to_string(guest) + " " + tab);
  }
  // This overload appends the url, or "-" when there is none, so its line differs from that of the
  // two-argument overload and a test can tell which one was called.
  void activateGlobalNavUiAsGuest(bool guest, const std::string& tab,
                                  const std::optional<std::string>& url) override {
    Log("globalnav guest " + std::to_string(guest) + " " + tab + " " + url.value_or("-"));
  }
  void activateBasicNavUiWithTab(bool tab) override { Log("basicnav " + std::to_string(tab)); }
  void activateBasicNavUiWithTab(bool tab, const std::optional<std::string>& url) override {
    Log("basicnav " + std::to_string(tab) + " " + url.value_or("-"));
  }
  // Forwards to the overload below instead of logging itself, so one push leaves one line and one
  // entry in pushed, with "nostack 0".
  void pushView(std::shared_ptr<ZQUIDescription> d, const std::optional<std::string>& tab,
                int animation) override {
    pushView(std::move(d), tab, animation, false);
  }
  void pushView(std::shared_ptr<ZQUIDescription> d, const std::optional<std::string>& tab,
                int animation, bool noStack) override {
    // A null description and one without a url both give "push -"; the null check has to come
    // before the url is read.
    Log("push " + (d != nullptr && d->_url ? d->_url->absoluteString() : std::string("-")) +
        " tab " + tab.value_or("-") + " anim " + std::to_string(animation) + " nostack " +
        std::to_string(noStack));
    // Null descriptions are kept too, so the entries of pushed line up with the "push" lines. The
    // push doesn't change top.
    pushed.push_back(d);
  }
  void popViewWithAnimation(int animation) override { Log("pop " + std::to_string(animation)); }
  void genericTableViewControllerLoadedPage(ZQGenericTableViewController&) override {
    Log("loaded");
  }
  void genericTableViewControllerFailedToLoadPage(ZQGenericTableViewController&) override {
    Log("failed");
  }
  void loadUiDescription() override { Log("loadUiDescription"); }
  // Just the text is written down; a test can't see the two optional strings from the log.
  void displayIncomingPushNotice(const std::string& text, const std::optional<std::string>&,
                                 const std::optional<std::string>&) override {
    Log("pushnotice " + text);
  }
  // A null rectangle is written as "null" and a missing view as "-", so a call without url,
  // rectangle and view reads "picker 1 - null -" for type 1.
  void initiateImagePickerWithType(int type, const std::optional<std::string>& url,
                                   const viewkit::Rect& rect, viewkit::View* view) override {
    Log("picker " + std::to_string(type) + " " + url.value_or("-") + " " +
        (rect.IsNull() ? std::string("null") : rect.ToString()) + " " +
        (view != nullptr ? view->ClassName() : std::string("-")));
  }
  // Names the first recipient alone, or "-" for an empty list; an absent text is written as
  // "(nil)" to set it apart.
  void initiateSendSMSMessage(const std::optional<std::string>& text,
                              const std::vector<std::string>& to) override {
    Log("sms " + text.value_or("(nil)") + " to " + (to.empty() ? std::string("-") : to[0]));
  }
  void initiateAffiliateRedirect(const std::optional<URL>& url) override {
    Log("affiliate " + (url ? url->absoluteString() : std::string("(nil)")));
  }
  // Answers what the test assigned to top. Pushing and popping leave it alone, so a test that
  // needs a new top page sets it itself.
  std::shared_ptr<ZQUIDescription> currentDisplayedUiDescription() override { return top; }
  void clearTopTableSelection() override { Log("clearselection"); }
  void blockUserInput(bool block) override { Log("block " + std::to_string(block)); }
  // Neither the description nor the delegate is kept, so the delegate hears nothing back from this
  // dialog.
  void displayDialogWithUiDescription(std::shared_ptr<ZQUIDescription>,
                                      ZQModalViewDelegate*) override {
    Log("dialog");
  }
  // No tab id has a url here, and the question leaves no line in the log.
  std::optional<std::string> tabUrlStringForTabId(const std::string&) override {
    return std::nullopt;
  }
  // This and the three other "responds" answers share one flag. The calls behind them log whatever
  // the flag says, so with optional set to false a caller that doesn't ask first still shows up in
  // the log.
  bool respondsToGotTouchPoint() const override { return optional; }
  // The cast cuts the fractions off towards zero: a touch at 10.9,20.2 is logged as "touchpoint
  // 10,20".
  void genericTableViewControllerGotTouchPoint(viewkit::Point p, ZQGenericTableViewController&,
                                               viewkit::View&) override {
    Log("touchpoint " + std::to_string(static_cast<int>(p.x)) + "," +
        std::to_string(static_cast<int>(p.y)));
  }
  bool respondsToGotBackNav() const override { return optional; }
  void genericTableViewControllerGotBackNav() override { Log("backnav"); }
  bool respondsToPrefetchUrlLoaded() const override { return optional; }
  void prefetchUrlLoaded() override { Log("prefetchloaded"); }
  bool respondsToNoPrefetchUrlsToLoad() const override { return optional; }
  void noPrefetchUrlsToLoad() override { Log("noprefetch"); }
  void genericTableViewControllerScrollViewWillBeginDragging(viewkit::ScrollView&) override {
    Log("scroll begin");
  }
  void genericTableViewControllerScrollViewDidEndDragging(viewkit::ScrollView&, bool) override {
    Log("scroll end");
  }

  // Lines stay in call order and pile up until the test clears calls.
  void Log(const std::string& line) { calls.push_back(line); }
  std::vector<std::string> calls;
  // Shared ownership keeps a pushed description alive for the test after the pushing code has let
  // go of it.
  std::vector<std::shared_ptr<ZQUIDescription>> pushed;
  std::shared_ptr<ZQUIDescription> top;
  bool optional = true;  // answers the optional calls
};

// Joins the controller base with the main controller's interface, because the template overrides
// calls and its base has to declare each of them virtual. The pull tab controller serves as such a
// base directly.
class RecordingNavControllerBase : public ZQNavControllerBase,
                                   public ZQMainNavControllerInterface {};
using RecordingNavController = RecordingNavControllerOf<RecordingNavControllerBase>;
using RecordingPullTabController = RecordingNavControllerOf<ZQPullTabViewController>;

// A page envelope of type "uidesc" around the data JSON.
inline std::string PageEnvelope(const std::string& data) {
  // The data is inserted as it stands, so it has to be valid JSON already: "{}" gives an envelope
  // ending in "data":{}}.
  return R"({"meta":{"type":"uidesc","timestamp":5},"data":)" + data + "}";
}

// Ends the queued request of data as the transport would: with body received and status.
inline void CompleteFetch(const std::shared_ptr<ZQAbstractServerData>& data, int status,
                          const std::string& body) {
  // The object is first brought into the state of a finished transfer, because the manager is
  // handed just the object and the status and has to find the body in it. The body replaces
  // whatever was received before.
  data->clearDelegate();
  data->_networkOpInProgress = false;
  data->_receivedData = std::vector<uint8_t>(body.begin(), body.end());
  ZQFetchManager::sharedInstance().serverDataFinishedNetworkOpWithStatus(*data, status);
}

// The queued object of url, or null.
inline std::shared_ptr<ZQAbstractServerData> Queued(const std::string& url) {
  // Compares with the absolute string of the parsed url, so the caller has to spell it the same
  // way. Objects without a url are passed over and the first match is returned.
  for (const std::shared_ptr<ZQAbstractServerData>& data :
       ZQFetchManager::sharedInstance().fetchQueue())
    if (data->_url && data->_url->absoluteString() == url) return data;
  return nullptr;
}

// Puts a page into the fetch cache as if it had been fetched.
inline std::shared_ptr<ZQUIDescription> CachePage(const std::string& url, const std::string& data) {
  auto page = std::make_shared<ZQUIDescription>(URL::Parse(url), 10, 0);
  ZQFetchManager::sharedInstance().queueServerDataForFetchWithPriority(page, 10, 0);
  // Completes the object the manager has in its queue under this url. When none is queued this
  // step is skipped, and the lookup below alone decides the result.
  if (std::shared_ptr<ZQAbstractServerData> queued = Queued(url))
    CompleteFetch(queued, ZQNetworkOpSuccess, PageEnvelope(data));
  // Null when the manager has nothing for the url or the object found is not a page description.
  return std::dynamic_pointer_cast<ZQUIDescription>(
      ZQFetchManager::sharedInstance().serverDataForURL(url));
}
