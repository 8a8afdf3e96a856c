// The platform download: one URL request over libcurl, run on a network thread of its own,
// that keeps the received bytes in one growing buffer and hands them to the download base as
// they arrive.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/Mutex.h"
#include "core/Thread.h"
#include "web/WWW.h"

extern const char* const kWWWOutOfMemoryMessage;  // "WWW: out of memory"

class iPhoneWWW : public WWW {
 public:
  static constexpr int kInitialCapacity = 2;  // bytes of the receive buffer at the start
  // A size hint (the response's content length or the web header's file size) comes from the
  // server: it may size the receive buffer only up to this many bytes beyond what has arrived.
  static constexpr int64_t kMaxSizeHintLead = 4 << 20;

  iPhoneWWW(const char* url, const void* postData, int postLength, const Headers& headers,
            bool useDiskCache, int cacheVersion);
  ~iPhoneWWW() override;  // aborts a running transfer and waits for the network thread

  void Retain() override;
  void Release() override;
  const uint8_t* GetData() override { return m_Buffer; }
  const uint8_t* GetPartialData() override { return m_Buffer; }
  int GetSize() override { return m_Size.load(std::memory_order_acquire); }
  int GetPartialSize() override { return m_Size.load(std::memory_order_acquire); }
  double GetETA() override;
  void LockPartialData() override { m_DataLock.Lock(); }
  void UnlockPartialData() override { m_DataLock.Unlock(); }
  void Cancel() override;
  bool IsDone() override;
  float GetProgress() override;
  float GetUploadProgress() override;
  const char* GetError() override;
  const char* GetUrl() override { return m_Url.c_str(); }
  bool IsDownloadFinished() override { return m_Finished.load(std::memory_order_acquire); }
  void WaitForWebStream() override;
  int GetType() override { return kPlainDownload; }
  // The last response's status line and header lines as received ("HTTP/1.1 200 OK\r\n"
  // "Name: value\r\n" ... ), empty until the response arrives.
  std::string GetResponseHeaders() override;

  // The certificate bundle that server certificates are checked against; empty (the default)
  // uses the system's trust store.
  static void SetCertificateAuthorityFile(const std::string& path);

  // The response's content length when it gave one, else the web header's file size.
  virtual unsigned GetSizeHint();

  int GetCapacity();  // bytes the receive buffer can hold now
  int GetReallocationCount() const { return m_Reallocations.load(); }  // receive-buffer growths
  bool HasCredentials() const { return !m_User.empty(); }

 private:
  friend struct iPhoneWWWTransfer;
  static void* NetworkThread(void* userData);
  // A file URL's download: the file's bytes when it lies in the player's storage.
  void ReadStorageFile();
  // The new bytes, appended; false ends the transfer (out of memory or cancelled).
  bool Receive(const char* bytes, size_t count);
  void ForgetCredentials();

  int m_ReferenceCount = 0;
  Mutex m_ReferenceLock;
  Mutex m_DataLock;  // the receive buffer, its size and the error text
  uint8_t* m_Buffer = nullptr;
  std::atomic<int> m_Size{0};  // written under m_DataLock; read by any thread
  int m_Capacity = 0;
  std::atomic<int> m_Reallocations{0};
  std::atomic<int64_t> m_ExpectedLength{-1};  // -1 while the response gave none
  double m_StartTime = 0;
  std::atomic<float> m_ETA{INFINITY};
  std::atomic<float> m_UploadProgress{0};
  std::atomic<bool> m_Finished{false};
  std::atomic<bool> m_UploadFinished{false};
  std::atomic<bool> m_Aborted{false};
  std::string m_Error;
  std::string m_StreamError;  // the web stream's error, copied on the main thread
  std::string m_Url;          // credentials taken out
  // Kept only until the transfer ends, then overwritten.
  std::string m_User;
  std::string m_Password;
  std::string m_PostData;
  bool m_Post = false;
  Headers m_Headers;
  void* m_Curl = nullptr;
  Thread m_Thread;
};

// The credentials of a URL "scheme://user:password@host/..." taken out of it: url loses
// "user:password@" and the two are stored. False (nothing changed) when there are none.
bool TakeUrlCredentials(std::string& url, std::string& user, std::string& password);

// Whether the URL is a file URL ("file://", any letter case).
bool IsFileUrl(const std::string& url);

// The path of the file a file URL names ("file:///path" or "file://localhost/path", percent
// escapes decoded, links and ".." resolved) when that file exists inside the folder root;
// otherwise false with the reason. Downloads read no other local files.
bool ResolveStorageFileUrl(const std::string& url, const std::string& root, std::string* path,
                           std::string* error);
