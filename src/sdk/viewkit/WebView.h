// The headless web view: it renders nothing, keeps what it was asked to load (an HTML string
// with its base URL, or a URL) and tells its delegate that loading finished on the next
// run-loop turn. The embedded video page finds its play button among the view's subviews,
// which a test may add.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "viewkit/View.h"

namespace viewkit {

class WebView;

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual void webViewDidFinishLoad(WebView&) {}
};

class WebView : public View {
 public:
  explicit WebView(const Rect& frame = Rect()) : View(frame) {}
  std::string ClassName() const override { return "WebView"; }

  WebViewDelegate* delegate = nullptr;  // not retained
  void loadHTMLString(const std::string& html, const std::optional<std::string>& baseURL);
  void loadRequest(const std::string& url);
  const std::string& loadedHTML() const { return m_HTML; }
  const std::optional<std::string>& baseURL() const { return m_BaseURL; }
  const std::string& loadedURL() const { return m_URL; }
  int loadCount() const { return m_Loads; }
  void DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const override;

 private:
  void FinishLater();
  std::string m_HTML;
  std::optional<std::string> m_BaseURL;
  std::string m_URL;
  int m_Loads = 0;
};

}  // namespace viewkit
