// The platform layer under the player-services SDK: keyed archives (every kind round-trips, a
// damaged file reads as nothing, files are owner-only), the notification hub's name × sender
// filters, the wall clock's manual and virtual time, reachability, the bundle's strings table
// and the shared cookie storage.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "FakePlatform.h"
#include "platform/linux/AtomicFile.h"
#include "platform/linux/BundleStrings.h"
#include "platform/linux/CookieStorage.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/TimeSource.h"
#include "platform/linux/URL.h"
#include "platform/linux/WallClock.h"

namespace {

PlatformValue EveryKind() {
  return PlatformValue::Dictionary({
      {"null", PlatformValue()},
      {"yes", PlatformValue::Bool(true)},
      {"count", PlatformValue::Integer(-16777217)},
      {"whole", PlatformValue::Number(2.0)},
      {"stamp", PlatformValue::Number(1767225600.125)},
      {"text", PlatformValue::String("a \"quoted\"\n\\ \x01 \xc3\xa9")},
      {"bytes", PlatformValue::Data({0, 1, 2, 0xfe, 0xff})},
      {"date", PlatformValue::Date(788918400.5)},
      {"$class", PlatformValue::String("a key that looks like a tag")},
      {"list", PlatformValue::Array({PlatformValue::Integer(1), PlatformValue::Array()})},
      {"uid",
       PlatformValue::Object("ZQUniqueId", {{"ZQUniqueId_uid", PlatformValue::String("X")}})},
  });
}

}  // namespace

TEST(KeyedArchiveTest, EveryKindRoundTripsInOrderAndTheFileIsPlainJson) {
  FakePlatform platform;
  const PlatformValue value = EveryKind();
  std::optional<PlatformValue> decoded = DecodeKeyedArchive(EncodeKeyedArchive(value));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, value);
  // Entries are counted from zero in the order EveryKind lists them, so index 8 is the ninth,
  // "$class". This proves both that the order is kept and that a user's key spelled like a tag
  // stays a plain key.
  EXPECT_EQ(decoded->GetEntries()[8].first, "$class");
  EXPECT_TRUE(decoded->Find("uid")->IsObjectOf("ZQUniqueId"));
  // 2.0 could be written with the same digits as the integer 2, so the kind is checked apart from
  // the value.
  EXPECT_EQ(decoded->Find("whole")->GetKind(), PlatformValue::Kind::kNumber);

  const std::string path = platform.GetRoot() + "/archive";
  ASSERT_TRUE(WriteKeyedArchiveFile(path, value));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // json.tool ends with a status other than zero when its input does not parse, so a strict parser
  // from outside the project judges the file. The test needs python3 at this path.
  const std::string command = "/usr/bin/python3 -m json.tool " + path + " > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(KeyedArchiveTest, DamagedOrForeignFilesReadAsNothing) {
  FakePlatform platform;
  const std::string path = platform.GetRoot() + "/archive";
  EXPECT_FALSE(ReadKeyedArchiveFile(path));  // missing
  const std::string good = EncodeKeyedArchive(EveryKind());
  // In order: an archive cut in half, an empty file, an object without the "$archiver" mark, JSON
  // that is no object, data whose base64 cannot be decoded, and a date without its value. The last
  // two carry the right mark, so they fail only once the root value itself is decoded.
  const std::string cases[] = {
      good.substr(0, good.size() / 2),
      "",
      "{\"root\":{}}",
      "[1,2,3]",
      "{\"$archiver\":\"KorvaKeyedArchive\",\"root\":{\"$class\":\"NSData\",\"base64\":\"#\"}}",
      "{\"$archiver\":\"KorvaKeyedArchive\",\"root\":{\"$class\":\"NSDate\"}}",
  };
  for (const std::string& text : cases) {
    std::ofstream(path, std::ios::trunc) << text;
    EXPECT_FALSE(ReadKeyedArchiveFile(path)) << text;
  }
}

