#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakePlatform.h"
#include "HttpTestServer.h"
#include "LogCapture.h"
#include "WebTestFiles.h"
#include "web/CachingManager.h"
#include "web/FileStreamDiskCache.h"
#include "web/KorvaWebStream.h"
#include "web/iPhoneWWW.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes Received(WWW& www) { return Bytes(www.GetData(), www.GetData() + www.GetSize()); }

// A download as the script API holds it: created through WWW::Create, retained once.
struct Download {
  Download(const std::string& url, bool useDiskCache = false, const std::string& post = "",
           const WWW::Headers& headers = {})
      : www(WWW::Create(url.c_str(), post.empty() ? nullptr : post.data(), int(post.size()),
                        headers, useDiskCache, 0)) {
    www->Retain();
  }
  ~Download() { www->Release(); }
  // Runs frames (the per-frame stream update) until the download is done.
  bool WaitUntilDone() {
    return WaitFor([&] {
      UpdateAllWebStreams();
      return www->IsDone();
    });
  }
  iPhoneWWW& operator*() const { return *static_cast<iPhoneWWW*>(www); }
  iPhoneWWW* operator->() const { return static_cast<iPhoneWWW*>(www); }
  WWW* www;
};

class iPhoneWWWTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCachingManager();
    served = platform.GetRoot() + "/served";
    fs::create_directories(served);
    text = MakePayload(5000, 77);
    WriteFile(served + "/plain.bin", text);
    const Bytes archive = BuildArchive({{"mainData", MakePayload(300000, 5)}});
    TestHeader header;
    header.levelEnds = {uint32_t(archive.size())};
    webFile = BuildWebFile(header, EncodeLzma("sdk", archive));
    WriteFile(served + "/level.korva", webFile);
    // A stored web file whose header claims a file of almost 4 GiB.
    TestHeader lying = header;
    lying.signature = "KorvaRaw";
    lying.completeFileSize = 0xfffffff0u;
    WriteFile(served + "/huge.korva", BuildWebFile(lying, archive));
    server.reset(new HttpTestServer(served));
    ASSERT_TRUE(server->IsRunning());
  }
  void TearDown() override {
    server.reset();
    ResetCachingManager();
  }
  std::string Url(const std::string& path) const { return server->Url(path); }

  FakePlatform platform;
  std::string served;
  Bytes text, webFile;
  std::unique_ptr<HttpTestServer> server;
};

TEST_F(iPhoneWWWTest, GetsAndPostsOverHttp) {
  {
    Download get(Url("/files/plain.bin"));
    ASSERT_TRUE(get.WaitUntilDone());
    EXPECT_EQ(nullptr, get->GetError());
    EXPECT_TRUE(get->IsDownloadFinished());
    EXPECT_TRUE(Received(*get) == text);
    EXPECT_EQ(nullptr, get->GetWebStream());
    EXPECT_EQ(1.0f, get->GetProgress());
    EXPECT_EQ(0.0, get->GetETA());
    EXPECT_EQ(WWW::kPlainDownload, get->GetType());
  }
  LogCapture log;
  Download post(Url("/echo"), false, "posted body",
                {{"X-Test", "value"}, {"X-Bad", "x\r\nX-Injected: 1"}});
  ASSERT_TRUE(post.WaitUntilDone());
  const std::string reply(reinterpret_cast<const char*>(post->GetData()), size_t(post->GetSize()));
  EXPECT_EQ("value\nposted body", reply);
  EXPECT_EQ(1.0f, post->GetUploadProgress());
  EXPECT_TRUE(log.Contains("WWW: ignoring malformed request header X-Bad"));
}

TEST_F(iPhoneWWWTest, AWebDataDownloadEndsUpInTheCache) {
  LogCapture log;
  const std::string url = Url("/files/level.korva");
  Download download(url, true);
  ASSERT_TRUE(download.WaitUntilDone());
  EXPECT_EQ(nullptr, download->GetError());
  ASSERT_NE(nullptr, download->GetWebStream());
  EXPECT_TRUE(download->GetWebStream()->IsReady());
  const std::string entry =
      platform.GetRoot() + "/Library/KorvaCache/Shared/" + GetCacheEntryName(url, 0);
  EXPECT_EQ(300000, fs::file_size(entry + "/mainData"));
  EXPECT_EQ(url + " cached to " + entry + "\n", log.Console());
  EXPECT_TRUE(Received(*download) == webFile);
}

