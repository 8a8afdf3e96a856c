// The player preferences as a file store: typed values by key in memory, read from and written
// to one file ("kind<TAB>key<TAB>value" lines, escaped) by an atomic replace (temporary file,
// flush to disk, rename) that reports failure. Kinds: 'i' integer, 'f' float, 's' string, and
// 'c' a boolean that platform code stored, read as the integer 0 or 1.
#pragma once

#include <cstddef>
#include <map>
#include <string>

class PreferenceStore {
 public:
  bool Has(const std::string& key) const { return m_Values.count(key) != 0; }
  // A value of another kind gives the default: nothing is converted.
  int GetInt(const std::string& key, int defaultValue) const;
  float GetFloat(const std::string& key, float defaultValue) const;
  std::string GetString(const std::string& key, const std::string& defaultValue) const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  void SetBool(const std::string& key, bool value);
  void Delete(const std::string& key) { m_Values.erase(key); }
  void Clear() { m_Values.clear(); }
  size_t GetCount() const { return m_Values.size(); }

  // The largest preference file read or written: a game keeps a few kilobytes of settings, and
  // a reader at start must end promptly whatever lies at the path.
  static constexpr size_t kMaxFileBytes = size_t{4} << 20;

  // Replaces the values by the file's; a missing file gives none. Lines that do not parse are
  // skipped. Anything but a regular file of at most kMaxFileBytes is set aside (one warning)
  // and gives none.
  void Load(const std::string& path);
  // Writes every value to path, readable by the owner only: the old file stays whole until the
  // new one is on disk. False, with errorText set, when any step fails or the file would be
  // larger than kMaxFileBytes.
  bool Save(const std::string& path, std::string* errorText) const;

 private:
  struct Value {
    char kind;
    std::string text;
  };
  std::map<std::string, Value> m_Values;
};