TEST(AtomicFileTest, ReplacesWholeAndNarrowsAnOldFilesPermissions) {
  FakePlatform platform;
  const std::string path = platform.GetRoot() + "/store";
  std::ofstream(path) << "old";
  // The old file is made readable by others first, so the 0600 found below must come from the
  // replacement and cannot be left over from the old file.
  chmod(path.c_str(), 0644);
  ASSERT_TRUE(WriteFileAtomically(path, "new bytes"));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, &bytes));
  EXPECT_EQ(bytes, "new bytes");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::string error;
  // The parent folders do not exist, so nothing can be created there; the caller gets both false
  // and a text that gives the reason.
  EXPECT_FALSE(WriteFileAtomically(platform.GetRoot() + "/no/such/folder/file", "x", &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos);
}

// Two processes replacing one file at once (two players on one home): every read finds one
// whole version, and a temporary file a killed writer left is removed by the next write.
TEST(AtomicFileTest, TwoProcessesReplacingOneFileNeverLeaveAPart) {
  FakePlatform platform;
  const std::string path = platform.GetRoot() + "/prefs";
  // The versions differ in length as well as in letter, so a cut file, a mixture of both or an
  // empty file equals neither of them.
  const std::string versions[] = {std::string(100, 'a'), std::string(40000, 'b')};
  ASSERT_TRUE(WriteFileAtomically(path, versions[0]));
  const pid_t killed = fork();
  if (killed == 0) _exit(0);  // a writer that is gone, its temporary left behind
  ASSERT_GT(killed, 0);
  // Until it is waited for, an ended child stays a zombie and its process id still counts as in
  // use. After this call the id belongs to no running writer, which is what the temporary's name
  // below has to stand for.
  waitpid(killed, nullptr, 0);
  const std::string left = path + ".new-" + std::to_string(killed);
  std::ofstream(left) << "half";
  // A temporary without a process id in its name has to be cleared away as well.
  std::ofstream(path + ".new") << "half";
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = fork();
    if (writers[w] == 0) {
      // The child never leaves this loop, so it cannot run on into the parent's checks; only the
      // SIGKILL below ends it. Adding w makes the writers start on different versions: writer 0
      // goes a, b, a and writer 1 goes b, a, b.
      for (int i = 0;; ++i) WriteFileAtomically(path, versions[(i + w) % 2]);
    }
    ASSERT_GT(writers[w], 0);
  }
  int torn = 0, reads = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < end) {
    std::string bytes;
    // (no fatal check here: the writers must be ended below)
    torn += !ReadWholeFile(path, &bytes) || (bytes != versions[0] && bytes != versions[1]);
    // Counted only for the failure message, where it shows how many reads the torn ones are out
    // of.
    ++reads;
  }
  for (pid_t writer : writers) {
    // SIGKILL can strike in the middle of a write, so a writer may leave a temporary of its own.
    // The checks below therefore look only at the two planted before the writers began.
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
  }
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  struct stat info;
  EXPECT_NE(stat(left.c_str(), &info), 0) << "the gone writer's temporary is left";
  EXPECT_NE(stat((path + ".new").c_str(), &info), 0);
}

