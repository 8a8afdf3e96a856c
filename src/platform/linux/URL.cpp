/*
 * Splits URL text into parts once, at parse time, so the accessors only hand out stored strings.
 * Parse fills the fields through a libcurl URL handle; Resolve lets such a handle combine base and
 * reference, then parses the result again. Two free functions handle host settings and percent
 * escapes on plain strings.
 */
#include "platform/linux/URL.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <memory>

namespace {

struct UrlHandleDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

// An absent part and a failed lookup both give "". The text libcurl allocated is copied before
// curl_free releases it.
std::string Part(CURLU* handle, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(handle, part, &text, 0) != CURLUE_OK || text == nullptr) return "";
  std::string value(text);
  curl_free(text);
  return value;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::optional<URL> FromHandle(CURLU* handle) {
  const std::string absolute = Part(handle, CURLUPART_URL);
  if (absolute.empty()) return std::nullopt;
  return URL::Parse(absolute);
}
}  // namespace

std::optional<URL> URL::Parse(const std::string& text) {
  UrlHandle handle(curl_url());
  if (!handle || text.empty()) return std::nullopt;
  // Nonstandard schemes are allowed (page links such as "lantrel-contactimage://1"); blanks and
  // other characters a URL cannot hold are refused, as the platform refuses them.
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
      CURLUE_OK)
    return std::nullopt;
  URL url;
  url.m_Absolute = text;
  url.m_Scheme = Lower(Part(handle.get(), CURLUPART_SCHEME));
  url.m_Host = Lower(Part(handle.get(), CURLUPART_HOST));
  url.m_Path = Part(handle.get(), CURLUPART_PATH);
  if (url.m_Path.empty()) url.m_Path = "/";
  url.m_Query = Part(handle.get(), CURLUPART_QUERY);
  const std::string port = Part(handle.get(), CURLUPART_PORT);
  url.m_ExplicitPort = !port.empty();
  if (url.m_ExplicitPort) {
    url.m_Port = std::atoi(port.c_str());
  } else {
    char* defaulted = nullptr;
    // Asks for the scheme's usual port, such as 443 for https. m_ExplicitPort stays false, so
    // hostAndPort leaves it out; a scheme without a known port keeps 0.
    if (curl_url_get(handle.get(), CURLUPART_PORT, &defaulted, CURLU_DEFAULT_PORT) == CURLUE_OK &&
        defaulted != nullptr) {
      url.m_Port = std::atoi(defaulted);
      curl_free(defaulted);
    }
  }
  if (url.m_Scheme.empty()) return std::nullopt;
  return url;
}

std::optional<URL> URL::Resolve(const std::string& reference) const {
  UrlHandle handle(curl_url());
  if (!handle) return std::nullopt;
  // Setting a second URL on the same handle makes libcurl resolve it against the first, so the
  // base has to go in before the reference.
  if (curl_url_set(handle.get(), CURLUPART_URL, m_Absolute.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
          CURLUE_OK ||
      curl_url_set(handle.get(), CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
          CURLUE_OK)
    return std::nullopt;
  return FromHandle(handle.get());
}

std::string URL::hostAndPort() const {
  return m_ExplicitPort ? m_Host + ":" + std::to_string(m_Port) : m_Host;
}

std::vector<std::string> URL::pathComponents() const {
  std::vector<std::string> parts{"/"};
  size_t start = 1;
  while (start < m_Path.size()) {
    size_t end = m_Path.find('/', start);
    if (end == std::string::npos) end = m_Path.size();
    // Empty segments are skipped: "/a//b/" gives "/", "a", "b".
    if (end > start) parts.push_back(m_Path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string HostWithoutPort(const std::string& hostAndPort) {
  std::string host = hostAndPort;
  const size_t colon = host.rfind(':');
  // Text with a "]" is left whole, since the colons in a bracketed IPv6 host such as "[::1]" are
  // not port separators.
  if (colon != std::string::npos && host.find(']') == std::string::npos) host.erase(colon);
  return Lower(host);
}

std::string AddPercentEscapes(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  static const std::string kKept = "-._~!*'();:@&=+$,/?#[]";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (std::isalnum(c) || kKept.find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half of the byte first: a blank, 0x20, becomes "%20". As "%" is not kept either, text
      // already escaped is escaped again, "%20" to "%2520".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}
