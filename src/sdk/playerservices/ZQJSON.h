// The SDK's JSON reader and writer, over property-list values: objects are dictionaries that keep
// the text's key order, integers stay integers, Booleans stay Booleans (a "nocache" written as
// true reads back as true, not 1), numbers with a fraction or exponent are numbers.
#pragma once

#include <optional>
#include <string>

#include "platform/linux/PlatformValue.h"

// Nothing for text that is not one JSON value (or nests deeper than 512 levels); error (when
// given) then says why.
std::optional<PlatformValue> ZQJSONRead(const std::string& text, std::string* error = nullptr);
// Data is written as base64 text, dates as their seconds since 1970, coded objects as their
// fields.
std::string ZQJSONWrite(const PlatformValue& value);
void ZQJSONAppend(const PlatformValue& value, std::string* out);
