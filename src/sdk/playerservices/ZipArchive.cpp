/*
 * Reads zip archives through one minizip handle. UnzipOpenFile closes whatever was open and
 * indexes the new archive by name; UnzipSpecifiedFile looks a name up there, jumps to the entry
 * and writes it out in chunks. The handle has one current entry, which the extraction and
 * rootDirectory both move, so each positions it anew. The index belongs to the open handle and is
 * cleared with it.
 */
#include "playerservices/ZipArchive.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "playerservices/SdkRuntime.h"

namespace {

constexpr size_t kChunkBytes = 4096;

// A name that stays below the destination: relative, without ".." components.
bool StaysInside(const std::string& name) {
  // An empty name would make the destination folder itself the target.
  if (name.empty() || name[0] == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    // The whole component must be "..": "a/../b" is refused, while "..a/b" passes. A name ending
    // in "/" gives one last empty component, which passes too.
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// The entry's DOS date and time, in local time as the zip format defines it.
void SetModificationTime(const std::string& path, const unz_file_info& info) {
  if (info.dosDate == 0) return;
  std::tm when{};
  when.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
  when.tm_min = static_cast<int>(info.tmu_date.tm_min);
  when.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
  when.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
  when.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
  // minizip gives the full year but already counts months from 0, so only the year is shifted:
  // 2024 becomes 124.
  when.tm_year = static_cast<int>(info.tmu_date.tm_year) - 1900;
  // Lets mktime decide whether summer time applied on that date, which the zip entry does not
  // record.
  when.tm_isdst = -1;
  const time_t seconds = std::mktime(&when);
  if (seconds == static_cast<time_t>(-1)) return;
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Bytes outside A to Z stay as they are, so multi-byte characters are not damaged and the result
// does not depend on the locale.
std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

ZipArchive::~ZipArchive() { UnzipCloseFile(); }

bool ZipArchive::UnzipOpenFile(const std::string& path) {
  UnzipCloseFile();
  m_Unzip = unzOpen(path.c_str());
  if (m_Unzip == nullptr) return false;
  IndexEntries();
  return true;
}

void ZipArchive::IndexEntries() {
  unzFile zip = static_cast<unzFile>(m_Unzip);
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    char name[1024];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
      break;
    unz64_file_pos position;
    if (unzGetFilePos64(zip, &position) != UNZ_OK) break;
    // The length is given explicitly because minizip adds a closing zero only when the name is
    // shorter than the buffer. A longer name is indexed by its first 1023 bytes.
    const std::string entry(name, std::min<size_t>(info.size_filename, sizeof name - 1));
    const EntryPosition at{position.pos_in_zip_directory, position.num_of_file};
    m_ByName.emplace(entry, at);  // the first of equal names wins, as a search from the start
    // Names that differ only in letter case share one key here, and emplace keeps the earlier one:
    // with "A.png" before "a.png", a search ignoring case finds "A.png".
    m_ByLowerName.emplace(AsciiLower(entry), at);
  }
}

// Uses the position stored by IndexEntries. After a close both maps are empty, so the lookup fails
// before the null handle is touched.
bool ZipArchive::GoToEntry(const std::string& name, bool caseSensitive) {
  const auto& index = caseSensitive ? m_ByName : m_ByLowerName;
  const auto found = index.find(caseSensitive ? name : AsciiLower(name));
  if (found == index.end()) return false;
  unz64_file_pos position{found->second.directoryOffset, found->second.entryNumber};
  return unzGoToFilePos64(static_cast<unzFile>(m_Unzip), &position) == UNZ_OK;
}

bool ZipArchive::UnzipCloseFile() {
  if (m_Unzip == nullptr) return false;
  const bool closed = unzClose(static_cast<unzFile>(m_Unzip)) == UNZ_OK;
  m_Unzip = nullptr;
  // The stored offsets mean nothing in another archive, so they go together with the handle.
  m_ByName.clear();
  m_ByLowerName.clear();
  return closed;
}

void ZipArchive::OutputErrorMessage(const std::string& message) {
  if (delegate != nullptr) delegate->ErrorMessage(message);
}

bool ZipArchive::UnzipSpecifiedFile(const std::string& name, const std::string& destination,
                                    bool caseSensitive) {
  unzFile zip = static_cast<unzFile>(m_Unzip);
  if (zip == nullptr) return false;
  if (!GoToEntry(name, caseSensitive)) return false;
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    OutputErrorMessage("Error occurs");
    return false;
  }
  unz_file_info info;
  if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    OutputErrorMessage("Error occurs while getting file info");
    unzCloseCurrentFile(zip);
    return false;
  }
  // The first call gave only the length; this second one fetches the name as the archive stores
  // it, which can differ in letter case from the name asked for.
  std::vector<char> stored(info.size_filename + 1, '\0');
  unzGetCurrentFileInfo(zip, &info, stored.data(), static_cast<uLong>(stored.size()), nullptr, 0,
                        nullptr, 0);
  std::string entry(stored.data(), info.size_filename);
  const bool isDirectory = !entry.empty() && (entry.back() == '/' || entry.back() == '\\');
  // Must come before the StaysInside check, which splits at "/" only: "..\x" would count as one
  // harmless component, but as "../x" it is refused.
  for (char& c : entry)
    if (c == '\\') c = '/';
  // An entry that would land outside the destination is refused (a crafted theme archive
  // must not write anywhere else).
  if (!StaysInside(entry)) {
    OutputErrorMessage("Error occurs");
    unzCloseCurrentFile(zip);
    return false;
  }
  const std::string target = destination + "/" + entry;
  std::error_code ignored;
  if (isDirectory)
    std::filesystem::create_directories(target, ignored);
  else
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ignored);

