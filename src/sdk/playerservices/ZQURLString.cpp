/*
 * Builds page URLs by escaping the base in pieces and then adding parameters to it. Both builders
 * end in urlStringUsingBaseUrl, which shares one "first separator" flag between the base's own
 * query items and the added ones, so that the result has a single "?".
 */
#include "playerservices/ZQURLString.h"

#include <string_view>

#include "platform/linux/URL.h"

namespace {

// The byte must be unsigned: a negative char would index outside kHex. "&" is 0x26 and gives
// "%26".
void AppendHexEscape(unsigned char c, std::string* out) {
  static const char kHex[] = "0123456789ABCDEF";
  out->push_back('%');
  out->push_back(kHex[c >> 4]);
  out->push_back(kHex[c & 15]);
}

}  // namespace

void ZQAppendQueryEscaped(const std::string& text, std::string* out) {
  for (unsigned char c : text) {
    const bool keep =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::string_view("-_.~!*'();:@$,/?[]").find(static_cast<char>(c)) != std::string_view::npos;
    if (keep)
      out->push_back(static_cast<char>(c));
    else
      AppendHexEscape(c, out);
  }
}

void ZQAppendEscapedChars(const std::string& text, std::string_view special, std::string* out) {
  for (unsigned char c : text) {
    if (special.find(static_cast<char>(c)) != std::string_view::npos)
      AppendHexEscape(c, out);
    else
      out->push_back(static_cast<char>(c));
  }
}

std::optional<std::string> urlStringUsingBaseUrl(const std::string& baseUrl,
                                                 const std::optional<PlatformValue>& params) {
  // Traced: base "p?a=1&b=2" with c = "x y" gives "p?a=1&b=2&c=x%20y".
  const size_t question = baseUrl.find('?');
  if (question != std::string::npos && baseUrl.find('?', question + 1) != std::string::npos)
    return std::nullopt;
  std::string result = AddPercentEscapes(baseUrl.substr(0, question));
  bool first = true;
  if (question != std::string::npos) {
    // The base's own items stay as they were written, separators included.
    const std::string query = baseUrl.substr(question + 1);
    size_t start = 0;
    // Runs at least once, so a base ending in "?" keeps it as one empty item: "p?" with c = "1"
    // gives "p?&c=1".
    for (;;) {
      const size_t end = query.find('&', start);
      result += first ? '?' : '&';
      first = false;
      result +=
          AddPercentEscapes(query.substr(start, end == std::string::npos ? end : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  if (params && params->IsDictionary()) {
    // Insertion order: callers rely on the parameters' order.
    for (const PlatformValue::Entry& entry : params->GetEntries()) {
      // Skipped before the separator is written, so a left-out entry leaves no stray "&".
      if (!entry.second.IsString()) continue;
      result += first ? '?' : '&';
      first = false;
      ZQAppendQueryEscaped(entry.first, &result);
      result += '=';
      ZQAppendQueryEscaped(entry.second.StringValue(), &result);
    }
  }
  return result;
}

std::optional<std::string> urlStringUsingDomain(const std::string& domain, const std::string& path,
                                                const std::optional<PlatformValue>& params) {
  // No slash is added between the two: either domain or path must bring it.
  return urlStringUsingBaseUrl(domain + path, params);
}
