// Showing web pages: OpenURLExternally hands a URL to the system's opener (on this player a
// recorder that keeps what was opened, or one installed by the host), and WebViewController is
// the model of a full-window web page with a close button over the game.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Whether a URL may leave the game: an http, https or mailto URL without control characters or
// spaces. Anything else (file:, javascript:, custom schemes) is refused.
bool IsOpenableURL(const std::string& url);
// Hands an openable URL to the opener and answers true; a refused one is logged and dropped.
// The URL is passed as one value and never reaches a shell.
bool OpenURLExternally(const std::string& url);

typedef std::function<void(const std::string& url)> URLOpener;
// Installs the opener (empty: back to the recorder).
void SetURLOpener(URLOpener opener);
// What the recorder received, oldest first.
std::vector<std::string> GetOpenedURLs();
void ClearOpenedURLs();

// Text as HTML character data: & < > " ' become entities.
std::string EscapeHTML(const std::string& text);

// The status bar over the game; the web view shows it while a page is up.
bool IsStatusBarHidden();
void SetStatusBarHidden(bool hidden);

class WebViewController {
 public:
  // setPlayerPause(0) is called when the page is closed, so that the game runs again.
  explicit WebViewController(std::function<void(int)> setPlayerPause);
  ~WebViewController();  // takes the page and the button down

  // Puts the page and its close button up, shows the status bar and loads the URL.
  void Load(const std::string& url);
  // The close button: takes both down, hides the status bar, runs the game again.
  void Close();
  // A failed load shows an error page with the failure's description, escaped.
  void DidFailLoad(const std::string& description);

  bool IsShown() const { return m_Shown; }
  const std::string& GetURL() const { return m_URL; }
  const std::string& GetPageHTML() const { return m_PageHTML; }  // empty unless an error page

  static std::string MakeErrorPage(const std::string& description);

 private:
  std::function<void(int)> m_SetPlayerPause;
  bool m_Shown = false;
  std::string m_URL;
  std::string m_PageHTML;
};
