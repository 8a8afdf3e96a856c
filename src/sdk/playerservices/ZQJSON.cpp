/*
 * Turns JSON text into PlatformValue trees and back. Reading runs the nlohmann parser in its event
 * mode: ValueBuilder keeps a stack of open containers and attaches each finished value to the one
 * above it, until the outermost value becomes the root. Writing hands the tree to the shared
 * AppendValueJson with a set of functions for data, dates, dictionaries and coded objects, and
 * AppendEntries calls back into ZQJSONAppend for nested values.
 */
#include "playerservices/ZQJSON.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/linux/KeyedArchive.h"
#include "platform/linux/WallClock.h"

namespace {

constexpr size_t kMaxDepth = 512;

// Builds the value tree straight from the parser's events, without the library's own tree.
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return Add(PlatformValue()); }
  bool boolean(bool value) override { return Add(PlatformValue::Bool(value)); }
  bool number_integer(number_integer_t value) override {
    return Add(PlatformValue::Integer(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    // The parser reports non-negative whole numbers here. 9223372036854775807 still fits a signed
    // 64-bit integer; 9223372036854775808 does not and becomes a double, which may lose low
    // digits.
    if (value > static_cast<uint64_t>(INT64_MAX))
      return Add(PlatformValue::Number(static_cast<double>(value)));
    return Add(PlatformValue::Integer(static_cast<int64_t>(value)));
  }
  bool number_float(number_float_t value, const string_t&) override {
    return Add(PlatformValue::Number(value));
  }
  bool string(string_t& value) override { return Add(PlatformValue::String(std::move(value))); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return Open(PlatformValue::Dictionary()); }
  bool key(string_t& value) override {
    // Fills the slot that Open pushed for this object. An inner object has a slot of its own, so
    // the outer key is still there when the inner value is attached.
    m_Keys.back() = std::move(value);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(PlatformValue::Array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& failure) override {
    m_Error = failure.what();
    return false;
  }

  std::optional<PlatformValue> Take() {
    // Without a finished outermost value there is nothing to hand out. The root is moved out, so
    // this may be called only once.
    if (!m_Done) return std::nullopt;
    return std::move(m_Root);
  }
  const std::string& Error() const { return m_Error; }

 private:
  bool Add(PlatformValue value) {
    // No open container means that this is the outermost value.
    if (m_Stack.empty()) {
      m_Root = std::move(value);
      m_Done = true;
      return true;
    }
    PlatformValue& parent = m_Stack.back();
    if (parent.IsArray())
      parent.Append(std::move(value));
    else
      parent.Set(m_Keys.back(), std::move(value));
    return true;
  }
  bool Open(PlatformValue container) {
    // Checked before the push: 512 containers may be open at once and the 513th stops the parse.
    if (m_Stack.size() >= kMaxDepth) {
      m_Error = "nested too deeply";
      return false;
    }
    m_Stack.push_back(std::move(container));
    // Arrays get a key slot too, though unused, so both stacks have the same height and Close can
    // pop them together.
    m_Keys.emplace_back();
    return true;
  }
  bool Close() {
    // The container leaves the stack before Add runs, so that Add sees its parent on top. For
    // {"a":[1]} the array is popped, then set under "a" in the object.
    PlatformValue done = std::move(m_Stack.back());
    m_Stack.pop_back();
    m_Keys.pop_back();
    return Add(std::move(done));
  }

  std::vector<PlatformValue> m_Stack;
  std::vector<std::string> m_Keys;
  PlatformValue m_Root;
  bool m_Done = false;
  std::string m_Error;
};

// The plain form: data as base64 text, a date as seconds since 1970, and dictionaries and coded
// objects alike as objects of their entries.
void AppendEntries(const PlatformValue& value, std::string* out) {
  out->push_back('{');
  bool first = true;
  for (const PlatformValue::Entry& entry : value.GetEntries()) {
    if (!first) out->push_back(',');
    first = false;
    AppendJsonString(entry.first, out);
    out->push_back(':');
    ZQJSONAppend(entry.second, out);
  }
  out->push_back('}');
}

void AppendPlainData(const PlatformValue& value, std::string* out) {
  AppendJsonString(EncodeBase64(value.GetBytes()), out);
}

void AppendPlainDate(const PlatformValue& value, std::string* out) {
  // Date values count from 2001, so a stored 0 is written as 978307200.
  AppendJsonDouble(value.NumberValue() + kSecondsFrom1970To2001, out);
}

constexpr JsonForm kPlainForm = {AppendPlainData, AppendPlainDate, AppendEntries, AppendEntries};

}  // namespace

std::optional<PlatformValue> ZQJSONRead(const std::string& text, std::string* error) {
  ValueBuilder builder;
  // The parser accepts one value and nothing but white space after it. For "1 2" the root is
  // already built when the error comes, which is why the parse result is checked before Take.
  const bool parsed = nlohmann::json::sax_parse(text, &builder);
  std::optional<PlatformValue> value = parsed ? builder.Take() : std::nullopt;
  if (!value && error != nullptr) *error = builder.Error().empty() ? "no value" : builder.Error();
  return value;
}

void ZQJSONAppend(const PlatformValue& value, std::string* out) {
  AppendValueJson(value, kPlainForm, out);
}

std::string ZQJSONWrite(const PlatformValue& value) {
  std::string out;
  ZQJSONAppend(value, &out);
  return out;
}
