/*
 * Filters URLs before they leave the game and keeps the state of the in-game web page.
 * OpenURLExternally passes a URL that IsOpenableURL accepts either to the installed opener or,
 * without one, to a list that GetOpenedURLs returns. One mutex guards the opener and the list.
 * WebViewController works apart from these: it records what is shown and switches the shared
 * status bar flag.
 */
#include "platform/UrlOpening.h"

#include <strings.h>

#include <cstring>
#include <mutex>

#include "core/Logging.h"

namespace {

std::mutex g_Mutex;
URLOpener g_Opener;
std::vector<std::string> g_Opened;
bool g_StatusBarHidden = true;

}  // namespace

bool IsOpenableURL(const std::string& url) {
  // The bytes are read as unsigned: as signed char, UTF-8 bytes from 0x80 up would be negative and
  // fail the test against 0x20.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  for (const char* scheme : {"http://", "https://", "mailto:"}) {
    const size_t length = strlen(scheme);
    if (url.size() > length && strncasecmp(url.c_str(), scheme, length) == 0) return true;
  }
  return false;
}

bool OpenURLExternally(const std::string& url) {
  if (!IsOpenableURL(url)) {
    LogWarning("OpenURL refused a URL that is not an http, https or mailto address");
    return false;
  }
  // The opener is copied under the lock and called after it is released. Called under the lock, an
  // opener that itself uses SetURLOpener or GetOpenedURLs would deadlock, as std::mutex is not
  // recursive.
  URLOpener opener;
  {
    std::lock_guard<std::mutex> lock(g_Mutex);
    opener = g_Opener;
    if (!opener) g_Opened.push_back(url);
  }
  if (opener) opener(url);
  return true;
}

// A call of OpenURLExternally that has already copied the old opener may still run it after this
// returns.
void SetURLOpener(URLOpener opener) {
  std::lock_guard<std::mutex> lock(g_Mutex);
  g_Opener = std::move(opener);
}

std::vector<std::string> GetOpenedURLs() {
  std::lock_guard<std::mutex> lock(g_Mutex);
  return g_Opened;
}

void ClearOpenedURLs() {
  std::lock_guard<std::mutex> lock(g_Mutex);
  g_Opened.clear();
}

// One pass over the input, so the ampersands of the entities it writes are not escaped again.
std::string EscapeHTML(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool IsStatusBarHidden() { return g_StatusBarHidden; }
void SetStatusBarHidden(bool hidden) { g_StatusBarHidden = hidden; }

WebViewController::WebViewController(std::function<void(int)> setPlayerPause)
    : m_SetPlayerPause(std::move(setPlayerPause)) {}

WebViewController::~WebViewController() { m_Shown = false; }

void WebViewController::Load(const std::string& url) {
  m_Shown = true;
  SetStatusBarHidden(false);
  m_URL = url;
  // Drops the error page of an earlier URL, so that it is not taken for the new one's.
  m_PageHTML.clear();
}

void WebViewController::Close() {
  m_Shown = false;
  SetStatusBarHidden(true);
  // Runs last, so the callback already finds the page closed and the status bar hidden. An empty
  // function is allowed.
  if (m_SetPlayerPause) m_SetPlayerPause(0);
}

// The page stays shown and keeps its URL; Close is still needed to take it down.
void WebViewController::DidFailLoad(const std::string& description) {
  m_PageHTML = MakeErrorPage(description);
}

std::string WebViewController::MakeErrorPage(const std::string& description) {
  // The description may quote the failing URL: as markup it could inject script into the page.
  return "<html><center><font size=+5 color='red'>An error occurred:<br>" +
         EscapeHTML(description) + "</font></center></html>";
}
