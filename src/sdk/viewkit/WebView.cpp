/*
 * Records what was asked for and reports completion through the delegate, with no loading in
 * between. Each load call queues its own notice, so two quick loads give two callbacks.
 */
#include "viewkit/WebView.h"

#include "platform/linux/RunLoop.h"
#include "viewkit/Animations.h"
#include "viewkit/Label.h"

namespace viewkit {

void WebView::loadHTMLString(const std::string& html, const std::optional<std::string>& baseURL) {
  m_HTML = html;
  m_BaseURL = baseURL;
  m_URL.clear();
  ++m_Loads;
  FinishLater();
}

void WebView::loadRequest(const std::string& url) {
  m_URL = url;
  m_HTML.clear();
  ++m_Loads;
  FinishLater();
}

void WebView::FinishLater() {
  // A weak pointer lets the view die before the posted call runs; the call then does nothing.
  std::weak_ptr<View> weak = weak_from_this();
  auto finish = [weak] {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (self != nullptr && self->delegate != nullptr) self->delegate->webViewDidFinishLoad(*self);
  };
  // Without a run loop the delegate is called before the load call returns.
  if (RunLoop* loop = GetViewKitRunLoop())
    loop->Post(finish);
  else
    finish();
}

void WebView::DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const {
  if (!m_URL.empty()) fields->push_back({"url", JSONQuote(m_URL)});
}

}  // namespace viewkit
