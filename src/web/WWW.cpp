#include "web/WWW.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Thread.h"
#include "gamecode/CallDelayed.h"
#include "platform/PlatformServices.h"
#include "web/KorvaWebStream.h"
#include "web/WebStreamFormat.h"

const char* const kWWWCachedDataMessage =
    "WWWCached data can only be accessed using the assetBundle property!";

namespace {

// The header's signature with its zero byte. Once that many bytes are there and they are not
// one of the two signatures, no later byte can make them a web header.
constexpr int kSignatureBytes = 9;

bool CouldBeWebHeader(const uint8_t* data, int size) {
  if (size < kSignatureBytes) return true;
  return std::memcmp(data, "KorvaWeb", kSignatureBytes) == 0 ||
         std::memcmp(data, "KorvaRaw", kSignatureBytes) == 0;
}

struct WWWDoneCallback {
  WWW* download;  // retained
  WWW::Continuation* continuation;
  Object* behaviour;
  void* userData;
  WWW::Cleanup* cleanup;
};

bool IsSameRecord(void* callUserData, void* givenUserData) { return callUserData == givenUserData; }

void ReleaseDoneCallback(void* userData) {
  WWWDoneCallback* record = static_cast<WWWDoneCallback*>(userData);
  record->download->Release();
  if (record->cleanup != nullptr) record->cleanup(record->userData);
  delete record;
}

void CheckDownloadDone(Object* behaviour, void* userData) {
  WWWDoneCallback* record = static_cast<WWWDoneCallback*>(userData);
  if (!record->download->IsDone()) return;
  record->continuation(behaviour, record->userData);
  GetDelayedCallManager().CancelCallDelayed(behaviour, &CheckDownloadDone, &IsSameRecord, record);
}

}  // namespace

void WWW::CallWhenDone(WWW* download, Continuation* continuation, Object* behaviour, void* userData,
                       Cleanup* cleanup) {
  download->Retain();
  WWWDoneCallback* record =
      new WWWDoneCallback{download, continuation, behaviour, userData, cleanup};
  // Due at once, run at most once per pass, after the updates and not before the next frame.
  CallDelayed(&CheckDownloadDone, behaviour, 0.0f, record, -1.0f, &ReleaseDoneCallback,
              DelayedCallManager::AfterUpdate | DelayedCallManager::NotBeforeNextFrame);
}

WWW::WWW(bool useDiskCache, int cacheVersion)
    : m_UseDiskCache(useDiskCache),
      m_CacheVersion(cacheVersion),
      m_ThreadPriority(Thread::kNormalPriority) {}

WWW::~WWW() {
  if (KorvaWebStream* stream = m_WebStream.load()) stream->Release();
}

bool WWW::FeedWebStream(bool isComplete) {
  if (!m_HeaderSettled) {
    LockPartialData();
    const uint8_t* data = GetPartialData();
    const int size = GetPartialSize();
    int result = kWebHeaderNotWebFile;
    if (CouldBeWebHeader(data, size)) {
      // Parsed again from the first byte each time: the header may need several pieces.
      WebStreamHeader header;
      result = ParseWebStreamHeader(header, data, data + size);
    }
    if (result == kWebHeaderComplete) {
      KorvaWebStream* stream = m_UseDiskCache ? new KorvaWebStream(GetUrl(), m_CacheVersion)
                                              : new KorvaWebStream(std::string(), 0);
      stream->GetThread().SetPriority(m_ThreadPriority);
      stream->Retain();
      m_WebStream.store(stream, std::memory_order_release);
      m_HeaderSettled = true;
    } else if (result == kWebHeaderNotWebFile) {
      m_HeaderSettled = true;  // plain bytes: never a stream
    }
    UnlockPartialData();
  }
  KorvaWebStream* stream = GetWebStream();
  if (stream == nullptr) return true;
  // The stream takes what fits in its buffers and never waits; what it leaves is offered again
  // by the next call.
  LockPartialData();
  const int size = GetPartialSize();
  const int taken = stream->FeedData(GetPartialData() + m_BytesFed, size - m_BytesFed, isComplete);
  m_BytesFed += taken;
  const bool all = m_BytesFed == size;
  UnlockPartialData();
  return all;
}

void WWW::SetThreadPriority(int priority) {
  // Under the partial-data lock, so that a stream being made on the receiving thread gets the
  // new priority either way.
  LockPartialData();
  m_ThreadPriority = priority;
  if (KorvaWebStream* stream = GetWebStream()) stream->GetThread().SetPriority(priority);
  UnlockPartialData();
}

unsigned WWW::GetWebStreamCompleteSize() const {
  KorvaWebStream* stream = GetWebStream();
  if (stream == nullptr || !stream->IsHeaderParsed()) return 0;
  return stream->GetHeader().completeFileSize;
}

float WWW::EstimateTimeLeft(int received, int expected, double startTime) {
  if (received <= 0) return INFINITY;
  const double remaining = std::max(expected - received, 0);
  const double elapsed = std::max(GetTimeSinceStartup() - startTime, 0.1);
  return static_cast<float>(remaining / (received / elapsed));
}

const char* WWW::GetScriptDataAccessError() {
  return GetType() == kCachedDownload ? kWWWCachedDataMessage : nullptr;
}
