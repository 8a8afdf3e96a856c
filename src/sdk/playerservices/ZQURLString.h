// URL strings built from a base and query parameters (page links with added parameters, the
// offers' post URL), and the escaping of one query key or value that form posts share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/PlatformValue.h"

// Escapes a query key or value: letters, digits and "-_.~!*'();:@$,/?[]" stay; "&", "=", "+",
// "#" and "%", blanks (%20), other punctuation and every byte of a non-ASCII character become
// %XX, so a value cannot add parameters or change on the server's side.
void ZQAppendQueryEscaped(const std::string& text, std::string* out);
// Escapes as %XX only the bytes in special and keeps every other byte, for a value whose other
// characters the caller's own check still judges.
void ZQAppendEscapedChars(const std::string& text, std::string_view special, std::string* out);

// urlStringUsingBaseUrl:andParams: the base (escaped as a URL; its own query items kept in
// their order) followed by the string parameters of the dictionary in its order, "?" before the
// first and "&" before the others. Keys and values that are not strings are left out. Nothing
// for a base with two or more "?".
std::optional<std::string> urlStringUsingBaseUrl(const std::string& baseUrl,
                                                 const std::optional<PlatformValue>& params);
// urlStringUsingDomain:andPath:andParams: domain and path joined, then as above.
std::optional<std::string> urlStringUsingDomain(const std::string& domain, const std::string& path,
                                                const std::optional<PlatformValue>& params);
