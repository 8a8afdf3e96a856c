// The platform's cloud documents, headless: a ubiquity container is a directory named per
// container identifier (by the host or a test); a document is one file in it, opened and saved
// with completions on the loop given at creation (at once without one); the unresolved conflict
// versions of a file are the files of its "<file>.versions" folder, each dated by its modification
// time; a change of a document's state is posted as "UIDocumentStateChangedNotification" with the
// document as sender.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class RunLoop;

constexpr const char* kUIDocumentStateChangedNotification = "UIDocumentStateChangedNotification";

// URLForUbiquityContainerIdentifier: the container's directory, or nothing.
std::optional<std::string> UbiquityContainerPath(const std::string& identifier);
// Nothing removes the container.
void SetUbiquityContainer(const std::string& identifier, std::optional<std::string> directory);
void ClearUbiquityContainers();

class CloudDocument {
 public:
  // The document-state bits.
  enum : int { kNormal = 0, kClosed = 1, kInConflict = 2, kSavingError = 4, kEditingDisabled = 8 };

  CloudDocument(std::string path, RunLoop* loop) : m_Path(std::move(path)), m_Loop(loop) {}
  virtual ~CloudDocument() = default;
  CloudDocument(const CloudDocument&) = delete;
  CloudDocument& operator=(const CloudDocument&) = delete;

  const std::string& fileURL() const { return m_Path; }
  int documentState() const { return m_State; }
  // Sets the state and posts the state notice (the platform's side; tests inject with it).
  void setDocumentState(int state);

  // Reads the file and hands its bytes to loadFromContents; done(success) runs on the next turn
  // of the loop. A missing or unreadable file fails; so does a load that answers false.
  void openWithCompletionHandler(std::function<void(bool)> done);
  // Writes contentsForType() to the document's file (made when missing, replaced otherwise);
  // done(success) runs on the next turn.
  void saveForOverwriting(std::function<void(bool)> done);

  virtual std::vector<uint8_t> contentsForType() = 0;
  virtual bool loadFromContents(const std::vector<uint8_t>& contents) = 0;

  struct Version {
    std::string path;
    double modificationDate = 0;  // seconds since 1970
  };
  // unresolvedConflictVersionsOfItemAtURL: by file name order.
  static std::vector<Version> UnresolvedConflictVersions(const std::string& path);
  // removeOtherVersionsOfItemAtURL: every version file goes.
  static void RemoveOtherVersions(const std::string& path);
  // Marks a version resolved (it leaves the unresolved list).
  static void MarkResolved(const Version& version);
  // For tests: a conflict version of path holding bytes, modified at the given time.
  static void AddConflictVersion(const std::string& path, const std::vector<uint8_t>& bytes,
                                 double modificationDate);

 private:
  void Complete(std::function<void(bool)> done, bool success);

  std::string m_Path;
  RunLoop* m_Loop = nullptr;
  int m_State = kClosed;
};
