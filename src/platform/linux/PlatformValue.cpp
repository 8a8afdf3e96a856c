/*
 * Implements a tagged value: m_Kind says which member holds the content, and the factories set
 * both together. Readers check the kind before touching the union, so a mismatch gives a fallback
 * rather than another member's bits. Dictionaries and coded objects share m_Entries, a vector
 * searched linearly, which keeps insertion order.
 */
#include "platform/linux/PlatformValue.h"

#include <cctype>
#include <cmath>
#include <limits>

PlatformValue PlatformValue::Bool(bool value) {
  PlatformValue v;
  v.m_Kind = Kind::kBool;
  v.m_Bool = value;
  return v;
}

PlatformValue PlatformValue::Integer(int64_t value) {
  PlatformValue v;
  v.m_Kind = Kind::kInteger;
  v.m_Integer = value;
  return v;
}

PlatformValue PlatformValue::Number(double value) {
  PlatformValue v;
  v.m_Kind = Kind::kNumber;
  v.m_Number = value;
  return v;
}

PlatformValue PlatformValue::String(std::string value) {
  PlatformValue v;
  v.m_Kind = Kind::kString;
  v.m_String = std::move(value);
  return v;
}

PlatformValue PlatformValue::Array(std::vector<PlatformValue> items) {
  PlatformValue v;
  v.m_Kind = Kind::kArray;
  v.m_Items = std::move(items);
  return v;
}

// Goes through Set so that repeated keys fold: a=1, b=2, a=3 becomes a=3, b=2. The kind must be
// assigned first, since Set ignores other kinds.
PlatformValue PlatformValue::Dictionary(std::vector<Entry> entries) {
  PlatformValue v;
  v.m_Kind = Kind::kDictionary;
  for (Entry& entry : entries) v.Set(entry.first, std::move(entry.second));
  return v;
}

PlatformValue PlatformValue::Data(std::vector<uint8_t> bytes) {
  PlatformValue v;
  v.m_Kind = Kind::kData;
  v.m_Bytes = std::move(bytes);
  return v;
}

PlatformValue PlatformValue::Date(double secondsSince2001) {
  PlatformValue v;
  v.m_Kind = Kind::kDate;
  v.m_Number = secondsSince2001;
  return v;
}

PlatformValue PlatformValue::Object(std::string className, std::vector<Entry> fields) {
  PlatformValue v;
  v.m_Kind = Kind::kObject;
  v.m_String = std::move(className);
  for (Entry& entry : fields) v.Set(entry.first, std::move(entry.second));
  return v;
}

const std::string& PlatformValue::GetClassName() const {
  // Static, so the returned reference stays valid after the call.
  static const std::string kEmpty;
  return m_Kind == Kind::kObject ? m_String : kEmpty;
}

// Text gives 0 here even when it holds digits; only IntegerValue parses it.
double PlatformValue::NumberValue() const {
  switch (m_Kind) {
    case Kind::kInteger:
      return static_cast<double>(m_Integer);
    case Kind::kNumber:
    case Kind::kDate:
      return m_Number;
    case Kind::kBool:
      return m_Bool ? 1.0 : 0.0;
    default:
      return 0.0;
  }
}

PlatformValue* PlatformValue::FindMutable(std::string_view key) {
  if (m_Kind != Kind::kDictionary && m_Kind != Kind::kObject) return nullptr;
  for (Entry& entry : m_Entries)
    if (entry.first == key) return &entry.second;
  return nullptr;
}

// Needs no kind check, because only Set adds entries and it refuses other kinds. Erasing shifts
// later entries, so pointers from Find or FindMutable must not be kept across it.
bool PlatformValue::Remove(std::string_view key) {
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    if (it->first == key) {
      m_Entries.erase(it);
      return true;
    }
  }
  return false;
}

void PlatformValue::Set(const std::string& key, PlatformValue value) {
  if (m_Kind != Kind::kDictionary && m_Kind != Kind::kObject) return;
  for (Entry& entry : m_Entries) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  // Appending may reallocate the vector, which invalidates pointers obtained earlier from Find or
  // FindMutable.
  m_Entries.emplace_back(key, std::move(value));
}

