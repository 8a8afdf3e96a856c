// The process's shared HTTP cookie storage: cookies by (name, domain, path), in the order they
// were set. A cookie set with a Domain attribute is stored with its domain as given, usually
// with a leading "." (".example.com"); one set without keeps the request's host. Safe from any
// thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

struct HttpCookie {
  std::string name;
  std::string value;
  std::string domain;
  std::string path = "/";
};

class CookieStorage {
 public:
  // Replaces a cookie with the same name, domain and path.
  void SetCookie(const HttpCookie& cookie);
  std::vector<HttpCookie> GetCookies() const;
  // Deletes the cookie with that name, domain and path; false when there was none.
  bool DeleteCookie(const HttpCookie& cookie);
  void Clear();

 private:
  mutable std::mutex m_Mutex;
  std::vector<HttpCookie> m_Cookies;
};

CookieStorage& GetSharedCookieStorage();
