/*
 * Turns Set-Cookie lines into HttpCookie records, keeps them in one vector, and picks those that
 * go with a request's URL. A response's lines pass through ParseSetCookie and then StoreLocked or
 * an erase; a request reads them back through CookiesForURL, whose result CookieHeaderForURL joins
 * into a header. The vector and the file path share m_Mutex, which the methods ending in Locked
 * expect the caller to hold. With a path set, SaveLocked rewrites the file after cookies are set
 * or deleted, and SetFilePath is where it is read.
 */
#include "platform/linux/CookieStorage.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/linux/KeyedArchive.h"
#include "platform/linux/URL.h"
#include "platform/linux/WallClock.h"

namespace {

// The domain is compared as stored, so "example.com" and ".example.com" are two cookies here,
// though BareDomain counts them toward the same limit.
bool SameCookie(const HttpCookie& a, const HttpCookie& b) {
  return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

std::string Trim(const std::string& text) {
  size_t start = 0, end = text.size();
  while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(start, end - start);
}

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values, which a plain char above 127 can give; hence
  // the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The host is the domain, or (for a domain stored with a leading ".") ends in it.
bool DomainMatches(const std::string& host, const std::string& domain) {
  if (domain.empty()) return false;
  if (domain[0] != '.') return host == domain;
  const std::string bare = domain.substr(1);
  return host == bare || (host.size() > domain.size() &&
                          host.compare(host.size() - domain.size(), domain.size(), domain) == 0);
}

std::string BareDomain(const std::string& domain) {
  return !domain.empty() && domain[0] == '.' ? domain.substr(1) : domain;
}

// A prefix counts only when it ends at a path segment: "/foo" matches "/foo" and "/foo/bar" but
// not "/foobar", where the character after the prefix is "b".
bool PathMatches(const std::string& requestPath, const std::string& cookiePath) {
  if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0) return false;
  return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' ||
         requestPath[cookiePath.size()] == '/';
}

// A cookie without an expiry never expires. A time equal to now already counts as past, which is
// what lets Max-Age=0 delete.
bool Expired(const HttpCookie& cookie, double now) {
  return cookie.expires && *cookie.expires <= now;
}

// Gives nothing for a line to ignore. A cookie that is already past its expiry is still returned,
// with *deletes set, because the caller needs its name, domain and path to find the stored one.
std::optional<HttpCookie> ParseSetCookie(const std::string& line, const URL& url, double now,
                                         bool* deletes) {
  *deletes = false;
  std::vector<std::string> parts;
  size_t start = 0;
  // With "<=" even an empty line yields one empty part, so parts[0] below exists; "a=b;" yields
  // "a=b" and "".
  while (start <= line.size()) {
    size_t end = line.find(';', start);
    if (end == std::string::npos) end = line.size();
    parts.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  const size_t equals = parts[0].find('=');
  if (equals == std::string::npos) return std::nullopt;
  HttpCookie cookie;
  cookie.name = Trim(parts[0].substr(0, equals));
  cookie.value = Trim(parts[0].substr(equals + 1));
  if (cookie.name.empty()) return std::nullopt;
  cookie.domain = url.host();
  // The default path: the request path up to its last "/".
  const size_t slash = url.path().rfind('/');
  // "/a/b" gives "/a"; "/a" gives "/".
  cookie.path = slash == 0 || slash == std::string::npos ? "/" : url.path().substr(0, slash);
  std::optional<double> maxAge, expires;
  for (size_t i = 1; i < parts.size(); ++i) {
    const size_t eq = parts[i].find('=');
    // Without a "=", eq is npos and substr takes the whole part, so a bare "Secure" gets its name
    // here too.
    const std::string name = Lower(Trim(parts[i].substr(0, eq)));
    const std::string value = eq == std::string::npos ? "" : Trim(parts[i].substr(eq + 1));
    if (name == "max-age") {
      char* end = nullptr;
      const long long seconds = std::strtoll(value.c_str(), &end, 10);
      // strtoll stops at the terminator for an empty value as well, hence the first test. "12x"
      // stops at the "x" and is ignored; zero or a negative number gives a time no later than now,
      // so the cookie deletes.
      if (!value.empty() && *end == '\0') maxAge = now + static_cast<double>(seconds);
    } else if (name == "expires") {
      const time_t when = curl_getdate(value.c_str(), nullptr);
      if (when != -1) expires = static_cast<double>(when);
    } else if (name == "domain" && !value.empty()) {
      std::string domain = Lower(value[0] == '.' ? value.substr(1) : value);
      // For host "a.example.com", "example.com" is accepted and "b.example.com" drops the whole
      // line; it does not fall back to a host-only cookie.
      if (!DomainMatches(url.host(), "." + domain)) return std::nullopt;
      cookie.domain = "." + domain;
    } else if (name == "path" && !value.empty() && value[0] == '/') {
      cookie.path = value;
    } else if (name == "secure") {
      cookie.secure = true;
    } else if (name == "httponly") {
      cookie.httpOnly = true;
    }
  }
  // Decided after the loop, so the order of the two attributes in the line does not matter.
  cookie.expires = maxAge ? maxAge : expires;
  *deletes = Expired(cookie, now);
  return cookie;
}

PlatformValue CookieToValue(const HttpCookie& cookie) {
  PlatformValue value = PlatformValue::Dictionary();
  value.Set("name", PlatformValue::String(cookie.name));
  value.Set("value", PlatformValue::String(cookie.value));
  value.Set("domain", PlatformValue::String(cookie.domain));
  value.Set("path", PlatformValue::String(cookie.path));
  // SaveLocked passes only cookies that have an expiry, so the 0.0 does not reach the file from
  // there.
  value.Set("expires", PlatformValue::Number(cookie.expires.value_or(0.0)));
  value.Set("secure", PlatformValue::Bool(cookie.secure));
  value.Set("httpOnly", PlatformValue::Bool(cookie.httpOnly));
  return value;
}

// An entry without a string name, a string domain and a numeric expiry is dropped. The other
// fields keep HttpCookie's defaults when absent, so the path becomes "/".
std::optional<HttpCookie> CookieFromValue(const PlatformValue& value) {
  const PlatformValue* name = value.Find("name");
  const PlatformValue* domain = value.Find("domain");
  const PlatformValue* expires = value.Find("expires");
  if (name == nullptr || domain == nullptr || expires == nullptr || !name->IsString() ||
      !domain->IsString() || !expires->IsNumber())
    return std::nullopt;
  HttpCookie cookie;
  cookie.name = name->StringValue();
  cookie.domain = domain->StringValue();
  if (const PlatformValue* v = value.Find("value")) cookie.value = v->StringValue();
  if (const PlatformValue* p = value.Find("path")) cookie.path = p->StringValue();
  cookie.expires = expires->NumberValue();
  if (const PlatformValue* s = value.Find("secure")) cookie.secure = s->BoolValue();
  if (const PlatformValue* h = value.Find("httpOnly")) cookie.httpOnly = h->BoolValue();
  return cookie;
}

}  // namespace

// Needs m_Mutex held and leaves saving to the caller. A replacement happens in place, so the count
// does not grow and the limits below need no check.
bool CookieStorage::StoreLocked(const HttpCookie& cookie) {
  if (cookie.name.size() + cookie.value.size() > kMaxCookieBytes) return false;
  auto it = std::find_if(m_Cookies.begin(), m_Cookies.end(),
                         [&](const HttpCookie& c) { return SameCookie(c, cookie); });
  if (it != m_Cookies.end()) {
    *it = cookie;
    return true;
  }
  m_Cookies.push_back(cookie);
  // The list is in the order the cookies were first set: the oldest of the domain (with or
  // without the leading ".") and then of all go first.
  const std::string domain = BareDomain(cookie.domain);
  size_t sameDomain = 0;
  for (const HttpCookie& c : m_Cookies) sameDomain += BareDomain(c.domain) == domain;
  // The new cookie is at the back, so it is the last candidate: with 51 cookies of the domain, the
  // first of them in the list goes and the loop ends.
  for (auto at = m_Cookies.begin(); sameDomain > kMaxCookiesPerDomain && at != m_Cookies.end();) {
    if (BareDomain(at->domain) == domain) {
      at = m_Cookies.erase(at);
      --sameDomain;
    } else {
      ++at;
    }
  }
  if (m_Cookies.size() > kMaxCookies)
    m_Cookies.erase(m_Cookies.begin(),
                    m_Cookies.begin() + static_cast<ptrdiff_t>(m_Cookies.size() - kMaxCookies));
  return true;
}

bool CookieStorage::SetCookie(const HttpCookie& cookie) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (!StoreLocked(cookie)) return false;
  SaveLocked();
  return true;
}

