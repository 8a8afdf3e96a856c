#include "web/KorvaWebStream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/MemoryManager.h"
#include "web/CompressedFileStream.h"
#include "web/FileStreamDiskCache.h"
#include "web/UncompressedFileStream.h"

const char* const kWebDiskCacheUnavailableMessage = "The download cache is not available.";

namespace {

struct WebStreamGlobals {
  Mutex streamLock;  // reference counts, the stream list, destruction
  std::list<KorvaWebStream*> streams;
  Mutex poolLock;
  std::vector<uint8_t*> pool;  // spare buffers, the most recently returned last

  ~WebStreamGlobals() {
    for (uint8_t* buffer : pool) FreeWithLabel(buffer, kMemFile);
  }
};

WebStreamGlobals& Globals() {
  static WebStreamGlobals globals;
  return globals;
}

}  // namespace

KorvaWebStream::KorvaWebStream(const std::string& cacheUrl, int cacheVersion)
    : m_CacheUrl(cacheUrl), m_CacheVersion(cacheVersion) {
  if (!m_Worker.Run(&KorvaWebStream::Worker, this)) {
    m_ErrorText = "Failed to create the web stream thread.";
    m_StopRequested.store(true);
    m_Error.store(true, std::memory_order_release);
  }
  WebStreamGlobals& globals = Globals();
  MutexLock lock(globals.streamLock);
  m_ListNode = globals.streams.insert(globals.streams.end(), this);
  m_InList = true;
}

// Destruction may come before the worker has a file stream, even while it is taking its first
// buffer. The worker never takes the global stream lock (the file stream is published through
// an atomic pointer instead), so the destroying thread can always wait for the worker, lock
// held, before anything the worker uses is freed.
KorvaWebStream::~KorvaWebStream() {
  m_StopRequested.store(true, std::memory_order_release);
  m_DataArrived.Signal();  // a waiting worker wakes and sees the request
  m_Worker.WaitForExit(true);
  delete m_FileStream.exchange(nullptr);
  for (Buffer& buffer : m_Queue) ReleaseStreamBuffer(buffer.data);
  m_Queue.clear();
  WebStreamGlobals& globals = Globals();
  MutexLock lock(globals.streamLock);
  if (m_InList) {
    globals.streams.erase(m_ListNode);
    m_InList = false;
  }
}

void KorvaWebStream::Retain() {
  MutexLock lock(Globals().streamLock);
  ++m_ReferenceCount;
}

void KorvaWebStream::Release() {
  MutexLock lock(Globals().streamLock);
  if (--m_ReferenceCount <= 0) delete this;
}

uint8_t* KorvaWebStream::AcquireStreamBuffer() {
  // The producer is the thread that receives the download, usually the main run loop: it must
  // not wait for the worker, so a full stream gives no buffer and the caller keeps its bytes.
  if (m_BuffersInUse.fetch_add(1) + 1 > kMaxBuffersPerStream) {
    m_BuffersInUse.fetch_sub(1);
    return nullptr;
  }
  WebStreamGlobals& globals = Globals();
  {
    MutexLock lock(globals.poolLock);
    if (!globals.pool.empty()) {
      uint8_t* buffer = globals.pool.back();
      globals.pool.pop_back();
      return buffer;
    }
  }
  uint8_t* buffer = static_cast<uint8_t*>(MallocAlignedWithLabel(
      kBufferSize, 16, kMemFile, kAllocateOptionMayFail, __FILE__, __LINE__));
  if (buffer == nullptr) m_BuffersInUse.fetch_sub(1);
  return buffer;
}

void KorvaWebStream::ReleaseStreamBuffer(uint8_t* buffer) {
  m_BuffersInUse.fetch_sub(1);
  WebStreamGlobals& globals = Globals();
  MutexLock lock(globals.poolLock);
  if (static_cast<int>(globals.pool.size()) >= kMaxPooledBuffers)
    FreeWithLabel(buffer, kMemFile);
  else
    globals.pool.push_back(buffer);
}

int KorvaWebStream::FeedData(const void* bytes, int count, bool isComplete) {
  const uint8_t* source = static_cast<const uint8_t*>(bytes);
  int copied = 0;
  while (copied < count && !HasError()) {
    Buffer buffer;
    {
      MutexLock lock(m_QueueLock);
      if (!m_Queue.empty() && m_Queue.back().filled < kBufferSize) {
        buffer = m_Queue.back();
        m_Queue.pop_back();
      }
    }
    if (buffer.data == nullptr) {
      buffer.data = AcquireStreamBuffer();
      if (buffer.data == nullptr) break;
    }
    const int n = std::min(kBufferSize - buffer.filled, count - copied);
    std::memcpy(buffer.data + buffer.filled, source + copied, static_cast<size_t>(n));
    buffer.filled += n;
    copied += n;
    {
      MutexLock lock(m_QueueLock);
      m_Queue.push_back(buffer);
    }
    // The worker takes full buffers only (until the download is complete): a full one is news.
    if (buffer.filled == kBufferSize) m_DataArrived.Signal();
  }
  if (HasError()) copied = count;
  if (isComplete && copied == count) {
    m_AllData.store(true, std::memory_order_release);
    m_DataArrived.Signal();
  }
  return copied;
}

void KorvaWebStream::SetError(const std::string& text) {
  if (HasError()) return;
  m_ErrorText = text;
  m_Error.store(true, std::memory_order_release);
}

