/*
 * Works on path text alone and never touches the file system, so nothing here checks that a path
 * exists. The one piece of state is the current directory, which MakeAbsolutePath puts in front of
 * relative paths; changing it changes what they resolve to from then on.
 */
#include "files/PathUtilities.h"

namespace {

// A function-local static is built on first use, so it exists even if another file's static
// initializer asks for a path.
std::string& CurrentDirectory() {
  static std::string directory;
  return directory;
}

}  // namespace

std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const bool aEnds = a.back() == '/';
  const bool bStarts = b.front() == '/';
  if (aEnds && bStarts) return a + b.substr(1);
  if (aEnds || bStarts) return a + b;
  return a + "/" + b;
}

std::string PathWithoutExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return path;
  const size_t slash = path.rfind('/');
  // In "a.b/c" the dot belongs to the folder, so the path has no extension to remove.
  if (slash != std::string::npos && dot < slash) return path;
  return path.substr(0, dot);
}

std::string PathLastComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Both "a" and "/a" give "", so the result does not tell a bare name from an entry of the root.
std::string PathParentFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string AddPathExtension(const std::string& path, const std::string& extension) {
  if (extension.empty()) return path;
  return path + "." + extension;
}

void ConvertBackslashesToSlashes(std::string& path) {
  for (char& c : path)
    if (c == '\\') c = '/';
}

std::vector<std::string> SplitPath(const char* text, size_t length, char separator) {
  std::vector<std::string> pieces;
  size_t begin = 0;
  // Runs one step past the text so the last piece is stored without a closing separator; i ==
  // length is tested first, so text[length] is not read. "a//b/" gives "a" and "b".
  for (size_t i = 0; i <= length; ++i) {
    if (i == length || text[i] == separator) {
      if (i > begin) pieces.emplace_back(text + begin, i - begin);
      begin = i + 1;
    }
  }
  return pieces;
}

std::string MakeAbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return JoinPath(CurrentDirectory(), path);
}

const std::string& GetCurrentDirectory() { return CurrentDirectory(); }

void SetCurrentDirectory(const std::string& path) { CurrentDirectory() = path; }
