/*
 * Turns a PlatformValue tree into archive text and back. Writing starts at EncodeKeyedArchive,
 * which wraps the root in a header object, and descends through AppendValueJson: arrays recurse
 * there, while dictionaries and coded objects leave through kArchiveForm and come back for their
 * children by way of AppendFields. Reading parses the whole text first, then FromJson rebuilds the
 * tree, and one bad node fails the entire read. The two directions share the tag names, the key
 * escaping and kArchiver, so they must change together.
 */
#include "platform/linux/KeyedArchive.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/linux/AtomicFile.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

// Written into every archive and compared on reading, so changing it makes existing files
// unreadable.
const char kArchiver[] = "KorvaKeyedArchive";
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// Copies unescaped stretches in one go: run marks where the pending stretch starts. For a"b the
// quote at index 1 flushes "a", run becomes 2, and the append after the loop adds "b". Bytes from
// 0x80 up pass through unchanged, so UTF-8 stays as it is.
void AppendJsonString(const std::string& text, std::string* out) {
  out->push_back('"');
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Without the unsigned cast, a signed char of 0x80 or more would be negative and pass for a
    // control character.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out->append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out->append("\\\"");
        break;
      case '\\':
        out->append("\\\\");
        break;
      case '\n':
        out->append("\\n");
        break;
      case '\r':
        out->append("\\r");
        break;
      case '\t':
        out->append("\\t");
        break;
      default: {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", c);
        out->append(escape);
      }
    }
  }
  out->append(text, run, std::string::npos);
  out->push_back('"');
}

// Shortest text that reads back as the same double, always marked as a number with a fraction.
void AppendJsonDouble(double value, std::string* out) {
  if (!std::isfinite(value)) {  // JSON has no infinities: the archive keeps them as null
    out->append("null");
    return;
  }
  char buffer[40];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  out->append(text);
  // 3.0 comes out of to_chars as "3", which would read back as an integer; ".0" keeps its kind.
  // Text such as "1e+30" already reads as a floating number.
  if (text.find_first_of(".eE") == std::string_view::npos) out->append(".0");
}

