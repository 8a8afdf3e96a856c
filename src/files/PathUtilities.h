// Path strings. "/" is the only separator; relative paths resolve against the engine's current
// directory, a process-wide string that start-up sets to the data folder (it is not the
// process's working directory).
#pragma once

#include <string>
#include <vector>

// a and b joined by exactly one "/"; when either is empty, the other.
std::string JoinPath(const std::string& a, const std::string& b);
// Without the last "." and what follows, when that "." lies in the last component.
std::string PathWithoutExtension(const std::string& path);
std::string PathLastComponent(const std::string& path);  // after the last "/", or all
std::string PathParentFolder(const std::string& path);   // before the last "/", or ""
// path + "." + extension; path when extension is empty.
std::string AddPathExtension(const std::string& path, const std::string& extension);
void ConvertBackslashesToSlashes(std::string& path);  // in place
// The pieces of text[0, length) between separators; empty pieces are dropped.
std::vector<std::string> SplitPath(const char* text, size_t length, char separator = '/');

// A path starting with "/" unchanged, any other JoinPath(current directory, path).
std::string MakeAbsolutePath(const std::string& path);
const std::string& GetCurrentDirectory();
// Set once by start-up, before other threads exist.
void SetCurrentDirectory(const std::string& path);
