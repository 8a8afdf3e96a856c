// The process's shared HTTP cookie storage: cookies by (name, domain, path), in the order they
// were set. A cookie set with a Domain attribute is stored with a leading "." (".example.com")
// and goes to that domain and its sub-domains; one set without keeps the request's host and goes
// to that host only. The URL connection sends the cookies of a request's URL and stores the
// Set-Cookie lines of every response. Cookies with an expiry are kept in an owner-only file when
// the storage has one; cookies without one last until the process ends. The limits are the
// least a user agent must hold: kMaxCookieBytes a cookie (name and value; a longer one is
// refused), kMaxCookiesPerDomain a domain and kMaxCookies in all, past which the oldest go, so
// that no answer can grow the storage or the requests' Cookie headers without bound. Safe from
// any thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

class URL;

struct HttpCookie {
  std::string name;
  std::string value;
  std::string domain;
  std::string path = "/";
  std::optional<double> expires;  // seconds since 1970; nothing: a session cookie
  bool secure = false;
  bool httpOnly = false;
};

class CookieStorage {
 public:
  static constexpr size_t kMaxCookieBytes = 4096;
  static constexpr size_t kMaxCookiesPerDomain = 50;
  static constexpr size_t kMaxCookies = 3000;
  // A Cookie header stops before it would grow past this; the older cookies come first.
  static constexpr size_t kMaxCookieHeaderBytes = 64 * 1024;

  // Replaces a cookie with the same name, domain and path (it keeps its age); false for a cookie
  // over kMaxCookieBytes.
  bool SetCookie(const HttpCookie& cookie);
  std::vector<HttpCookie> GetCookies() const;
  // Deletes the cookie with that name, domain and path; false when there was none.
  bool DeleteCookie(const HttpCookie& cookie);
  // Deletes every cookie of that name and domain (as stored); the number deleted.
  int DeleteCookies(const std::string& name, const std::string& domain);
  void Clear();

  // Stores the cookies of a response's Set-Cookie values for the URL that answered. A cookie
  // whose Domain does not cover the URL's host is refused; Max-Age wins over Expires, and a past
  // expiry deletes the cookie.
  void SetCookiesFromResponse(const std::vector<std::string>& setCookieValues, const URL& url);
  // The unexpired cookies that go with a request for url (domain, path, secure), in order.
  std::vector<HttpCookie> CookiesForURL(const URL& url) const;
  // "name=value; name2=value2", or "" when none; at most kMaxCookieHeaderBytes.
  std::string CookieHeaderForURL(const URL& url) const;

  // Keeps the cookies with an expiry in path (loaded now, written on every change); "" keeps
  // them in memory only.
  void SetFilePath(const std::string& path);

 private:
  void SaveLocked() const;
  // Stores or replaces the cookie within the limits; false when it is refused.
  bool StoreLocked(const HttpCookie& cookie);

  mutable std::mutex m_Mutex;
  std::vector<HttpCookie> m_Cookies;
  std::string m_Path;
};

CookieStorage& GetSharedCookieStorage();