  // Asked before fopen, because mode "wb" empties an existing file at once. Without a delegate
  // that answers the question, the file is overwritten.
  struct stat existing;
  if (!isDirectory && stat(target.c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode) &&
      delegate != nullptr && delegate->respondsToOverWriteOperation() &&
      !delegate->OverWriteOperation(target)) {
    OutputErrorMessage("Error occurs while overwriting file");
    unzCloseCurrentFile(zip);
    return false;
  }
  if (FILE* out = isDirectory ? nullptr : std::fopen(target.c_str(), "wb")) {
    char buffer[kChunkBytes];
    for (;;) {
      // Gives the bytes read, 0 at the end of the entry and a negative number on an error.
      const int read = unzReadCurrentFile(zip, buffer, kChunkBytes);
      if (read < 0) OutputErrorMessage("Failed to reading zip file");
      if (read <= 0) break;
      std::fwrite(buffer, 1, static_cast<size_t>(read), out);
    }
    std::fclose(out);
    // Only after fclose, since flushing the last bytes would set the time to now again.
    SetModificationTime(target, info);
  }
  unzCloseCurrentFile(zip);
  return true;
}

// Looks at the first entry alone: "theme/" gives "theme", while an archive that starts with
// "readme.txt" gives "" and an error message.
std::string ZipArchive::rootDirectory() {
  unzFile zip = static_cast<unzFile>(m_Unzip);
  if (zip == nullptr || unzGoToFirstFile(zip) != UNZ_OK) {
    OutputErrorMessage("Failed");
    return "";
  }
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    OutputErrorMessage("Failed to open zip file");
    return "";
  }
  unz_file_info info;
  if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    OutputErrorMessage("Error occurs while getting file info");
    unzCloseCurrentFile(zip);
    return "";
  }
  std::vector<char> stored(info.size_filename + 1, '\0');
  unzGetCurrentFileInfo(zip, &info, stored.data(), static_cast<uLong>(stored.size()), nullptr, 0,
                        nullptr, 0);
  unzCloseCurrentFile(zip);
  std::string name(stored.data(), info.size_filename);
  if (!name.empty() && (name.back() == '/' || name.back() == '\\')) {
    std::erase(name, '/');
    return name;
  }
  OutputErrorMessage("Root directory not found");
  return "";
}
