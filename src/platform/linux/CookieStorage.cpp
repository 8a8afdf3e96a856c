#include "platform/linux/CookieStorage.h"

namespace {
bool SameCookie(const HttpCookie& a, const HttpCookie& b) {
  return a.name == b.name && a.domain == b.domain && a.path == b.path;
}
}  // namespace

void CookieStorage::SetCookie(const HttpCookie& cookie) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  for (HttpCookie& existing : m_Cookies) {
    if (SameCookie(existing, cookie)) {
      existing = cookie;
      return;
    }
  }
  m_Cookies.push_back(cookie);
}

std::vector<HttpCookie> CookieStorage::GetCookies() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Cookies;
}

bool CookieStorage::DeleteCookie(const HttpCookie& cookie) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const size_t before = m_Cookies.size();
  std::erase_if(m_Cookies, [&](const HttpCookie& c) { return SameCookie(c, cookie); });
  return m_Cookies.size() != before;
}

void CookieStorage::Clear() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Cookies.clear();
}

CookieStorage& GetSharedCookieStorage() {
  static CookieStorage storage;
  return storage;
}