std::vector<HttpCookie> CookieStorage::GetCookies() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Cookies;
}

bool CookieStorage::DeleteCookie(const HttpCookie& cookie) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const size_t before = m_Cookies.size();
  std::erase_if(m_Cookies, [&](const HttpCookie& c) { return SameCookie(c, cookie); });
  if (m_Cookies.size() == before) return false;
  SaveLocked();
  return true;
}

int CookieStorage::DeleteCookies(const std::string& name, const std::string& domain) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const size_t removed = std::erase_if(
      m_Cookies, [&](const HttpCookie& c) { return c.name == name && c.domain == domain; });
  if (removed != 0) SaveLocked();
  return static_cast<int>(removed);
}

// Forgets the path too and does not save, so the file keeps what was last written and later
// changes stay in memory until SetFilePath is called again.
void CookieStorage::Clear() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Cookies.clear();
  m_Path.clear();
}

void CookieStorage::SetCookiesFromResponse(const std::vector<std::string>& setCookieValues,
                                           const URL& url) {
  const double now = WallClock::SecondsSince1970();
  std::lock_guard<std::mutex> lock(m_Mutex);
  bool changed = false;
  for (const std::string& line : setCookieValues) {
    bool deletes = false;
    std::optional<HttpCookie> cookie = ParseSetCookie(line, url, now, &deletes);
    if (!cookie) continue;
    if (deletes) {
      auto it = std::find_if(m_Cookies.begin(), m_Cookies.end(),
                             [&](const HttpCookie& c) { return SameCookie(c, *cookie); });
      // Deleting a cookie that is not stored changes nothing and so causes no write.
      if (it == m_Cookies.end()) continue;
      m_Cookies.erase(it);
    } else if (!StoreLocked(*cookie)) {
      continue;
    }
    changed = true;
  }
  // One write covers the whole response, however many lines it had.
  if (changed) SaveLocked();
}

