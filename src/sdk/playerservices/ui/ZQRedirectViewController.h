// Follows an affiliate link through its HTTP redirects behind a dimmed screen with a spinner,
// then opens the last address that redirected with the system and runs its creator's
// completion. The creator adds the view to the top window, in front, and drops the controller
// once the completion ran.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/linux/URL.h"
#include "platform/linux/URLConnection.h"
#include "viewkit/ViewController.h"

class ZQRedirectViewController : public viewkit::ViewController, public URLConnectionDelegate {
 public:
  // initWithDelegate:andRedirectUrl: (the delegate is not retained).
  ZQRedirectViewController(const void* delegate, std::optional<URL> redirectUrl);
  ~ZQRedirectViewController() override;

  // The completion (the creator's affiliateRedirectComplete): queued for a later turn of the
  // main loop while a delegate is set.
  void setRedirectDidComplete(std::function<void()> selector) {
    _redirectDidComplete = std::move(selector);
  }
  const void* delegate = nullptr;

  void loadView() override;
  void viewDidLoad() override;
  void openFinalRedirectLinkUrl();

  std::optional<URLRequest> connectionWillSendRequest(URLConnection& connection, URLRequest request,
                                                      const URLResponse& response) override;
  void connectionDidFinishLoading(URLConnection& connection) override;
  void connectionDidFailWithError(URLConnection& connection, const URLError& error) override;

  const std::optional<URL>& redirectUrl() const { return _redirectUrl; }
  viewkit::View* activityIndicator() const { return _activityIndicator.get(); }

 private:
  void QueueCompletion();

  std::shared_ptr<viewkit::View> _activityIndicator;
  std::optional<URL> _redirectUrl;
  std::function<void()> _redirectDidComplete;
  // The running request (the platform's connection lives while it runs; held here for that).
  std::shared_ptr<URLConnection> m_Connection;
};
