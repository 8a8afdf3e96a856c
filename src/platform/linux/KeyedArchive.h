// The keyed archive of the player-services stores: one value tree written as JSON that a standard
// tool reads. Plain JSON carries null, Booleans, integers, numbers (always with a fraction or an
// exponent, so they read back as numbers), text, arrays and dictionaries; the kinds JSON lacks are
// objects with a "$class" tag: {"$class":"NSData","base64":...}, {"$class":"NSDate","time":
// seconds since 2001}, and coded objects {"$class":<class name>, fields...}. A dictionary key that
// begins with "$" is written with one more "$" in front. Dictionaries keep their order.
//
//   {"$archiver":"KorvaKeyedArchive","$version":1,"root":<value>}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/PlatformValue.h"

// sizeHint: the bytes to reserve (the size of the last archive of the same store, say).
std::string EncodeKeyedArchive(const PlatformValue& root, size_t sizeHint = 0);
// Nothing for text that is not such an archive (damaged, truncated, another format).
std::optional<PlatformValue> DecodeKeyedArchive(const std::string& text);

// The archive written atomically, owner-only (AtomicFile.h).
bool WriteKeyedArchiveFile(const std::string& path, const PlatformValue& root,
                           std::string* error = nullptr);
// Nothing for a missing, unreadable or damaged file.
std::optional<PlatformValue> ReadKeyedArchiveFile(const std::string& path);

// JSON pieces shared with the plain JSON writer: a string with its escapes; the shortest text
// that reads back as the same double, always with a fraction or exponent (non-finite: null);
// bytes as base64.
void AppendJsonString(const std::string& text, std::string* out);
void AppendJsonDouble(double value, std::string* out);
std::string EncodeBase64(const std::vector<uint8_t>& bytes);

// The one writer of a value tree as JSON, for the archive's form and the plain form of the
// services' JSON: null, Booleans, integers, numbers, text and arrays are written alike, and the
// kinds that the two forms spell their own ways (data, dates, dictionaries, coded objects) go to
// the form's functions, which write what those hold through the same writer again.
struct JsonForm {
  void (*appendData)(const PlatformValue& value, std::string* out);
  void (*appendDate)(const PlatformValue& value, std::string* out);
  void (*appendDictionary)(const PlatformValue& value, std::string* out);
  void (*appendObject)(const PlatformValue& value, std::string* out);
};
void AppendValueJson(const PlatformValue& value, const JsonForm& form, std::string* out);

// Appends the JSON of one value in the archive's form.
void AppendArchiveJson(const PlatformValue& value, std::string* out);
