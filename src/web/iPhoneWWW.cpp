#include "web/iPhoneWWW.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/Logging.h"
#include "core/MemoryManager.h"
#include "files/FileUtilities.h"
#include "platform/PlatformServices.h"
#include "web/KorvaWebStream.h"

const char* const kWWWOutOfMemoryMessage = "WWW: out of memory";

namespace {

void InitializeCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Overwrites a secret before its memory is given back.
void Wipe(std::string& text) {
  volatile char* p = text.data();
  for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
  text.clear();
  text.shrink_to_fit();
}

bool HasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  return strncasecmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

std::string& CertificateAuthorityFile() {
  static std::string path;
  return path;
}

}  // namespace

bool TakeUrlCredentials(std::string& url, std::string& user, std::string& password) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return false;
  const size_t start = scheme + 3;
  // The user part ends at the last "@" of the authority, which ends at the first "/", "?" or
  // "#"; a ":" of a port after the "@" is not read as the password's start.
  const size_t authorityEnd = url.find_first_of("/?#", start);
  const std::string authority = url.substr(
      start, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - start);
  const size_t at = authority.rfind('@');
  if (at == std::string::npos) return false;
  const std::string userInfo = authority.substr(0, at) + "@";
  char name[256] = {0}, secret[256] = {0};
  if (sscanf(userInfo.c_str(), "%255[^:]:%255[^@]", name, secret) != 2) return false;
  user = name;
  password = secret;
  std::memset(secret, 0, sizeof secret);
  url.erase(start, at + 1);
  return true;
}

bool IsFileUrl(const std::string& url) { return StartsWithNoCase(url, "file://"); }

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The real path of a file or folder (links and "." and ".." resolved), or empty.
std::string RealPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return "";
  std::string result = resolved;
  free(resolved);
  return result;
}

}  // namespace