TEST(NotificationHubTest, ObserversFilterByNameAndSender) {
  NotificationHub hub;
  int a = 0, b = 0;
  std::vector<std::string> seen;
  // An empty name matches every name and a null sender matches every sender, so this observer sees
  // all the posts of the test.
  hub.AddObserver(&seen, "", nullptr,
                  [&](const Notification& n) { seen.push_back("any " + n.name); });
  hub.AddObserver(&seen, "rotate", &a, [&](const Notification& n) {
    // The result of Find is used without a check, so each "rotate" post from &a has to carry a
    // "to" entry.
    seen.push_back("rotate from a " + n.userInfo.Find("to")->StringValue());
  });
  const uint64_t token = hub.AddObserver(
      &b, "rotate", nullptr, [&](const Notification&) { seen.push_back("rotate any"); });
  hub.Post("rotate", &a, PlatformValue::Dictionary({{"to", PlatformValue::String("3")}}));
  hub.Post("other", &b);
  hub.RemoveObserver(token);
  // Only the catch-all observer answers: the one filtered on &a does not match this sender, and
  // the one for any sender was just removed by its token.
  hub.Post("rotate", &b, PlatformValue::Dictionary({{"to", PlatformValue::String("4")}}));
  // Removing by observer and name takes away just the "rotate" registration of &seen. Its
  // registration under the empty name stays, so the next post still adds "any rotate", the sixth
  // and last entry.
  hub.RemoveObserver(&seen, "rotate");
  hub.Post("rotate", &a, PlatformValue::Dictionary({{"to", PlatformValue::String("1")}}));
  EXPECT_EQ(seen, (std::vector<std::string>{"any rotate", "rotate from a 3", "rotate any",
                                            "any other", "any rotate", "any rotate"}));
  // Without a name, everything registered for the observer goes. The &b registration went by token
  // earlier, so the count reaches zero.
  hub.RemoveObserver(&seen);
  EXPECT_EQ(hub.GetObserverCount(), 0u);
}

TEST(NotificationHubTest, PostsFromSeveralThreadsWhileObserversComeAndGo) {
  NotificationHub hub;
  // Atomic because the callback is run by posts from four threads, which may overlap.
  std::atomic<int> calls{0};
  hub.AddObserver(&calls, "tick", nullptr, [&](const Notification&) { ++calls; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&hub, t] {
      for (int i = 0; i < 500; ++i) {
        // All four threads register under the same observer, &hub, so each removes its own
        // registration by token; a removal by observer would also take those of the other threads.
        const uint64_t token = hub.AddObserver(&hub, "tick", nullptr, [](const Notification&) {});
        hub.Post("tick", nullptr);
        hub.RemoveObserver(token);
        (void)t;
      }
    });
  for (std::thread& thread : threads) thread.join();
  // 4 threads times 500 posts makes 2000 calls of the lasting observer. One more or less would
  // mean that a registration coming or going beside it disturbed a delivery.
  EXPECT_EQ(calls.load(), 2000);
}