TEST_F(iPhoneWWWTest, CredentialsLeaveTheUrlAndAnswerTheChallenge) {
  Download download("http://user:secret@127.0.0.1:" + std::to_string(server->GetPort()) +
                    "/auth/plain.bin");
  EXPECT_EQ(Url("/auth/plain.bin"), download->GetUrl());
  ASSERT_TRUE(download.WaitUntilDone());
  EXPECT_EQ(nullptr, download->GetError());
  EXPECT_TRUE(Received(*download) == text);
  EXPECT_FALSE(download->HasCredentials());  // forgotten once the transfer ended

  struct Case {
    const char* url;
    bool taken;
    const char* rest;
    const char* user;
    const char* password;
  } cases[] = {
      {"http://u:p@host:8080/a@b", true, "http://host:8080/a@b", "u", "p"},
      {"https://name:pass:word@host/", true, "https://host/", "name", "pass:word"},
      {"http://host:8080/path", false, "http://host:8080/path", "", ""},
      {"http://useronly@host/", false, "http://useronly@host/", "", ""},
      {"no-scheme:x@y", false, "no-scheme:x@y", "", ""},
  };
  for (const Case& c : cases) {
    std::string url = c.url, user, password;
    EXPECT_EQ(c.taken, TakeUrlCredentials(url, user, password)) << c.url;
    EXPECT_EQ(c.rest, url) << c.url;
    EXPECT_EQ(c.user, user) << c.url;
    EXPECT_EQ(c.password, password) << c.url;
  }
}

TEST_F(iPhoneWWWTest, SizeHintsFromTheServerDoNotSizeTheReceiveBuffer) {
  struct Case {
    const char* path;
    bool fails;
  } cases[] = {
      {"/lying/plain.bin", true},      // Content-Length of 4,000,000,000, then the end
      {"/nolength/huge.korva", true},  // no length; the web header claims almost 4 GiB
  };
  for (const Case& c : cases) {
    Download download(Url(c.path), false);
    ASSERT_TRUE(download.WaitUntilDone()) << c.path;
    ASSERT_TRUE(WaitFor([&] { return download->IsDownloadFinished(); })) << c.path;
    EXPECT_EQ(c.fails, download->GetError() != nullptr) << c.path;
    EXPECT_LE(download->GetCapacity(), 2 * download->GetSize() + iPhoneWWW::kMaxSizeHintLead)
        << c.path;
  }
}

TEST_F(iPhoneWWWTest, FailedAndCancelledTransfersAreDoneWithAnError) {
  {
    Download refused("http://127.0.0.1:1/nothing");
    ASSERT_TRUE(refused.WaitUntilDone());
    ASSERT_NE(nullptr, refused->GetError());
    EXPECT_STRNE("", refused->GetError());
  }
  {
    // A web data download whose transfer breaks off: its stream never gets the rest, and the
    // download is over all the same, with the transfer's error.
    Download broken(Url("/lying/level.korva"), true);
    ASSERT_TRUE(broken.WaitUntilDone());
    ASSERT_NE(nullptr, broken->GetWebStream());
    EXPECT_NE(nullptr, broken->GetError());
    // Its worker is told that nothing more comes, so waiting for the stream ends.
    EXPECT_TRUE(WaitFor([&] { return broken->GetWebStream()->IsDone(); }));
    broken->WaitForWebStream();
  }
  {
    Download slow(Url("/slow/level.korva"), true);
    ASSERT_TRUE(WaitFor([&] { return slow->GetPartialSize() > 0; }));
    slow->Cancel();
    ASSERT_TRUE(slow.WaitUntilDone());
    EXPECT_NE(nullptr, slow->GetError());
    EXPECT_LT(size_t(slow->GetSize()), webFile.size());
  }
  // The cancelled download leaves nothing behind. (The one whose server claimed too long a
  // length did deliver its whole web file, of the length its header gives, and is cached.)
  const std::string root = platform.GetRoot() + "/Library/KorvaCache";
  EXPECT_TRUE(!fs::exists(root + "/Temp") || fs::is_empty(root + "/Temp"));
  EXPECT_FALSE(fs::exists(root + "/Shared/" + GetCacheEntryName(Url("/slow/level.korva"), 0)));
}

}  // namespace