bool ResolveStorageFileUrl(const std::string& url, const std::string& root, std::string* path,
                           std::string* error) {
  const auto refuse = [error](const std::string& why) {
    *error = why;
    return false;
  };
  if (!IsFileUrl(url)) return refuse("not a file URL");
  std::string rest = url.substr(7);
  rest = rest.substr(0, rest.find_first_of("?#"));
  // Only this machine: no host, or "localhost".
  if (StartsWithNoCase(rest, "localhost/")) rest.erase(0, 9);
  if (rest.empty() || rest[0] != '/') return refuse("a file URL names a file of this device");
  std::string decoded;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      decoded += rest[i];
      continue;
    }
    const int high = i + 2 < rest.size() ? HexDigit(rest[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(rest[i + 2]) : -1;
    if (low < 0 || (high == 0 && low == 0)) return refuse("malformed file URL");
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  const std::string storage = RealPath(root);
  const std::string resolved = RealPath(decoded);
  if (resolved.empty()) return refuse("Couldn't open file " + decoded);
  // The player's own storage only: a link or ".." that leads out of it is refused like any
  // other outside path.
  if (storage.empty() || resolved.size() <= storage.size() + 1 ||
      resolved.compare(0, storage.size(), storage) != 0 || resolved[storage.size()] != '/')
    return refuse("WWW: file URLs may only name files in the player's storage");
  *path = resolved;
  return true;
}

// "404 Not Found" from the response's status line, or the bare code when it has no reason.
std::string StatusText(const std::string& headers, long status) {
  const size_t end = headers.find_first_of("\r\n");
  const std::string line = headers.substr(0, end);
  const size_t space = line.find(' ');
  if (line.compare(0, 5, "HTTP/") == 0 && space != std::string::npos && line.size() > space + 4)
    return line.substr(space + 1);
  return std::to_string(status);
}

void iPhoneWWW::SetCertificateAuthorityFile(const std::string& path) {
  CertificateAuthorityFile() = path;
}

std::string iPhoneWWW::GetResponseHeaders() {
  MutexLock lock(m_DataLock);
  return m_ResponseHeaders;
}

// The libcurl callbacks, with access to the download.
struct iPhoneWWWTransfer {
  static size_t OnReceive(char* bytes, size_t size, size_t count, void* userData) {
    iPhoneWWW* www = static_cast<iPhoneWWW*>(userData);
    return www->Receive(bytes, size * count) ? size * count : 0;
  }

  // One header line of a response. A new status line starts a new response (after a redirect
  // or an interim "100 Continue"), so only the last response's headers are kept.
  static size_t OnHeader(char* bytes, size_t size, size_t count, void* userData) {
    iPhoneWWW* www = static_cast<iPhoneWWW*>(userData);
    const size_t length = size * count;
    std::string line(bytes, length);
    MutexLock lock(www->m_DataLock);
    if (line.compare(0, 5, "HTTP/") == 0) {
      www->m_ResponseHeaders.clear();
      www->m_ExpectedLength.store(-1);
    }
    www->m_ResponseHeaders += line;
    return length;
  }

  static int OnProgress(void* userData, curl_off_t, curl_off_t, curl_off_t uploadTotal,
                        curl_off_t uploadNow) {
    iPhoneWWW* www = static_cast<iPhoneWWW*>(userData);
    if (uploadTotal > 0) {
      www->m_UploadProgress.store(float(double(uploadNow) / double(uploadTotal)));
      if (uploadNow >= uploadTotal) www->m_UploadFinished.store(true);
    }
    return www->m_Aborted.load() ? 1 : 0;  // non-zero cancels the transfer
  }
};

WWW* WWW::Create(const char* url, const void* postData, int postLength, const Headers& headers,
                 bool useDiskCache, int cacheVersion) {
  return new iPhoneWWW(url, postData, postLength, headers, useDiskCache, cacheVersion);
}

iPhoneWWW::iPhoneWWW(const char* url, const void* postData, int postLength, const Headers& headers,
                     bool useDiskCache, int cacheVersion)
    : WWW(useDiskCache, cacheVersion), m_Url(url != nullptr ? url : "") {
  InitializeCurlOnce();
  TakeUrlCredentials(m_Url, m_User, m_Password);
  if (postData != nullptr && postLength > 0) {
    m_Post = true;
    m_PostData.assign(static_cast<const char*>(postData), size_t(postLength));
  }
  // A header text with a line break would smuggle further header lines into the request.
  for (const auto& header : headers) {
    if (HasLineBreak(header.first) || HasLineBreak(header.second) ||
        header.first.find(':') != std::string::npos) {
      LogWarning("WWW: ignoring malformed request header " + header.first);
      continue;
    }
    m_Headers.push_back(header);
  }
  m_Buffer = static_cast<uint8_t*>(MallocAlignedWithLabel(kInitialCapacity, 16, kMemNetwork,
                                                          kAllocateOptionNone, __FILE__, __LINE__));
  m_Capacity = kInitialCapacity;
  m_StartTime = GetTimeSinceStartup();
  m_Thread.SetName("KorvaWWW");
  if (!m_Thread.Run(&iPhoneWWW::NetworkThread, this)) {
    MutexLock lock(m_DataLock);
    m_Error = "Could not start the download thread.";
    m_Finished.store(true, std::memory_order_release);
  }
}

iPhoneWWW::~iPhoneWWW() {
  m_Aborted.store(true);
  m_Thread.WaitForExit(true);
  ForgetCredentials();
  FreeWithLabel(m_Buffer, kMemNetwork);
}

void iPhoneWWW::ForgetCredentials() {
  Wipe(m_User);
  Wipe(m_Password);
}

void iPhoneWWW::Retain() {
  MutexLock lock(m_ReferenceLock);
  ++m_ReferenceCount;
}

void iPhoneWWW::Release() {
  bool last;
  {
    MutexLock lock(m_ReferenceLock);
    last = --m_ReferenceCount < 1;
  }
  if (last) delete this;
}

void iPhoneWWW::ReadStorageFile() {
  std::string path, error;
  if (m_Post) error = "WWW: a file URL cannot take a form";
  if (error.empty() && ResolveStorageFileUrl(m_Url, GetPersistentDataPath(), &path, &error)) {
    // The resolved path holds no link, so one put in its place since is not followed.
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat info {};
    if (file < 0 || fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
      error = "Couldn't open file " + path;
    } else {
      m_ExpectedLength.store(info.st_size);
      std::vector<char> chunk(64 << 10);
      for (;;) {
        const ssize_t count = read(file, chunk.data(), chunk.size());
        if (count == 0) break;
        if (count < 0) {
          error = "Couldn't read file " + path;
          break;
        }
        if (!Receive(chunk.data(), size_t(count))) {
          MutexLock lock(m_DataLock);
          error = m_Error.empty() ? "Cancelled" : m_Error;
          break;
        }
      }
    }
    if (file >= 0) close(file);
  }
  m_UploadFinished.store(true);
  if (error.empty()) {
    m_ETA.store(0);
    m_Finished.store(true, std::memory_order_release);
    while (!FeedWebStream(true) && !m_Aborted.load()) Thread::Sleep(0.005);
    return;
  }
  MutexLock lock(m_DataLock);
  m_Error = error;
  m_Finished.store(true, std::memory_order_release);
  if (KorvaWebStream* stream = GetWebStream()) stream->FeedData(nullptr, 0, true);
}

void* iPhoneWWW::NetworkThread(void* userData) {
  iPhoneWWW* www = static_cast<iPhoneWWW*>(userData);
  // A file URL is read here, not by the transfer library, which fetches web addresses only.
  if (IsFileUrl(www->m_Url)) {
    www->ForgetCredentials();
    www->ReadStorageFile();
    return nullptr;
  }
  CURL* curl = curl_easy_init();
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_slist* headerList = nullptr;
  CURLcode code = CURLE_FAILED_INIT;
  if (curl != nullptr) {
    www->m_Curl = curl;
    curl_easy_setopt(curl, CURLOPT_URL, www->m_Url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 16L);
    // Only web transfers: a URL from server data must not read local files or reach other
    // services, directly or through a redirect.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &iPhoneWWWTransfer::OnReceive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, www);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &iPhoneWWWTransfer::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, www);
    if (!CertificateAuthorityFile().empty())
      curl_easy_setopt(curl, CURLOPT_CAINFO, CertificateAuthorityFile().c_str());
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &iPhoneWWWTransfer::OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, www);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (!www->m_User.empty()) {
      // Sent only in answer to an authentication challenge from the URL's own host (libcurl
      // drops them on a redirect to another host, port or scheme), and over plain HTTP only
      // by methods that do not carry the password in the clear.
      curl_easy_setopt(curl, CURLOPT_USERNAME, www->m_User.c_str());
      curl_easy_setopt(curl, CURLOPT_PASSWORD, www->m_Password.c_str());
      curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
      curl_easy_setopt(curl, CURLOPT_HTTPAUTH,
                       StartsWithNoCase(www->m_Url, "https://") ? CURLAUTH_ANY : CURLAUTH_ANYSAFE);
    }
    if (www->m_Post) {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, www->m_PostData.data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(www->m_PostData.size()));
    }
    for (const auto& header : www->m_Headers)
      headerList = curl_slist_append(headerList, (header.first + ": " + header.second).c_str());
    if (headerList != nullptr) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    code = curl_easy_perform(curl);
  }
  www->ForgetCredentials();
  www->m_UploadFinished.store(true);
  long status = 0;
  if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (code == CURLE_OK && status >= 400) {
    // The body (an error page) stays readable, but the download reports the failure.
    MutexLock lock(www->m_DataLock);
    www->m_Error = StatusText(www->m_ResponseHeaders, status);
  }
  if (code == CURLE_OK) {
    www->m_ETA.store(0);
    www->m_Finished.store(true, std::memory_order_release);
    // Offer the rest until the web stream has taken every byte (it never waits itself).
    while (!www->FeedWebStream(true) && !www->m_Aborted.load()) Thread::Sleep(0.005);
  } else {
    MutexLock lock(www->m_DataLock);
    if (www->m_Error.empty())
      www->m_Error = errorText[0] != 0 ? errorText : curl_easy_strerror(code);
    www->m_Finished.store(true, std::memory_order_release);
    // No more bytes will come: the web stream's worker then ends with its length check instead
    // of waiting for them for as long as the download lives.
    if (KorvaWebStream* stream = www->GetWebStream()) stream->FeedData(nullptr, 0, true);
  }
  if (headerList != nullptr) curl_slist_free_all(headerList);
  if (curl != nullptr) curl_easy_cleanup(curl);
  www->m_Curl = nullptr;
  return nullptr;
}