TEST(WallClockTest, ManualTimeWinsAndVirtualTimeStartsAtAFixedDate) {
  WallClock::SetManual(1000.0);
  WallClock::AdvanceManual(2.5);
  EXPECT_EQ(WallClock::SecondsSince1970(), 1002.5);
  EXPECT_EQ(WallClock::SecondsSince2001(), 1002.5 - 978307200.0);
  // The manual time is cleared before the virtual clock is read, so the next reading can come only
  // from the virtual one.
  WallClock::ClearManual();
  TimeSource::UseVirtualClock(true);
  // The virtual clock counts in nanoseconds: 3,000,000,000 reads as 3 seconds past the fixed
  // start.
  TimeSource::SetVirtual(3'000'000'000ull);
  EXPECT_EQ(WallClock::SecondsSince1970(), 1767225600.0 + 3.0);
  TimeSource::UseVirtualClock(false);
  EXPECT_GT(WallClock::SecondsSince1970(), 1.6e9);
}

TEST(ReachabilityTest, StatusChangesPostOnlyOnceTheNotifierRuns) {
  Reachability::SetCreationAllowed(false);
  EXPECT_EQ(Reachability::ForHostName("services.example"), nullptr);
  // The permission is shared by the whole process, so it must be given back here, for the lines
  // below and for later tests.
  Reachability::SetCreationAllowed(true);
  std::shared_ptr<Reachability> monitor = Reachability::ForHostName("services.example");
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(monitor->GetStatus(), 2);
  int notices = 0;
  GetNotificationHub().AddObserver(&notices, kReachabilityChangedNotification, monitor.get(),
                                   [&](const Notification&) { ++notices; });
  monitor->SetStatus(1);
  monitor->StartNotifier();
  monitor->SetStatus(0);
  monitor->SetStatus(0);
  // The change to 1 came before the notifier ran and the second 0 changed nothing, so only the
  // step from 1 to 0 is posted.
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(monitor->GetStatus(), 0);
  // The hub outlives this test while the callback refers to the local counter, so the observer
  // must be gone before the function returns.
  GetNotificationHub().RemoveObserver(&notices);
}

TEST(BundleStringsTest, TableTextsAndKeysWithoutTranslation) {
  FakePlatform platform;
  // The table mixes both comment styles, escaped quotes inside a value, and an entry with no
  // spaces around its equals sign.
  std::ofstream(platform.GetAppBundlePath() + "/Localizable.strings")
      << "/* session errors */\n\"The theme is not setup\" = \"Kein Thema \\\"da\\\"\";\n"
         "// no theme\n\"x\"=\"y\";";
  ResetBundleStrings();
  EXPECT_EQ(LocalizedBundleString(platform.GetAppBundlePath(), "The theme is not setup"),
            "Kein Thema \"da\"");
  EXPECT_EQ(LocalizedBundleString(platform.GetAppBundlePath(), "x"), "y");
  // A key the table lacks comes back as its own text.
  EXPECT_EQ(LocalizedBundleString(platform.GetAppBundlePath(), "The application ID is unset"),
            "The application ID is unset");
  ResetBundleStrings();
}

TEST(CookieStorageTest, CookiesAreKeptByNameDomainAndPath) {
  CookieStorage cookies;
  cookies.SetCookie({"JSESSIONID", "1", "services.example", "/"});
  cookies.SetCookie({"JSESSIONID", "2", ".services.example", "/"});
  // Name, domain and path equal those of the first cookie, so its value is replaced in place. The
  // second cookie stays separate because the leading dot makes its domain a different one.
  cookies.SetCookie({"JSESSIONID", "3", "services.example", "/"});
  ASSERT_EQ(cookies.GetCookies().size(), 2u);
  EXPECT_EQ(cookies.GetCookies()[0].value, "3");
  // The value is left empty: a cookie to delete is found by name, domain and path alone.
  EXPECT_TRUE(cookies.DeleteCookie({"JSESSIONID", "", ".services.example", "/"}));
  EXPECT_FALSE(cookies.DeleteCookie({"JSESSIONID", "", ".services.example", "/"}));
  EXPECT_EQ(cookies.GetCookies().size(), 1u);
}

// The least a user agent must hold, and no more: 4096 bytes a cookie, 50 a domain (with or
// without the leading "."), the oldest going first; a replaced cookie keeps its age.
TEST(CookieStorageTest, LimitsDropTheOldestOfTheDomainAndRefuseOversizedCookies) {
  CookieStorage cookies;
  const URL answered = *URL::Parse("https://www.example.com/lite/page.cuid");
  // The limit counts name and value together: 1 + 4095 bytes just fit, while "n2" with the same
  // value comes to 4097 and is refused.
  EXPECT_TRUE(cookies.SetCookie(
      {"n", std::string(CookieStorage::kMaxCookieBytes - 1, 'v'), "www.example.com", "/"}));
  EXPECT_FALSE(cookies.SetCookie(
      {"n2", std::string(CookieStorage::kMaxCookieBytes - 1, 'v'), "www.example.com", "/"}));
  cookies.SetCookiesFromResponse({"big=" + std::string(CookieStorage::kMaxCookieBytes, 'x')},
                                 answered);
  ASSERT_EQ(cookies.GetCookies().size(), 1u);
  cookies.Clear();

  // The oldest cookie of all, but of another domain: it must survive, since the limit of 50 drops
  // cookies only within the domain that is over it.
  cookies.SetCookie({"other", "1", "other.example", "/"});
  std::vector<std::string> lines;
  for (int i = 0; i < 60; ++i)
    lines.push_back("c" + std::to_string(i) + "=" + std::to_string(i) +
                    (i % 2 ? "; Domain=www.example.com" : ""));
  cookies.SetCookiesFromResponse({lines.begin(), lines.begin() + 30}, answered);
  cookies.SetCookiesFromResponse({"c0=again"}, answered);  // replaced: still the oldest
  cookies.SetCookiesFromResponse({lines.begin() + 30, lines.end()}, answered);
  std::vector<std::string> kept;
  for (const HttpCookie& c : cookies.GetCookies()) kept.push_back(c.name);
  std::vector<std::string> expected{"other"};
  // Sixty cookies less the 50 allowed drops c0 to c9. Had the replaced c0 counted as new, c1 to
  // c10 would have gone instead and c0 would remain.
  for (int i = 10; i < 60; ++i) expected.push_back("c" + std::to_string(i));
  EXPECT_EQ(kept, expected);
  // A header stops before its limit, oldest first.
  cookies.Clear();
  // Twenty cookies stay below the domain's limit of 50, so only the header's own limit can leave
  // any out. With names and separators k0 to k15 would take 64084 bytes, and k16 would bring that
  // to 68090.
  for (int i = 0; i < 20; ++i)
    cookies.SetCookie({"k" + std::to_string(i), std::string(4000, 'a'), "www.example.com", "/"});
  const std::string header = cookies.CookieHeaderForURL(answered);
  EXPECT_LE(header.size(), CookieStorage::kMaxCookieHeaderBytes);
  EXPECT_EQ(header.compare(0, 3, "k0="), 0);
  EXPECT_EQ(header.find("k16="), std::string::npos);
}

TEST(URLTest, PartsResolutionAndLegacyEscapes) {
  const std::optional<URL> url = URL::Parse("https://Services.Example:8443/lite/a/b.cuid?x=1&y=2");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->host(), "services.example");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->hostAndPort(), "services.example:8443");
  EXPECT_EQ(url->path(), "/lite/a/b.cuid");
  EXPECT_EQ(url->query(), "x=1&y=2");
  // The leading slash counts as a component of its own.
  EXPECT_EQ(url->pathComponents(), (std::vector<std::string>{"/", "lite", "a", "b.cuid"}));
  EXPECT_EQ(URL::Parse("https://h/")->port(), 443);
  // The scheme's default port is filled in by port() but left out of hostAndPort(), unlike the
  // 8443 above.
  EXPECT_EQ(URL::Parse("https://h/")->hostAndPort(), "h");
  // The last part "b" is dropped, ".." then climbs from /lite/a/ to /lite/, and the query comes
  // from the reference.
  EXPECT_EQ(URL::Parse("https://h:8443/lite/a/b")->Resolve("../c?z")->absoluteString(),
            "https://h:8443/lite/c?z");
  EXPECT_EQ(url->Resolve("https://other/p")->host(), "other");
  EXPECT_TRUE(URL::Parse("lantrel-contactimage://12"));
  for (const char* bad : {"", "no scheme", "https://a b/", "/relative"})
    EXPECT_FALSE(URL::Parse(bad)) << bad;
  EXPECT_EQ(*URL::Parse("https://a/x"), *URL::Parse("https://a/x"));
  EXPECT_EQ(HostWithoutPort("Localhost:123"), "localhost");
  // The space, the percent sign and the bytes outside ASCII are escaped; the characters that
  // divide a URL, such as & = / ? and #, stay as they are.
  EXPECT_EQ(AddPercentEscapes("a b%&=+/?#\xc3\xa9~"), "a%20b%25&=+/?#%C3%A9~");
}

