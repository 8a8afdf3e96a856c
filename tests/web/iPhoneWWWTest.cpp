#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "FakePlatform.h"
#include "HttpTestServer.h"
#include "LogCapture.h"
#include "WebTestFiles.h"
#include "files/FileUtilities.h"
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

extern "C" char** environ;

// A self-signed certificate for 127.0.0.1 and localhost, made by the openssl command.
bool MakeCertificate(const std::string& certificate, const std::string& key) {
  const char* argv[] = {"openssl",  "req",
                        "-x509",    "-newkey",
                        "rsa:2048", "-nodes",
                        "-keyout",  key.c_str(),
                        "-out",     certificate.c_str(),
                        "-days",    "2",
                        "-subj",    "/CN=127.0.0.1",
                        "-addext",  "subjectAltName=IP:127.0.0.1,DNS:localhost",
                        nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, "/usr/bin/openssl", &actions, nullptr,
                                  const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = -1;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

std::string Text(WWW& www) {
  return std::string(reinterpret_cast<const char*>(www.GetData()), size_t(www.GetSize()));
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

TEST_F(iPhoneWWWTest, CredentialsLeaveTheUrlAndAnswerOnlyTheirOwnHostOverHttps) {
  // Over plain HTTP the password is not sent in the clear: the Basic challenge goes unanswered.
  Download plain("http://user:secret@127.0.0.1:" + std::to_string(server->GetPort()) +
                 "/auth/plain.bin");
  EXPECT_EQ(Url("/auth/plain.bin"), plain->GetUrl());
  ASSERT_TRUE(plain.WaitUntilDone());
  EXPECT_STREQ("401 Unauthorized", plain->GetError());
  EXPECT_FALSE(plain->HasCredentials());  // forgotten once the transfer ended

  const std::string certificate = platform.GetRoot() + "/server.pem";
  const std::string key = platform.GetRoot() + "/server.key";
  ASSERT_TRUE(MakeCertificate(certificate, key));
  HttpTestServer tls(served, certificate, key);
  ASSERT_TRUE(tls.IsRunning());
  const std::string withCredentials =
      "https://user:secret@127.0.0.1:" + std::to_string(tls.GetPort());
  {
    // A certificate the trust store does not vouch for ends the download with an error.
    Download untrusted(withCredentials + "/auth/plain.bin");
    ASSERT_TRUE(untrusted.WaitUntilDone());
    EXPECT_NE(nullptr, untrusted->GetError());
    EXPECT_EQ(0, untrusted->GetSize());
  }
  iPhoneWWW::SetCertificateAuthorityFile(certificate);
  struct Case {
    std::string url;
    const char* error;
  } cases[] = {
      {withCredentials + "/auth/plain.bin", nullptr},
      // A redirect to another host gets no credentials.
      {withCredentials + "/away/auth~plain.bin", "401 Unauthorized"},
  };
  for (const Case& c : cases) {
    Download download(c.url);
    ASSERT_TRUE(download.WaitUntilDone()) << c.url;
    if (c.error == nullptr) {
      EXPECT_EQ(nullptr, download->GetError()) << c.url;
      EXPECT_TRUE(Received(*download) == text) << c.url;
    } else {
      EXPECT_STREQ(c.error, download->GetError()) << c.url;
    }
  }
  iPhoneWWW::SetCertificateAuthorityFile("");
}

TEST(UrlCredentialsTest, OnlyTheAuthorityCarriesThem) {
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
      {"http://api.host/login?mail=a@evil.example/x", false,
       "http://api.host/login?mail=a@evil.example/x", "", ""},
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

TEST_F(iPhoneWWWTest, StatusAndHeadersOfTheLastResponseAreReported) {
  struct Case {
    std::string url;
    const char* error;        // null: success
    const char* body;         // null: not checked
    const char* headerStart;  // the response header text's first line
  } cases[] = {
      {Url("/status/404"), "404 Not Found", "status 404", "HTTP/1.1 404 Not Found"},
      {Url("/status/500"), "500 Internal Server Error", "status 500", "HTTP/1.1 500"},
      {Url("/status/201"), nullptr, "status 201", "HTTP/1.1 201 Created"},
      {Url("/redirect/files~plain.bin"), nullptr, nullptr, "HTTP/1.1 200 OK"},
      // Only web transfers: no local files, no other protocols.
      {"file:///etc/hostname", "", nullptr, ""},
      {"ftp://127.0.0.1:" + std::to_string(server->GetPort()) + "/x", "", nullptr, ""},
      // A URL that cannot be parsed still finishes, with an error.
      {"http://[::1", "", nullptr, ""},
  };
  for (const Case& c : cases) {
    Download download(c.url);
    ASSERT_TRUE(download.WaitUntilDone()) << c.url;
    const std::string headers = download->GetResponseHeaders();
    if (c.error == nullptr) {
      EXPECT_EQ(nullptr, download->GetError()) << c.url;
    } else {
      ASSERT_NE(nullptr, download->GetError()) << c.url;
      if (*c.error != 0) {
        EXPECT_STREQ(c.error, download->GetError()) << c.url;
      }
    }
    if (c.body != nullptr) {
      EXPECT_EQ(c.body, Text(*download)) << c.url;
    }
    EXPECT_EQ(0u, headers.find(c.headerStart)) << c.url << "\n" << headers;
    if (c.body != nullptr && c.url.find("/status/") != std::string::npos) {
      EXPECT_NE(std::string::npos, headers.find("\r\nX-Reply: yes\r\n")) << headers;
    }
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

// A file URL reads a file of the player's storage (the photos it stores), and no other file of
// the device: ".." and links that lead out, other hosts, folders beside it, the folder itself
// and bad escapes end with an error and no bytes.
TEST_F(iPhoneWWWTest, FileUrlsReadOnlyFilesOfThePlayersStorage) {
  const std::string storage = GetPersistentDataPath();
  fs::create_directories(storage + "/photos");
  const Bytes photo = MakePayload(200000, 9);  // more than one read
  WriteFile(storage + "/photos/my photo.png", photo);
  fs::create_directories(storage + "-other");
  WriteFile(storage + "-other/x.png", photo);
  fs::create_symlink(served + "/plain.bin", storage + "/outside-link");
  fs::create_directory_symlink(served, storage + "/served-link");
  fs::create_symlink(storage + "/photos/my photo.png", storage + "/inside-link");
  const std::string file = "file://" + storage;
  const struct {
    std::string url;
    bool read;
  } cases[] = {
      {file + "/photos/my%20photo.png", true},
      {file + "/photos/my photo.png", true},
      {"FILE://localhost" + storage + "/photos/../photos/my%20photo.png?size=1#top", true},
      {file + "/inside-link", true},
      {file + "/photos/../../served/plain.bin", false},
      {file + "/photos/%2e%2e/%2E%2E/served/plain.bin", false},
      {file + "/outside-link", false},
      {file + "/served-link/plain.bin", false},
      {"file://" + served + "/plain.bin", false},
      {"file:///etc/hostname", false},
      {file + "-other/x.png", false},
      {file, false},
      {file + "/photos", false},
      {file + "/missing.png", false},
      {"file://elsewhere" + storage + "/photos/my%20photo.png", false},
      {file + "/photos/my%00photo.png", false},
      {file + "/photos/my%2photo.png", false},
  };
  for (const auto& c : cases) {
    Download download(c.url);
    ASSERT_TRUE(download.WaitUntilDone()) << c.url;
    if (c.read) {
      EXPECT_EQ(nullptr, download->GetError()) << c.url << ": " << download->GetError();
      EXPECT_EQ(photo, Received(*download)) << c.url;
      EXPECT_FLOAT_EQ(1.0f, download->GetProgress()) << c.url;
    } else {
      EXPECT_NE(nullptr, download->GetError()) << c.url;
      EXPECT_EQ(0, download->GetSize()) << c.url;
    }
  }
  // A form cannot be sent to a file.
  Download posted(file + "/photos/my%20photo.png", false, "a=1");
  ASSERT_TRUE(posted.WaitUntilDone());
  EXPECT_NE(nullptr, posted->GetError());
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