bool iPhoneWWW::Receive(const char* bytes, size_t count) {
  if (m_Aborted.load()) return false;
  curl_off_t length = -1;
  if (m_Curl != nullptr &&
      curl_easy_getinfo(static_cast<CURL*>(m_Curl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
          CURLE_OK)
    m_ExpectedLength.store(length);
  {
    MutexLock lock(m_DataLock);
    const int64_t needed = int64_t(m_Size) + int64_t(count);
    if (needed > m_Capacity) {
      int64_t capacity = int64_t(count) + int64_t(m_Capacity) * 3 / 2;
      const int64_t hint = GetSizeHint();
      if (hint >= int64_t(m_Capacity) + int64_t(count) && hint <= needed + kMaxSizeHintLead)
        capacity = hint;
      uint8_t* grown = nullptr;
      if (needed <= INT_MAX) {
        capacity = std::min<int64_t>(capacity, INT_MAX);
        grown = static_cast<uint8_t*>(ReallocAlignedWithLabel(m_Buffer, size_t(capacity), 16,
                                                              kMemNetwork, kAllocateOptionMayFail,
                                                              __FILE__, __LINE__));
      }
      if (grown == nullptr) {
        LogError(kWWWOutOfMemoryMessage);
        m_Error = kWWWOutOfMemoryMessage;
        return false;
      }
      m_Buffer = grown;
      m_Capacity = static_cast<int>(capacity);
      m_Reallocations.fetch_add(1, std::memory_order_relaxed);
    }
    std::memcpy(m_Buffer + m_Size, bytes, count);
    m_Size.store(static_cast<int>(needed), std::memory_order_release);
  }
  const int64_t expected = m_ExpectedLength.load();
  m_ETA.store(EstimateTimeLeft(
      GetPartialSize(), expected > 0 ? int(std::min<int64_t>(expected, INT_MAX)) : 0, m_StartTime));
  FeedWebStream(false);
  return !m_Aborted.load();
}

unsigned iPhoneWWW::GetSizeHint() {
  const int64_t length = m_ExpectedLength.load();
  if (length > 0) return unsigned(std::min<int64_t>(length, UINT_MAX));
  return GetWebStreamCompleteSize();
}

int iPhoneWWW::GetCapacity() {
  MutexLock lock(m_DataLock);
  return m_Capacity;
}

double iPhoneWWW::GetETA() { return IsDownloadFinished() ? 0.0 : double(m_ETA.load()); }

void iPhoneWWW::Cancel() {
  if (!IsDownloadFinished()) m_Aborted.store(true);
}

bool iPhoneWWW::IsDone() {
  if (KorvaWebStream* stream = GetWebStream()) {
    if (stream->IsReady() || stream->HasError()) return true;
    // A transfer that failed leaves the stream waiting for bytes that never come: the
    // download is over with the transfer's error.
    MutexLock lock(m_DataLock);
    return IsDownloadFinished() && !m_Error.empty();
  }
  return IsDownloadFinished();
}

float iPhoneWWW::GetProgress() {
  if (IsDownloadFinished()) return 1.0f;
  const int64_t expected = m_ExpectedLength.load();
  if (expected <= 0) return 0.0f;
  MutexLock lock(m_DataLock);
  return std::min(1.0f, float(double(GetPartialSize()) / double(expected)));
}

float iPhoneWWW::GetUploadProgress() {
  if (m_UploadFinished.load()) return 1.0f;
  return m_UploadProgress.load();
}

const char* iPhoneWWW::GetError() {
  {
    MutexLock lock(m_DataLock);
    if (IsDownloadFinished() && !m_Error.empty()) return m_Error.c_str();
  }
  KorvaWebStream* stream = GetWebStream();
  if (stream == nullptr || !stream->HasError()) return nullptr;
  // A stream's error text is set once and never changes afterwards.
  if (m_StreamError.empty()) m_StreamError = stream->GetError();
  return m_StreamError.c_str();
}

void iPhoneWWW::WaitForWebStream() {
  if (KorvaWebStream* stream = GetWebStream()) stream->WaitAndUpdate();
}
