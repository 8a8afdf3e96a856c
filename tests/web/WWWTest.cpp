/*
 * Tests how a WWW download feeds a KorvaWebStream, without a network. FileWWW holds the whole
 * file; Deliver appends a piece and offers it to the stream, and FinishTransfer ends the transfer
 * and offers the rest. The stream works on a thread of its own, so tests call WaitForWebStream, or
 * poll with UpdateAllWebStreams, before they look at its results. The second fixture adds the
 * object model and two managers and plays frames by hand, to follow a callback that waits for a
 * download.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "FakePlatform.h"
#include "LogCapture.h"
#include "ObjectModelTestSetup.h"
#include "WebTestFiles.h"
#include "baseclasses/GameObject.h"
#include "gamecode/CallDelayed.h"
#include "gamecode/GameCodeClasses.h"
#include "input/InputClasses.h"
#include "input/InputManager.h"
#include "input/TimeManager.h"
#include "web/CachingManager.h"
#include "web/FileStreamDiskCache.h"
#include "web/KorvaWebStream.h"
#include "web/WWW.h"

namespace {

namespace fs = std::filesystem;

// A download of bytes held in memory, delivered on the test's thread in pieces of the test's
// choosing, the way the platform class delivers what the network gives it.
class FileWWW : public WWW {
 public:
  FileWWW(const Bytes& bytes, const std::string& url, bool useDiskCache, int type = kPlainDownload)
      : WWW(useDiskCache, 0), m_Bytes(bytes), m_Url(url), m_Type(type) {
    // Room for the whole file at once: Deliver's appends then never move the buffer, and pointers
    // from GetData stay valid.
    m_Received.reserve(bytes.size());
    ++s_Alive;
  }
  ~FileWWW() override { --s_Alive; }

  void Retain() override { ++m_References; }
  // The count starts at 0, not 1, so a new download belongs to nobody until the first Retain; from
  // then on the last Release deletes it.
  void Release() override {
    if (--m_References < 1) delete this;
  }
  const uint8_t* GetData() override { return m_Received.data(); }
  const uint8_t* GetPartialData() override { return m_Received.data(); }
  int GetSize() override { return int(m_Received.size()); }
  int GetPartialSize() override { return int(m_Received.size()); }
  double GetETA() override { return 0; }
  void LockPartialData() override { ++m_Locks; }
  void UnlockPartialData() override { --m_Locks; }
  void Cancel() override { m_Finished = true; }
  bool IsDone() override {
    // Once there is a stream it alone decides, by being ready or failed. That can come before the
    // transfer ends (enough levels are in) or after it (the worker is still busy).
    // IsDownloadFinished reports the transfer itself.
    if (KorvaWebStream* stream = GetWebStream()) return stream->IsReady() || stream->HasError();
    return m_Finished;
  }
  float GetProgress() override { return 0; }
  float GetUploadProgress() override { return 0; }
  const char* GetError() override { return nullptr; }
  const char* GetUrl() override { return m_Url.c_str(); }
  bool IsDownloadFinished() override { return m_Finished; }
  void WaitForWebStream() override {
    if (KorvaWebStream* stream = GetWebStream()) stream->WaitAndUpdate();
  }
  int GetType() override { return m_Type; }

  // Appends the next count bytes; the result of the base's feeding.
  bool Deliver(size_t count) {
    // The last piece is cut to what is left: 59 bytes in pieces of 3 end with one of 2. Calls
    // after the end append nothing but still offer the stream what it has not taken.
    const size_t n = std::min(count, m_Bytes.size() - m_Received.size());
    m_Received.insert(m_Received.end(), m_Bytes.begin() + long(m_Received.size()),
                      m_Bytes.begin() + long(m_Received.size() + n));
    return FeedWebStream(false);
  }
  // Ends the transfer, offering what the stream has not taken until it took everything.
  void FinishTransfer() {
    // Only bytes already delivered are offered here, so a test must deliver the whole file first.
    // The loop sleeps between tries to give the worker time to free buffers.
    m_Finished = true;
    while (!FeedWebStream(true)) Thread::Sleep(0.001);
  }
  int BytesFed() const { return GetBytesFed(); }
  // Locks minus unlocks; 0 when each lock of the partial data was given back.
  int Locks() const { return m_Locks; }
  int References() const { return m_References; }
  // Counts the living objects, so a test can tell that a download was deleted without touching its
  // pointer.
  static int s_Alive;

 private:
  Bytes m_Bytes, m_Received;
  std::string m_Url;
  int m_Type;
  bool m_Finished = false;
  int m_References = 0;
  int m_Locks = 0;
};
int FileWWW::s_Alive = 0;

// The download as a script holds it.
struct Held {
  explicit Held(FileWWW* download) : www(download) { www->Retain(); }
  ~Held() { www->Release(); }
  FileWWW* operator->() const { return www; }
  FileWWW* www;
};

// The cast is unchecked: use it only for a KorvaRaw file downloaded without the disk cache. The
// worker must be finished too, or the blocks may not hold size bytes yet.
Bytes StoredArchiveBytes(KorvaWebStream* stream, size_t size) {
  FileStream* files = stream->GetFileStream();
  return GatherBlocks(static_cast<UncompressedFileStream*>(files)->GetBlocks(), size);
}

// The platform member is built before SetUp and destroyed after TearDown, so both resets run while
// the fake platform exists.
class WWWTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetCachingManager(); }
  void TearDown() override { ResetCachingManager(); }
  FakePlatform platform;
};

TEST_F(WWWTest, AStreamIsMadeOnceTheHeaderIsCompleteAndGetsEveryByteFromTheStart) {
  const Bytes archive = BuildArchive({{"mainData", MakePayload(300000, 3)}});
  TestHeader header;
  header.signature = "KorvaRaw";
  header.levelEnds = {uint32_t(archive.size())};
  const Bytes file = BuildWebFile(header, archive);
  // Makes sure that the first piece of 20 bytes below ends inside the header.
  ASSERT_GT(BuildHeader(header, archive.size()).size(), 20u);

  Held download(new FileWWW(file, "http://host.example/level.korva", false));
  EXPECT_TRUE(download->Deliver(20));  // part of the header: no stream yet
  EXPECT_EQ(nullptr, download->GetWebStream());
  // The 20 bytes are kept but not counted as fed. The total checked at the end equals the file
  // size only if the new stream was given them as well.
  EXPECT_EQ(0, download->BytesFed());
  while (download->GetPartialSize() + 0u < file.size()) download->Deliver(7000);
  ASSERT_NE(nullptr, download->GetWebStream());
  download->FinishTransfer();
  download->WaitForWebStream();
  EXPECT_EQ(int(file.size()), download->BytesFed());
  EXPECT_EQ(0, download->Locks());
  EXPECT_TRUE(download->IsDone());
  EXPECT_EQ(uint32_t(file.size()), download->GetWebStreamCompleteSize());
  EXPECT_TRUE(StoredArchiveBytes(download->GetWebStream(), archive.size()) == archive);
}

// The three cases stay plain for different reasons: the text never has the zero byte that ends a
// signature, the second has a complete but unknown signature, and the third stops in the middle of
// one. The disk cache is asked for in each case, and that must not produce a stream either.
TEST_F(WWWTest, PlainDownloadsNeverGetAStream) {
  const std::string text = "Plain text of a web page, with no zero byte anywhere in it.";
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"text", Bytes(text.begin(), text.end())},
      {"other signature",
       [] {
         TestHeader header;
         header.signature = "KorvaXyz";
         return BuildWebFile(header, Bytes(100, 1));
       }()},
      {"shorter than a header", Bytes{'K', 'o', 'r', 'v', 'a'}},
  };
  for (const Case& c : cases) {
    Held download(new FileWWW(c.bytes, "http://host.example/page", true));
    // Pieces of 3 split the signature: the 9 bytes of "KorvaXyz" with its zero are complete only
    // with the third piece.
    for (size_t i = 0; i < c.bytes.size(); i += 3) EXPECT_TRUE(download->Deliver(3)) << c.what;
    EXPECT_FALSE(download->IsDone()) << c.what;  // only the transfer decides
    download->FinishTransfer();
    EXPECT_TRUE(download->IsDone()) << c.what;
    EXPECT_EQ(nullptr, download->GetWebStream()) << c.what;
    EXPECT_EQ(0u, download->GetWebStreamCompleteSize()) << c.what;
  }
}

TEST_F(WWWTest, ACachedDownloadIsDoneOnlyInTheCacheAMemoryOneOnceItsLevelsAreIn) {
  const Bytes level0 = MakePayload(40000, 1), level1 = MakePayload(500000, 2);
  const Bytes archive = BuildArchive({{"level0", level0}, {"level1", level1}});
  TestHeader header;
  header.signature = "KorvaRaw";
  header.levelsNeeded = 1;
  // The first level ends where level1's data begins, as level1 is the last file in the archive.
  // With one level needed, a stream can be ready while most of level1 is still to come.
  header.levelEnds = {uint32_t(archive.size() - level1.size()), uint32_t(archive.size())};
  const Bytes file = BuildWebFile(header, archive);
  const std::string url = "http://host.example/games/level.korva";

  Held memory(new FileWWW(file, url, false));
  Held cached(new FileWWW(file, url, true));
  // Both downloads get the same pieces and neither transfer is ended, so the cache flag is the
  // only difference between them.
  for (FileWWW* www : {memory.www, cached.www}) {
    while (www->GetPartialSize() + 1000u < file.size()) www->Deliver(64 * 1024);
  }
  // The memory stream has its first level from the full buffers alone.
  EXPECT_TRUE(WaitFor([&] {
    // No player loop runs here, so the test makes the per-frame update itself while it polls.
    UpdateAllWebStreams();
    return memory->IsDone();
  }));
  EXPECT_FALSE(memory->IsDownloadFinished());
  EXPECT_FALSE(cached->IsDone());

  // Capturing starts just before the cached transfer ends. The console text is compared as a
  // whole, so one more message would fail the test.
  LogCapture log;
  cached->FinishTransfer();
  EXPECT_TRUE(WaitFor([&] {
    UpdateAllWebStreams();
    return cached->IsDone();
  }));
  EXPECT_EQ("", cached->GetWebStream()->GetError());
  const std::string entry =
      platform.GetRoot() + "/Library/KorvaCache/Shared/" + GetCacheEntryName(url, 0);
  EXPECT_TRUE(fs::is_regular_file(entry + "/level1"));
  EXPECT_EQ(std::string(url) + " cached to " + entry + "\n", log.Console());
  memory->FinishTransfer();
}

TEST_F(WWWTest, FeedingGoesOnWhereTheStreamStoppedTakingBytes) {
  // Several megabytes in one piece: more than the stream's nine buffers hold at once.
  const Bytes archive = BuildArchive({{"assets", MakePayload(3 << 20, 8)}});
  // The payload is 3,145,728 bytes, while nine buffers of 131,072 hold 1,179,648. Unless the
  // worker frees buffers during the call, the single Deliver leaves bytes over, and FinishTransfer
  // offers them again.
  TestHeader header;
  header.signature = "KorvaRaw";
  header.levelEnds = {uint32_t(archive.size())};
  const Bytes file = BuildWebFile(header, archive);
  Held download(new FileWWW(file, "http://host.example/big.korva", false));
  download->Deliver(file.size());
  download->FinishTransfer();
  // The count shows that feeding reached the end; comparing the archive below shows that no bytes
  // were skipped or sent twice.
  EXPECT_EQ(int(file.size()), download->BytesFed());
  download->WaitForWebStream();
  EXPECT_EQ("", download->GetWebStream()->GetError());
  EXPECT_TRUE(StoredArchiveBytes(download->GetWebStream(), archive.size()) == archive);
}

TEST_F(WWWTest, ThreadPriorityReachesTheWorkerWhenItIsMadeAndAtOnceAfterwards) {
  const Bytes archive = BuildArchive({{"a", MakePayload(1000, 1)}});
  TestHeader header;
  header.signature = "KorvaRaw";
  header.levelEnds = {uint32_t(archive.size())};
  const Bytes file = BuildWebFile(header, archive);
  Held download(new FileWWW(file, "http://host.example/a.korva", false));
  EXPECT_EQ(Thread::kNormalPriority, download->GetThreadPriority());
  // There is no worker yet, so the download has to remember the value and use it when Deliver
  // creates the stream. The second call finds a running worker and must reach it directly.
  download->SetThreadPriority(Thread::kLowPriority);
  download->Deliver(file.size());
  ASSERT_NE(nullptr, download->GetWebStream());
  EXPECT_EQ(Thread::kLowPriority, download->GetWebStream()->GetThread().GetPriority());
  download->SetThreadPriority(Thread::kHighPriority);
  EXPECT_EQ(Thread::kHighPriority, download->GetWebStream()->GetThread().GetPriority());
  download->FinishTransfer();
  download->WaitForWebStream();
}

// The estimate is the bytes left divided by the average rate since start. For the second case, 25
// bytes in 2 s are 12.5 bytes/s, and 75 / 12.5 gives 6 s. In the third, 0.01 s counts as 0.1 s, so
// the rate is 100 bytes/s and the last 10 bytes take 0.1 s.
TEST_F(WWWTest, TimeLeftFollowsTheManualClock) {
  struct Case {
    int received, expected;
    double start, now;
    float seconds;
  } cases[] = {
      {50, 100, 0.0, 1.0, 1.0f},   // 50 bytes/s, 50 to go
      {25, 100, 2.0, 4.0, 6.0f},   // 12.5 bytes/s, 75 to go
      {10, 20, 5.0, 5.01, 0.1f},   // elapsed counts at least 0.1 s
      {10, 20, 5.0, 4.0, 0.1f},    // a clock behind the start too
      {200, 100, 0.0, 3.0, 0.0f},  // more than expected: nothing left
  };
  for (const Case& c : cases) {
    platform.SetTime(c.now);
    EXPECT_FLOAT_EQ(c.seconds, WWW::EstimateTimeLeft(c.received, c.expected, c.start))
        << c.received << " of " << c.expected;
  }
  // With nothing received the rate is zero, and the result is infinity.
  EXPECT_TRUE(std::isinf(WWW::EstimateTimeLeft(0, 100, 0.0)));
}

TEST_F(WWWTest, CachedDataIsReachedOnlyThroughTheAssetBundle) {
  Held plain(new FileWWW(Bytes{1}, "http://h/x", false));
  // Same bytes, address and cache flag as the plain one: the type alone brings the access error.
  Held bundle(new FileWWW(Bytes{1}, "http://h/x", false, WWW::kCachedDownload));
  EXPECT_EQ(nullptr, plain->GetScriptDataAccessError());
  EXPECT_STREQ("WWWCached data can only be accessed using the assetBundle property!",
               bundle->GetScriptDataAccessError());
  EXPECT_EQ(WWW::kSecurityPolicyAllowAccess, plain->GetSecurityPolicy());
  EXPECT_EQ("", plain->GetResponseHeaders());
}

// The delayed calls of a frame, on the manual clock.
class CallWhenDoneTest : public WWWTest {
 protected:
  static void ReplaceClasses() {
    RegisterInputClasses();
    RegisterGameCodeClasses();
  }
  void SetUp() override {
    WWWTest::SetUp();
    StartObjectModelForTests(&ReplaceClasses);
    time = NewObject<TimeManager>();
    SetManagerInContext(kTimeManagerSlot, time);
    calls = NewObject<DelayedCallManager>();
    SetManagerInContext(kDelayedCallManagerSlot, calls);
    behaviour = NewObject<Korva::GameObject>();
    // The callbacks are static functions, so their counters are static too and would carry over
    // from the previous test.
    s_Resumed = s_CleanedUp = 0;
  }
  // Takes things down in the reverse order of SetUp. Each slot is emptied before its manager is
  // destroyed, so the context never points to a dead object.
  void TearDown() override {
    if (behaviour != nullptr) DestroyObjectNow(behaviour);
    SetManagerInContext(kDelayedCallManagerSlot, nullptr);
    DestroyObjectNow(calls);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroyObjectNow(time);
    WWWTest::TearDown();
  }
  // One frame: the clock moves first, then the delayed calls of the AfterUpdate stage run.
  void Frame() {
    time->Update();
    calls->Update(DelayedCallManager::AfterUpdate);
  }
  static void Resume(Object*, void* userData) {
    ++s_Resumed;
    // The address serves only as a token, to show that the user data arrives unchanged.
    EXPECT_EQ(&s_Resumed, userData);
  }
  static void CleanUp(void* userData) {
    ++s_CleanedUp;
    EXPECT_EQ(&s_Resumed, userData);
  }

  TimeManager* time = nullptr;
  DelayedCallManager* calls = nullptr;
  Korva::GameObject* behaviour = nullptr;
  static int s_Resumed, s_CleanedUp;
};
int CallWhenDoneTest::s_Resumed = 0;
int CallWhenDoneTest::s_CleanedUp = 0;

TEST_F(CallWhenDoneTest, ResumesInTheFirstFrameTheDownloadIsDone) {
  Held download(new FileWWW(Bytes{'h', 'i'}, "http://h/x", false));
  WWW::CallWhenDone(download.www, &Resume, behaviour, &s_Resumed, &CleanUp);
  // One reference is Held's, the other belongs to the pending call, which gives it back after
  // resuming.
  EXPECT_EQ(2, download->References());
  Frame();
  Frame();
  EXPECT_EQ(0, s_Resumed);
  download->Deliver(2);
  download->FinishTransfer();
  Frame();
  EXPECT_EQ(1, s_Resumed);
  EXPECT_EQ(1, s_CleanedUp);
  EXPECT_EQ(1, download->References());
  EXPECT_EQ(0u, calls->GetCallCount());
  // A further frame must not resume again, as the call was removed.
  Frame();
  EXPECT_EQ(1, s_Resumed);
}

TEST_F(CallWhenDoneTest, ADestroyedBehaviourReleasesTheDownloadWithoutResuming) {
  // Taken before the download is made, so the count must come back to this value.
  const int alive = FileWWW::s_Alive;
  FileWWW* download = new FileWWW(Bytes{'h', 'i'}, "http://h/x", false);
  download->FinishTransfer();  // already done: it would resume in the next frame
  WWW::CallWhenDone(download, &Resume, behaviour, &s_Resumed, &CleanUp);
  DestroyObjectNow(behaviour);
  // Keeps TearDown from destroying the object a second time.
  behaviour = nullptr;
  Frame();
  EXPECT_EQ(0, s_Resumed);
  // The clean-up runs even though Resume does not, so user data is released on both paths.
  EXPECT_EQ(1, s_CleanedUp);
  EXPECT_EQ(alive, FileWWW::s_Alive);  // the pending call held the only reference
}

}  // namespace