const PlatformValue* PlatformValue::Find(std::string_view key) const {
  if (m_Kind != Kind::kDictionary && m_Kind != Kind::kObject) return nullptr;
  for (const Entry& entry : m_Entries)
    if (entry.first == key) return &entry.second;
  return nullptr;
}

int64_t PlatformValue::IntegerValue() const {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  switch (m_Kind) {
    case Kind::kBool:
      return m_Bool ? 1 : 0;
    case Kind::kInteger:
      return m_Integer;
    case Kind::kNumber:
      if (std::isnan(m_Number)) return 0;
      // The literal is 2^63, the first double above kMax. Casting an out-of-range double or a NaN
      // is undefined, so these checks must come before the cast, which truncates toward zero.
      if (m_Number >= 9.2233720368547758e18) return kMax;
      if (m_Number <= -9.2233720368547758e18) return kMin;
      return static_cast<int64_t>(m_Number);
    case Kind::kString: {
      size_t i = 0;
      while (i < m_String.size() && std::isspace(static_cast<unsigned char>(m_String[i]))) ++i;
      bool negative = false;
      if (i < m_String.size() && (m_String[i] == '-' || m_String[i] == '+'))
        negative = m_String[i++] == '-';
      int64_t value = 0;
      for (; i < m_String.size() && std::isdigit(static_cast<unsigned char>(m_String[i])); ++i) {
        const int digit = m_String[i] - '0';
        // Negative text is accumulated below zero because kMin has no positive counterpart. The
        // test runs before multiplying, so nothing overflows: with value 922337203685477580, digit
        // 7 passes and gives exactly kMax, while digit 8 lowers the limit to 922337203685477579
        // and clamps.
        if (negative) {
          if (value < (kMin + digit) / 10) return kMin;
          value = value * 10 - digit;
        } else {
          if (value > (kMax - digit) / 10) return kMax;
          value = value * 10 + digit;
        }
      }
      return value;
    }
    default:
      return 0;
  }
}

bool PlatformValue::BoolValue() const {
  switch (m_Kind) {
    case Kind::kBool:
      return m_Bool;
    case Kind::kInteger:
      return m_Integer != 0;
    case Kind::kNumber:
      return m_Number != 0.0 && !std::isnan(m_Number);
    // Skips spaces, one sign and leading zeros, then judges a single character: "007" is true
    // through its 7, while "0", "No" and empty text are false.
    case Kind::kString: {
      size_t i = 0;
      while (i < m_String.size() && std::isspace(static_cast<unsigned char>(m_String[i]))) ++i;
      if (i < m_String.size() && (m_String[i] == '-' || m_String[i] == '+')) ++i;
      while (i < m_String.size() && m_String[i] == '0') ++i;
      if (i >= m_String.size()) return false;
      const char c = m_String[i];
      return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default:
      return false;
  }
}

const std::string& PlatformValue::StringValue() const {
  static const std::string kEmpty;
  return m_Kind == Kind::kString ? m_String : kEmpty;
}

// Kinds must match first, so Integer(1) differs from Number(1.0). Entries compare in order, so
// dictionaries with the same pairs in another order are unequal, and a NaN number does not even
// equal itself.
bool PlatformValue::operator==(const PlatformValue& other) const {
  if (m_Kind != other.m_Kind) return false;
  switch (m_Kind) {
    case Kind::kNull:
      return true;
    case Kind::kBool:
      return m_Bool == other.m_Bool;
    case Kind::kInteger:
      return m_Integer == other.m_Integer;
    case Kind::kNumber:
      return m_Number == other.m_Number;
    case Kind::kString:
      return m_String == other.m_String;
    case Kind::kArray:
      return m_Items == other.m_Items;
    case Kind::kDictionary:
      return m_Entries == other.m_Entries;
    case Kind::kData:
      return m_Bytes == other.m_Bytes;
    case Kind::kDate:
      return m_Number == other.m_Number;
    case Kind::kObject:
      return m_String == other.m_String && m_Entries == other.m_Entries;
  }
  return false;
}