std::vector<HttpCookie> CookieStorage::CookiesForURL(const URL& url) const {
  const double now = WallClock::SecondsSince1970();
  std::lock_guard<std::mutex> lock(m_Mutex);
  std::vector<HttpCookie> matching;
  for (const HttpCookie& cookie : m_Cookies) {
    // Expired cookies are passed over, not erased: this method is const and leaves the list as it
    // is.
    if (Expired(cookie, now) || !DomainMatches(url.host(), cookie.domain) ||
        !PathMatches(url.path(), cookie.path) || (cookie.secure && !url.isHttps()))
      continue;
    matching.push_back(cookie);
  }
  return matching;
}

// Takes no lock itself: CookiesForURL does, and std::mutex must not be locked twice by one thread.
std::string CookieStorage::CookieHeaderForURL(const URL& url) const {
  std::string header;
  for (const HttpCookie& cookie : CookiesForURL(url)) {
    // Two bytes for "; " except before the first, one for "=". With "a=1" in place, "b=2" adds
    // 2+1+1+1 = 5 and makes 8 bytes.
    const size_t grows = (header.empty() ? 0 : 2) + cookie.name.size() + 1 + cookie.value.size();
    if (header.size() + grows > kMaxCookieHeaderBytes) break;
    if (!header.empty()) header += "; ";
    header += cookie.name + "=" + cookie.value;
  }
  return header;
}

void CookieStorage::SetFilePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  // Set before reading, so a missing or unreadable file still becomes the target of the next save.
  m_Path = path;
  if (path.empty()) return;
  std::optional<PlatformValue> stored = ReadKeyedArchiveFile(path);
  if (!stored || !stored->IsArray()) return;
  const double now = WallClock::SecondsSince1970();
  for (const PlatformValue& value : stored->GetItems()) {
    std::optional<HttpCookie> cookie = CookieFromValue(value);
    if (!cookie || Expired(*cookie, now)) continue;
    auto it = std::find_if(m_Cookies.begin(), m_Cookies.end(),
                           [&](const HttpCookie& c) { return SameCookie(c, *cookie); });
    // A cookie already in memory wins over the file's copy; the rest are appended under the usual
    // limits.
    if (it == m_Cookies.end()) StoreLocked(*cookie);
  }
}

// Writes the whole list anew each time, leaving out session cookies. Needs m_Mutex held.
void CookieStorage::SaveLocked() const {
  if (m_Path.empty()) return;
  PlatformValue items = PlatformValue::Array();
  for (const HttpCookie& cookie : m_Cookies)
    if (cookie.expires) items.Append(CookieToValue(cookie));
  WriteKeyedArchiveFile(m_Path, items);
}

// Never destroyed: the SDK may be released from a static destructor that runs after this
// object's would have (one of an object made before it), and must find it whole.
CookieStorage& GetSharedCookieStorage() {
  static CookieStorage& storage = *new CookieStorage();
  return storage;
}
