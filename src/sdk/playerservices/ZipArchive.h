// The zip archive reader the theme archives are read with (minizip underneath): opens an
// archive, extracts one named entry below a destination folder, and finds the archive's root
// directory. Problems go to the delegate's error hook with fixed texts; nothing is thrown.
// Entry names that would leave the destination (a ".." component or a leading "/") are refused.
// The central directory is read once when the archive opens: a name is found (or found missing)
// without walking the archive again.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

class ZipArchiveDelegate {
 public:
  virtual ~ZipArchiveDelegate() = default;
  virtual void ErrorMessage(const std::string&) {}
  // The overwrite question, asked only of a delegate that answers it.
  virtual bool respondsToOverWriteOperation() const { return false; }
  virtual bool OverWriteOperation(const std::string&) { return true; }
};

class ZipArchive {
 public:
  ZipArchive() = default;
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool UnzipOpenFile(const std::string& path);
  bool UnzipCloseFile();
  // Extracts the entry of that name (letter case ignored unless caseSensitive); false when it is
  // missing or cannot be written.
  bool UnzipSpecifiedFile(const std::string& name, const std::string& destination,
                          bool caseSensitive);
  // The first entry's name without "/" when it is a directory; "" otherwise.
  std::string rootDirectory();

  ZipArchiveDelegate* delegate = nullptr;  // not retained

 private:
  struct EntryPosition {
    uint64_t directoryOffset = 0;
    uint64_t entryNumber = 0;
  };
  void OutputErrorMessage(const std::string& message);
  void IndexEntries();
  bool GoToEntry(const std::string& name, bool caseSensitive);
  void* m_Unzip = nullptr;  // minizip's unzFile
  // The first entry of each name in archive order, by exact name and by its ASCII lower case
  // (minizip's case-insensitive comparison).
  std::unordered_map<std::string, EntryPosition> m_ByName;
  std::unordered_map<std::string, EntryPosition> m_ByLowerName;
};