FileStream* KorvaWebStream::CreateFileStream() const {
  const bool cached = !m_CacheUrl.empty();
  if (m_Header.compressed) {
    if (cached) return new CompressedFileStreamDiskCache(m_CacheUrl, m_CacheVersion);
    return new CompressedFileStreamMemory();
  }
  UncompressedFileStream* stream =
      cached ? new UncompressedFileStreamDiskCache(m_CacheUrl, m_CacheVersion)
             : new UncompressedFileStream();
  const int64_t expected = int64_t(m_Header.completeFileSize) - int64_t(m_Header.headerSize);
  stream->SetExpectedSize(static_cast<int32_t>(std::min<int64_t>(expected, INT_MAX)));
  return stream;
}

void* KorvaWebStream::Worker(void* userData) {
  KorvaWebStream* stream = static_cast<KorvaWebStream*>(userData);
  while (!stream->m_StopRequested.load(std::memory_order_acquire)) {
    const bool allData = stream->m_AllData.load(std::memory_order_acquire);
    for (;;) {
      Buffer buffer;
      bool empty = false;
      {
        MutexLock lock(stream->m_QueueLock);
        if (stream->m_Queue.empty()) {
          empty = true;
        } else if (allData || stream->m_Queue.front().filled >= kBufferSize) {
          buffer = stream->m_Queue.front();
          stream->m_Queue.pop_front();
        }
      }
      if (empty && allData) {
        stream->FinishDownload();
        return nullptr;
      }
      if (buffer.data == nullptr) {
        // Until a buffer fills, the download completes or the stream is destroyed; a signal
        // for a buffer already taken only makes the worker look once more.
        stream->m_DataArrived.WaitForSignal();
        break;
      }
      const bool goOn = stream->ProcessBuffer(buffer);
      stream->ReleaseStreamBuffer(buffer.data);
      if (!goOn) return nullptr;
    }
  }
  return nullptr;
}

bool KorvaWebStream::ProcessBuffer(const Buffer& buffer) {
  int offset = 0;
  if (!IsHeaderParsed()) {
    WebStreamHeader header;
    if (ParseWebStreamHeader(header, buffer.data, buffer.data + buffer.filled) !=
        kWebHeaderComplete) {
      SetError(kWebStreamCantParseHeaderMessage);
      m_StopRequested.store(true, std::memory_order_release);
      return false;
    }
    m_Header = header;
    m_HeaderParsed.store(true, std::memory_order_release);
    // The parser made sure the header size lies within the buffer.
    offset = static_cast<int>(m_Header.headerSize);
  }
  FileStream* fileStream = GetFileStream();
  if (fileStream == nullptr) {
    fileStream = CreateFileStream();
    if (fileStream == nullptr) {
      SetError(kWebDiskCacheUnavailableMessage);
      m_StopRequested.store(true, std::memory_order_release);
      return false;
    }
    m_FileStream.store(fileStream, std::memory_order_release);
  }
  fileStream->ProcessData(buffer.data + offset, buffer.filled - offset);
  if (fileStream->HasError()) {
    SetError(fileStream->GetError());
    return false;
  }
  return true;
}

void KorvaWebStream::FinishDownload() {
  FileStream* fileStream = GetFileStream();
  if (fileStream != nullptr && fileStream->GetProcessedSize() == fileStream->GetExpectedSize()) {
    fileStream->Finish();
    if (fileStream->HasError()) SetError(fileStream->GetError());
  } else {
    SetError(kWebStreamBadFileLengthMessage);
  }
  m_Done.store(true, std::memory_order_release);
}

void KorvaWebStream::Update() {
  FileStream* fileStream = GetFileStream();
  if (HasError() || fileStream == nullptr) return;
  const int levelCount = static_cast<int>(m_Header.levels.size());
  int i = m_LevelsReady;
  if (i >= levelCount) return;
  const int32_t processed = fileStream->GetProcessedSize();
  while (i < levelCount && static_cast<int32_t>(m_Header.levels[i].endOffset) <= processed) ++i;
  if (i == m_LevelsReady) return;

  switch (fileStream->GetStreamType()) {
    case kCompressedFileStreamMemory:
      if (!static_cast<CompressedFileStreamMemory*>(fileStream)->ParseDirectory(true)) return;
      break;
    case kUncompressedFileStream:
      if (!static_cast<UncompressedFileStream*>(fileStream)->ParseDirectory(true)) return;
      break;
    default:  // disk-cache streams count levels only once everything is in the cache
      if (!IsDone()) return;
      break;
  }
  m_LevelsReady = i;
  m_Ready.store(static_cast<uint32_t>(m_LevelsReady) >= m_Header.levelsNeeded,
                std::memory_order_release);
  if (m_LevelsReady == levelCount) {
    WebStreamGlobals& globals = Globals();
    MutexLock lock(globals.streamLock);
    if (m_InList) {
      globals.streams.erase(m_ListNode);
      m_InList = false;
    }
  }
}

void KorvaWebStream::WaitAndUpdate() {
  m_Worker.WaitForExit(true);
  Update();
}

void UpdateAllWebStreams() {
  WebStreamGlobals& globals = Globals();
  MutexLock lock(globals.streamLock);
  for (auto it = globals.streams.begin(); it != globals.streams.end();) {
    KorvaWebStream* stream = *it++;  // Update may unlink the stream
    stream->Update();
  }
}

int GetWebStreamPooledBufferCount() {
  WebStreamGlobals& globals = Globals();
  MutexLock lock(globals.poolLock);
  return static_cast<int>(globals.pool.size());
}

void CleanupWebStreamBufferPool() {
  WebStreamGlobals& globals = Globals();
  MutexLock lock(globals.poolLock);
  for (uint8_t* buffer : globals.pool) FreeWithLabel(buffer, kMemFile);
  globals.pool.clear();
}

int GetActiveWebStreamCount() {
  WebStreamGlobals& globals = Globals();
  MutexLock lock(globals.streamLock);
  return static_cast<int>(globals.streams.size());
}
