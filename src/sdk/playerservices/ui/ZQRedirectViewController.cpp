#include "playerservices/ui/ZQRedirectViewController.h"

#include "platform/UrlOpening.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ui/ZQBlockUIViewController.h"
#include "viewkit/ImageView.h"

ZQRedirectViewController::ZQRedirectViewController(const void* redirectDelegate,
                                                   std::optional<URL> redirectUrl)
    : delegate(redirectDelegate), _redirectUrl(std::move(redirectUrl)) {}

ZQRedirectViewController::~ZQRedirectViewController() {
  if (m_Connection != nullptr) m_Connection->Cancel();
  ZQReleaseLayerView(*this, _activityIndicator.get());
}

void ZQRedirectViewController::loadView() {
  auto layer = viewkit::MakeView<viewkit::View>(ZQApplicationFrame());
  layer->backgroundColor = viewkit::Color{0, 0, 0, 1};
  layer->opaque = false;
  layer->alpha = 0.8f;
  layer->userInteractionEnabled = true;
  setView(layer);
  _activityIndicator = ZQMakeLayerSpinner(*layer, viewkit::kActivityIndicatorWhite);
}

void ZQRedirectViewController::viewDidLoad() {
  if (!_redirectUrl) return;
  URLRequest request;
  request.url = *_redirectUrl;
  request.caFile = GetIntegrationSettings().caFile;
  m_Connection = URLConnection::Start(std::move(request), this, ZQGetMainRunLoop());
  // The platform reports the first request too, with no redirect response: from here on the
  // field holds only an address that redirected (none when nothing did).
  _redirectUrl.reset();
  if (m_Connection == nullptr) {
    // No connection could be made (another scheme): the same end as a failed request.
    ZQLog("[ZQRedirectViewController] The link could not be requested");
    QueueCompletion();
  }
}

std::optional<URLRequest> ZQRedirectViewController::connectionWillSendRequest(
    URLConnection&, URLRequest request, const URLResponse& response) {
  // Called for redirects only: the address that answered with the redirect.
  _redirectUrl = response.url;
  return request;
}

void ZQRedirectViewController::connectionDidFinishLoading(URLConnection&) {
  std::weak_ptr<viewkit::ViewController> weak = weak_from_this();
  ZQPerformOnMainThread([weak] {
    if (auto self = std::static_pointer_cast<ZQRedirectViewController>(weak.lock()))
      self->openFinalRedirectLinkUrl();
  });
}

void ZQRedirectViewController::connectionDidFailWithError(URLConnection&, const URLError& error) {
  ZQLog("[ZQRedirectViewController] " + error.description);
  QueueCompletion();
}

void ZQRedirectViewController::QueueCompletion() {
  if (!_redirectDidComplete || delegate == nullptr) return;
  std::weak_ptr<viewkit::ViewController> weak = weak_from_this();
  ZQPerformOnMainThread([weak] {
    auto self = std::static_pointer_cast<ZQRedirectViewController>(weak.lock());
    if (self == nullptr || self->delegate == nullptr || !self->_redirectDidComplete) return;
    std::function<void()> complete = self->_redirectDidComplete;
    complete();
  });
}

void ZQRedirectViewController::openFinalRedirectLinkUrl() {
  QueueCompletion();
  if (_redirectUrl) {
    // The address comes from a server: only what the opener accepts (http, https, mailto)
    // leaves the game; anything else is logged and dropped there.
    OpenURLExternally(_redirectUrl->absoluteString());
    _redirectUrl.reset();
  }
}
