/*
 * Maps container identifiers to directories and gives documents file-backed open, save and
 * conflict versions. Opening and saving do their file work before returning; Complete then passes
 * the result on, through the loop if there is one. Conflict versions have no state in memory: each
 * query lists the versions folder, so adding or resolving one is a change on disk. The container
 * map is shared and used under its mutex.
 */
#include "platform/linux/CloudDocuments.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/linux/AtomicFile.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/RunLoop.h"

namespace {

std::mutex g_ContainersMutex;
// Never destroyed: the SDK may be released from a static destructor that runs after this
// object's would have (one of an object made before it), and must find it whole.
std::map<std::string, std::string>& Containers() {
  static auto& containers = *new std::map<std::string, std::string>();
  return containers;
}

std::string VersionsFolder(const std::string& path) { return path + ".versions"; }

}  // namespace

std::optional<std::string> UbiquityContainerPath(const std::string& identifier) {
  std::lock_guard<std::mutex> lock(g_ContainersMutex);
  auto it = Containers().find(identifier);
  if (it == Containers().end()) return std::nullopt;
  // Returns a copy, which stays valid if the container is removed later.
  return it->second;
}

void SetUbiquityContainer(const std::string& identifier, std::optional<std::string> directory) {
  std::lock_guard<std::mutex> lock(g_ContainersMutex);
  if (directory)
    Containers()[identifier] = *directory;
  else
    Containers().erase(identifier);
}

void ClearUbiquityContainers() {
  std::lock_guard<std::mutex> lock(g_ContainersMutex);
  Containers().clear();
}

void CloudDocument::setDocumentState(int state) {
  // Stored before the post, so an observer that asks for documentState sees the new value.
  m_State = state;
  GetNotificationHub().Post(kUIDocumentStateChangedNotification, this);
}

void CloudDocument::openWithCompletionHandler(std::function<void(bool)> done) {
  std::ifstream in(m_Path, std::ios::binary);
  bool opened = false;
  if (in) {
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // A missing file or a refused load leaves the state as it was.
    opened = loadFromContents(bytes);
    if (opened) m_State = kNormal;
  }
  Complete(std::move(done), opened);
}

void CloudDocument::saveForOverwriting(std::function<void(bool)> done) {
  // The contents are taken now, so edits made before the completion runs are not part of this
  // save.
  const std::vector<uint8_t> bytes = contentsForType();
  std::error_code ignored;
  // The error can be ignored: if the folder is still missing, the write below fails and reports
  // it.
  std::filesystem::create_directories(std::filesystem::path(m_Path).parent_path(), ignored);
  const bool saved = WriteFileAtomically(m_Path, std::string(bytes.begin(), bytes.end()));
  // Only the exact closed state becomes normal; a state such as kInConflict survives a save.
  if (saved && m_State == kClosed) m_State = kNormal;
  Complete(std::move(done), saved);
}

void CloudDocument::Complete(std::function<void(bool)> done, bool success) {
  if (!done) return;
  // Without a loop, done runs before the open or save returns. The posted call holds only done and
  // the result, so it does not need the document to be alive.
  if (m_Loop == nullptr)
    done(success);
  else
    m_Loop->Post([done = std::move(done), success] { done(success); });
}

std::vector<CloudDocument::Version> CloudDocument::UnresolvedConflictVersions(
    const std::string& path) {
  std::vector<Version> versions;
  std::error_code error;
  // With the error code, a missing folder gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(VersionsFolder(path), error)) {
    struct stat info {};
    if (stat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    versions.push_back({entry.path().string(),
                        static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9});
  }
  // Directory order is unspecified, so sorting keeps the result stable.
  std::sort(versions.begin(), versions.end(),
            [](const Version& a, const Version& b) { return a.path < b.path; });
  return versions;
}

void CloudDocument::RemoveOtherVersions(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(VersionsFolder(path), ignored);
}

void CloudDocument::MarkResolved(const Version& version) {
  // Resolving deletes the file, which is what takes it off the next list.
  std::error_code ignored;
  std::filesystem::remove(version.path, ignored);
}

void CloudDocument::AddConflictVersion(const std::string& path, const std::vector<uint8_t>& bytes,
                                       double modificationDate) {
  const std::string folder = VersionsFolder(path);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const size_t count = UnresolvedConflictVersions(path).size();
  char name[32];
  // Zero padding makes name order follow number order: 0002 sorts before 0010.
  snprintf(name, sizeof(name), "/%04zu", count);
  const std::string file = folder + name;
  // The temporary stream closes at the end of this statement. The time must be set after that,
  // since a later flush would replace it.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(modificationDate);
  // A date of 100.25 becomes 100 s and 250000000 ns.
  times[0].tv_nsec = times[1].tv_nsec =
      static_cast<long>((modificationDate - static_cast<double>(times[0].tv_sec)) * 1e9);
  utimensat(AT_FDCWD, file.c_str(), times, 0);
}