TEST(CookieStorageTest, SetCookieLinesMatchRequestsAndPersistWithTheirExpiry) {
  FakePlatform platform;
  WallClock::SetManual(1767225600.0);  // 2026-01-01
  CookieStorage cookies;
  const std::string file = platform.GetRoot() + "/Library/Cookies";
  cookies.SetFilePath(file);
  const URL answered = *URL::Parse("https://www.example.com/lite/page.cuid");
  // Two of these are never kept: "Foreign" names a domain the answering host does not belong to,
  // and "Gone" has expired on arrival. Those without a Path get /lite, the folder of the answering
  // page.
  cookies.SetCookiesFromResponse(
      {"JSESSIONID=1; Path=/; HttpOnly", "REMEMBER_ME=2; Max-Age=3600; Domain=.example.com",
       "Long=3; Expires=Wed, 01 Jan 2031 00:00:00 GMT; Domain=example.com; Path=/lite", "Here=4",
       "Foreign=5; Domain=other.com", "Secure=6; Secure; Max-Age=60", "Gone=7; Max-Age=0"},
      answered);
  auto names = [&](const char* url) {
    std::vector<std::string> found;
    for (const HttpCookie& c : cookies.CookiesForURL(*URL::Parse(url))) found.push_back(c.name);
    return found;
  };
  EXPECT_EQ(names("https://www.example.com/lite/x"),
            (std::vector<std::string>{"JSESSIONID", "REMEMBER_ME", "Long", "Here", "Secure"}));
  // Cookies set without a Domain go only to the exact host that set them, so api.example.com gets
  // just the two for .example.com.
  EXPECT_EQ(names("http://api.example.com/lite"),
            (std::vector<std::string>{"REMEMBER_ME", "Long"}));
  // Both cookies of this domain have the path /lite, which must match whole path parts: /liter
  // merely begins with the same letters.
  EXPECT_EQ(names("https://example.com/liter"), (std::vector<std::string>{}));
  // Without a Path the cookie's path is the request path's folder.
  EXPECT_EQ(cookies.CookieHeaderForURL(*URL::Parse("https://www.example.com/other")),
            "JSESSIONID=1");
  EXPECT_EQ(cookies.CookieHeaderForURL(*URL::Parse("https://www.example.com/lite")),
            "JSESSIONID=1; REMEMBER_ME=2; Long=3; Here=4; Secure=6");
  // A restart keeps the cookies with an expiry, from an owner-only file.
  struct stat info;
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  CookieStorage restarted;
  restarted.SetFilePath(file);
  std::vector<std::string> kept;
  for (const HttpCookie& c : restarted.GetCookies()) kept.push_back(c.name + "@" + c.domain);
  // "JSESSIONID" and "Here" have no expiry and so end with the session. "Long" gains a leading dot
  // from its Domain attribute, while "Secure" keeps the bare host.
  EXPECT_EQ(kept, (std::vector<std::string>{"REMEMBER_ME@.example.com", "Long@.example.com",
                                            "Secure@www.example.com"}));
  EXPECT_EQ(restarted.DeleteCookies("Long", ".example.com"), 1);
  CookieStorage again;
  again.SetFilePath(file);
  // The deletion was written to the file at once, as a third storage finds only two cookies there.
  // The first storage still holds "Long" in memory, which is why it appears in the lists below.
  EXPECT_EQ(again.GetCookies().size(), 2u);
  // Expired cookies are neither sent nor loaded; a past expiry deletes.
  WallClock::AdvanceManual(7200);
  EXPECT_EQ(names("https://www.example.com/lite/"),
            (std::vector<std::string>{"JSESSIONID", "Long", "Here"}));
  // Without a Path the line again gets /lite, so it meets the stored "Here" and removes it.
  cookies.SetCookiesFromResponse({"Here=x; Expires=Thu, 01 Jan 1970 00:00:01 GMT"}, answered);
  EXPECT_EQ(names("https://www.example.com/lite/"),
            (std::vector<std::string>{"JSESSIONID", "Long"}));
  WallClock::ClearManual();
}
