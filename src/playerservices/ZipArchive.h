// The zip archive reader the theme archives are read with (minizip underneath): opens an
// archive, extracts one named entry below a destination folder, and finds the archive's root
// directory. Problems go to the delegate's error hook with fixed texts; nothing is thrown.
// Entry names that would leave the destination (a ".." component or a leading "/") are refused.
#pragma once

#include <string>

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
  void OutputErrorMessage(const std::string& message);
  void* m_Unzip = nullptr;  // minizip's unzFile
};
