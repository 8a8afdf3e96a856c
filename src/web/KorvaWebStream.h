// Unpacks a web data file while it downloads: the download hands it the arriving bytes, which
// it cuts into 128 KiB buffers; a worker thread of its own, woken as buffers fill, parses the
// header, creates the file stream and feeds it the payload; once per frame the player loop counts
// the complete levels. Reference-counted: the last Release destroys it.
#pragma once

#include <atomic>
#include <list>
#include <string>

#include "core/Mutex.h"
#include "core/Semaphore.h"
#include "core/Thread.h"
#include "web/WebStreamFormat.h"

class FileStream;

class KorvaWebStream {
 public:
  static constexpr int kBufferSize = 0x20000;  // bytes per buffer
  static constexpr int kMaxBuffersPerStream = 9;
  static constexpr int kMaxPooledBuffers = 4;  // spare buffers kept for all streams

  // An empty cache URL keeps the archive in memory. Starts the worker.
  KorvaWebStream(const std::string& cacheUrl, int cacheVersion);
  KorvaWebStream(const KorvaWebStream&) = delete;
  KorvaWebStream& operator=(const KorvaWebStream&) = delete;

  void Retain();
  void Release();  // destroys the stream when no reference is left

  // Producer side: copies bytes into the stream's buffers and returns how many it took. It
  // never waits: when the stream already holds its nine buffers it takes what fits and the
  // caller keeps the rest, offering it again later (from its next run-loop turn). isComplete
  // marks the end of the download and counts only once every byte has been taken. After an
  // error the stream takes everything and drops it.
  int FeedData(const void* bytes, int count, bool isComplete);

  void Update();         // main thread, once per frame through UpdateAllWebStreams
  void WaitAndUpdate();  // waits for the worker to end, then updates

  bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
  bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
  bool HasError() const { return m_Error.load(std::memory_order_acquire); }
  // Empty while there is no error.
  std::string GetError() const { return HasError() ? m_ErrorText : std::string(); }
  bool IsHeaderParsed() const { return m_HeaderParsed.load(std::memory_order_acquire); }
  // Valid once IsHeaderParsed().
  const WebStreamHeader& GetHeader() const { return m_Header; }
  int GetLevelsReady() const { return m_LevelsReady; }
  // Null until the worker has parsed the header.
  FileStream* GetFileStream() const { return m_FileStream.load(std::memory_order_acquire); }
  Thread& GetThread() { return m_Worker; }
  int GetBuffersInUse() const { return m_BuffersInUse.load(); }

 private:
  struct Buffer {
    int filled = 0;
    uint8_t* data = nullptr;
  };

  ~KorvaWebStream();
  static void* Worker(void* userData);
  // Processes one taken buffer; false ends the worker.
  bool ProcessBuffer(const Buffer& buffer);
  void FinishDownload();
  void SetError(const std::string& text);
  uint8_t* AcquireStreamBuffer();
  void ReleaseStreamBuffer(uint8_t* buffer);
  FileStream* CreateFileStream() const;

  std::atomic<int> m_BuffersInUse{0};
  std::string m_CacheUrl;
  int m_CacheVersion;
  int m_LevelsReady = 0;
  int m_ReferenceCount = 0;
  std::atomic<bool> m_Ready{false};
  std::atomic<bool> m_HeaderParsed{false};
  std::atomic<bool> m_StopRequested{false};
  std::atomic<bool> m_AllData{false};
  std::atomic<bool> m_Done{false};
  std::atomic<bool> m_Error{false};
  std::string m_ErrorText;   // written by the worker before m_Error
  WebStreamHeader m_Header;  // written by the worker before m_HeaderParsed
  Thread m_Worker;
  bool m_InList = false;
  std::list<KorvaWebStream*>::iterator m_ListNode;
  std::atomic<FileStream*> m_FileStream{nullptr};
  std::list<Buffer> m_Queue;
  Mutex m_QueueLock;
  Semaphore m_DataArrived;  // a buffer filled, the download completed, or stop: the worker looks

  friend void UpdateAllWebStreams();
};

// Runs Update on every stream still waiting for levels; called once per frame.
void UpdateAllWebStreams();
// Spare buffers held by the pool shared by all streams (at most kMaxPooledBuffers).
int GetWebStreamPooledBufferCount();
// Frees the pool's spare buffers; for shutdown.
void CleanupWebStreamBufferPool();
// Streams still in the per-frame list.
int GetActiveWebStreamCount();

extern const char* const kWebDiskCacheUnavailableMessage;