// Packs three bytes into 24 bits and cuts them into four 6-bit indexes; missing bytes count as
// zero and their characters become '='. The single byte 0x4D gives n = 0x4D0000, indexes 19 and
// 16, hence "TQ==".
std::string EncodeBase64(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = (uint32_t{bytes[i]} << 16) |
                       (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                       (i + 2 < bytes.size() ? uint32_t{bytes[i + 2]} : 0);
    out.push_back(kBase64[(n >> 18) & 63]);
    out.push_back(kBase64[(n >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=');
    out.push_back(i + 2 < bytes.size() ? kBase64[n & 63] : '=');
  }
  return out;
}

namespace {

// Collects 6 bits per character and emits a byte once 8 are there. For "TQ==", 19 and 16 make 1232
// with 12 bits; shifting out the 4 spare bits leaves 0x4D. On false, bytes may hold a partial
// result.
bool DecodeBase64(const std::string& text, std::vector<uint8_t>* bytes) {
  if (text.size() % 4 != 0) return false;
  bytes->clear();
  uint32_t n = 0;
  int bits = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '=') {
      // Padding may begin only in the last two places.
      if (i + 2 < text.size()) return false;
      break;
    }
    // The length of 64 keeps the array's terminating NUL out of the search.
    const char* at = std::char_traits<char>::find(kBase64, 64, c);
    if (at == nullptr) return false;
    n = (n << 6) | static_cast<uint32_t>(at - kBase64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes->push_back(static_cast<uint8_t>((n >> bits) & 0xff));
    }
  }
  return true;
}

// Keeps a dictionary's own "$class" key from reading as a tag: it is stored as "$$class", and
// UnescapeKey drops one "$" again.
std::string EscapeKey(const std::string& key) {
  return !key.empty() && key[0] == '$' ? "$" + key : key;
}
std::string UnescapeKey(const std::string& key) {
  return key.size() > 1 && key[0] == '$' && key[1] == '$' ? key.substr(1) : key;
}

// first is false when a class tag already stands in the object, so that even the first field gets
// a comma before it.
void AppendFields(const std::vector<PlatformValue::Entry>& entries, bool first, std::string* out) {
  for (const PlatformValue::Entry& entry : entries) {
    if (!first) out->push_back(',');
    first = false;
    AppendJsonString(EscapeKey(entry.first), out);
    out->push_back(':');
    AppendArchiveJson(entry.second, out);
  }
}

// Returns nothing as soon as any descendant fails, so callers never see a partly rebuilt tree. A
// JSON null is a valid value and differs from that empty result.
std::optional<PlatformValue> FromJson(const OrderedJson& json, int depth) {
  if (depth > 256) return std::nullopt;  // a file nested this deep was not written by us
  switch (json.type()) {
    case OrderedJson::value_t::null:
      return PlatformValue();
    case OrderedJson::value_t::boolean:
      return PlatformValue::Bool(json.get<bool>());
    case OrderedJson::value_t::number_integer:
      return PlatformValue::Integer(json.get<int64_t>());
    // The parser gives non-negative integers this type, so ordinary values such as 5 arrive here.
    // Those above INT64_MAX do not fit kInteger and become doubles, which may round them.
    case OrderedJson::value_t::number_unsigned: {
      const uint64_t value = json.get<uint64_t>();
      if (value > static_cast<uint64_t>(INT64_MAX)) return PlatformValue::Number(double(value));
      return PlatformValue::Integer(static_cast<int64_t>(value));
    }
    case OrderedJson::value_t::number_float:
      return PlatformValue::Number(json.get<double>());
    case OrderedJson::value_t::string:
      return PlatformValue::String(json.get<std::string>());
    case OrderedJson::value_t::array: {
      std::vector<PlatformValue> items;
      items.reserve(json.size());
      for (const OrderedJson& item : json) {
        std::optional<PlatformValue> value = FromJson(item, depth + 1);
        if (!value) return std::nullopt;
        items.push_back(std::move(*value));
      }
      return PlatformValue::Array(std::move(items));
    }
    case OrderedJson::value_t::object: {
      // Only a real tag matches, because dictionary keys beginning with "$" are stored escaped.
      auto tag = json.find("$class");
      if (tag != json.end()) {
        if (!tag->is_string()) return std::nullopt;
        const std::string className = tag->get<std::string>();
        if (className == "NSData") {
          auto base64 = json.find("base64");
          std::vector<uint8_t> bytes;
          if (base64 == json.end() || !base64->is_string() ||
              !DecodeBase64(base64->get<std::string>(), &bytes))
            return std::nullopt;
          return PlatformValue::Data(std::move(bytes));
        }
        if (className == "NSDate") {
          auto time = json.find("time");
          if (time == json.end() || !time->is_number()) return std::nullopt;
          return PlatformValue::Date(time->get<double>());
        }
      }
      // Any class name other than the two handled above becomes a coded object; no tag at all
      // means a dictionary.
      PlatformValue result = tag != json.end() ? PlatformValue::Object(tag->get<std::string>())
                                               : PlatformValue::Dictionary();
      for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() == "$class") continue;
        std::optional<PlatformValue> value = FromJson(it.value(), depth + 1);
        if (!value) return std::nullopt;
        result.Set(UnescapeKey(it.key()), std::move(*value));
      }
      return result;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

// Appends to out without clearing it. Arrays recurse with the same form, so nested values keep the
// caller's spelling.
void AppendValueJson(const PlatformValue& value, const JsonForm& form, std::string* out) {
  switch (value.GetKind()) {
    case PlatformValue::Kind::kNull:
      out->append("null");
      return;
    case PlatformValue::Kind::kBool:
      out->append(value.BoolValue() ? "true" : "false");
      return;
    case PlatformValue::Kind::kInteger: {
      // The longest 64-bit integer takes 20 characters with its sign, so to_chars cannot run out
      // of room.
      char buffer[24];
      auto result = std::to_chars(buffer, buffer + sizeof buffer, value.IntegerValue());
      out->append(buffer, result.ptr);
      return;
    }
    case PlatformValue::Kind::kNumber:
      AppendJsonDouble(value.NumberValue(), out);
      return;
    case PlatformValue::Kind::kString:
      AppendJsonString(value.StringValue(), out);
      return;
    case PlatformValue::Kind::kArray: {
      out->push_back('[');
      bool first = true;
      for (const PlatformValue& item : value.GetItems()) {
        if (!first) out->push_back(',');
        first = false;
        AppendValueJson(item, form, out);
      }
      out->push_back(']');
      return;
    }
    case PlatformValue::Kind::kDictionary:
      form.appendDictionary(value, out);
      return;
    case PlatformValue::Kind::kData:
      form.appendData(value, out);
      return;
    case PlatformValue::Kind::kDate:
      form.appendDate(value, out);
      return;
    case PlatformValue::Kind::kObject:
      form.appendObject(value, out);
      return;
  }
}

namespace {

// The archive's spellings: tagged objects for data and dates, "$"-escaped dictionary keys, and a
// coded object's class tag before its fields.
void AppendArchiveDictionary(const PlatformValue& value, std::string* out) {
  out->push_back('{');
  AppendFields(value.GetEntries(), true, out);
  out->push_back('}');
}

void AppendArchiveData(const PlatformValue& value, std::string* out) {
  out->append("{\"$class\":\"NSData\",\"base64\":\"");
  out->append(EncodeBase64(value.GetBytes()));
  out->append("\"}");
}

void AppendArchiveDate(const PlatformValue& value, std::string* out) {
  out->append("{\"$class\":\"NSDate\",\"time\":");
  AppendJsonDouble(value.NumberValue(), out);
  out->push_back('}');
}

void AppendArchiveObject(const PlatformValue& value, std::string* out) {
  out->append("{\"$class\":");
  AppendJsonString(value.GetClassName(), out);
  AppendFields(value.GetEntries(), false, out);
  out->push_back('}');
}

// The order must follow JsonForm's members: data, date, dictionary, object. All four have the same
// signature, so a swap would still compile.
constexpr JsonForm kArchiveForm = {AppendArchiveData, AppendArchiveDate, AppendArchiveDictionary,
                                   AppendArchiveObject};

}  // namespace

void AppendArchiveJson(const PlatformValue& value, std::string* out) {
  AppendValueJson(value, kArchiveForm, out);
}

std::string EncodeKeyedArchive(const PlatformValue& root, size_t sizeHint) {
  std::string out;
  out.reserve(sizeHint);
  out += "{\"$archiver\":\"";
  out += kArchiver;
  out += "\",\"$version\":1,\"root\":";
  AppendArchiveJson(root, &out);
  out += "}\n";
  return out;
}

// The last parse argument turns exceptions off: malformed text yields a discarded value, which the
// next line rejects. An archiver entry that is not a string merely compares unequal.
std::optional<PlatformValue> DecodeKeyedArchive(const std::string& text) {
  OrderedJson json = OrderedJson::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  auto archiver = json.find("$archiver");
  auto root = json.find("root");
  if (archiver == json.end() || *archiver != kArchiver || root == json.end()) return std::nullopt;
  return FromJson(*root, 0);
}

bool WriteKeyedArchiveFile(const std::string& path, const PlatformValue& root, std::string* error) {
  return WriteFileAtomically(path, EncodeKeyedArchive(root), error);
}

// A failed read and a failed decode give the same empty result, so the caller cannot tell them
// apart.
std::optional<PlatformValue> ReadKeyedArchiveFile(const std::string& path) {
  std::string text;
  if (!ReadStoreFile(path, &text)) return std::nullopt;
  return DecodeKeyedArchive(text);
}
