// The download object scripts create to fetch a URL. The platform class does the transfer;
// this base recognises a web data file among the downloaded bytes and feeds it to a web stream
// loader, keeps the worker priority and the response headers, and estimates the time left.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class KorvaWebStream;
class Object;

// The script API's refusal of the bytes of a download whose data belongs to its asset bundle.
extern const char* const kWWWCachedDataMessage;

class WWW {
 public:
  typedef std::vector<std::pair<std::string, std::string>> Headers;  // name, value
  enum SecurityPolicy { kSecurityPolicyAllowAccess = 1 };
  enum Type { kPlainDownload = 1, kCachedDownload = 2 };

  // Makes the platform download, which starts the request at once; its reference count is 0
  // (the caller retains it). postData may be null; a POST is sent when postLength > 0.
  static WWW* Create(const char* url, const void* postData, int postLength, const Headers& headers,
                     bool useDiskCache, int cacheVersion);

  WWW(bool useDiskCache, int cacheVersion);
  virtual ~WWW();  // releases the web stream
  WWW(const WWW&) = delete;
  WWW& operator=(const WWW&) = delete;

  virtual void Retain() = 0;
  virtual void Release() = 0;                   // deletes the download when no reference is left
  virtual const uint8_t* GetData() = 0;         // the complete bytes, once the transfer ended
  virtual const uint8_t* GetPartialData() = 0;  // the bytes received so far
  virtual int GetSize() = 0;
  virtual int GetPartialSize() = 0;
  virtual double GetETA() = 0;  // seconds to completion, 0 once finished
  // Keep the partial data pointer and size stable until the unlock.
  virtual void LockPartialData() = 0;
  virtual void UnlockPartialData() = 0;
  virtual void Cancel() = 0;  // aborts the transfer if it has not finished
  // True when the download is over; while a web stream exists, when the stream is ready or
  // has failed.
  virtual bool IsDone() = 0;
  virtual float GetProgress() = 0;        // 0 to 1
  virtual float GetUploadProgress() = 0;  // 0 to 1
  virtual const char* GetError() = 0;     // null while there is none
  virtual const char* GetUrl() = 0;       // without credentials
  virtual std::string GetResponseHeaders() { return m_ResponseHeaders; }
  virtual bool IsDownloadFinished() = 0;  // the transfer ended, successfully or not
  virtual void WaitForWebStream() = 0;
  virtual int GetSecurityPolicy() { return kSecurityPolicyAllowAccess; }
  virtual int GetType() = 0;

  KorvaWebStream* GetWebStream() const { return m_WebStream.load(std::memory_order_acquire); }
  int GetThreadPriority() const { return m_ThreadPriority; }
  // Applied to the web stream's worker now, or when the stream is made.
  void SetThreadPriority(int priority);

  // The complete file size from the web stream's header once its worker has parsed it, else 0.
  unsigned GetWebStreamCompleteSize() const;

  // Seconds to completion from the bytes received and expected and the start time (seconds
  // since start-up); infinite while nothing has been received.
  static float EstimateTimeLeft(int received, int expected, double startTime);

  // Calls continuation(behaviour, userData) in the first frame in which the download is done,
  // through a repeating delayed call of the behaviour that holds a reference to the download.
  // When that call goes (after the continuation, or with the behaviour) the download is
  // released and cleanup(userData) runs, when given.
  typedef void Continuation(Object* behaviour, void* userData);
  typedef void Cleanup(void* userData);
  static void CallWhenDone(WWW* download, Continuation* continuation, Object* behaviour,
                           void* userData, Cleanup* cleanup);

  // The text the script API refuses the bytes with (null when they may be read): the data of a
  // kCachedDownload is reached only through its asset bundle.
  const char* GetScriptDataAccessError();

 protected:
  // Called by the platform class after appending received bytes (isComplete false) and once
  // the transfer has finished (true). Hands the stream what it takes; returns true when every
  // byte received so far has been taken, false when the caller must call again later to offer
  // the rest.
  bool FeedWebStream(bool isComplete);
  // Bytes handed to the web stream so far.
  int GetBytesFed() const { return m_BytesFed; }

  std::string m_ResponseHeaders;

 private:
  // Set on the receiving thread, read on the main thread.
  std::atomic<KorvaWebStream*> m_WebStream{nullptr};
  bool m_HeaderSettled = false;
  int m_BytesFed = 0;
  bool m_UseDiskCache;
  int m_CacheVersion;
  int m_ThreadPriority;
};
