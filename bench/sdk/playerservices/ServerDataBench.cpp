// Server data's costs: reading and writing page envelopes of 10, 50 and 200 KB and a queue
// archive of 500 objects, against the JSON library alone on the same text; and one request
// through the transport (200 GETs of a 20 KB page, 200 POSTs of a 2 KB envelope) against the
// local HTTPS services server, against libcurl's easy interface doing the same requests on the
// same server (both reusing their connection and TLS session); and the post queue draining 1000
// posts against libcurl's multi interface posting the same bodies two at a time.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <stdlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ServicesServer.h"
#include "platform/PlatformServices.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/LantrelZorbaneSession.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQAsyncPostManager.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQUIDescription.h"

namespace {

// A page envelope of about kilobytes KB: groups of items as the service writes them.
std::string PageEnvelope(int kilobytes) {
  std::string items;
  int n = 0;
  // Only the items count towards the size, and the last one is always completed, so the text comes
  // out a little over the requested size. Item 3, for example, has badge 3, score 3.750000 and new
  // true.
  while (items.size() < static_cast<size_t>(kilobytes) * 1024) {
    if (!items.empty()) items += ',';
    items += "{\"type\":\"link\",\"title\":\"Item " + std::to_string(n) +
             "\",\"url\":\"https://services.lantrel.example/lite/item" + std::to_string(n) +
             ".cuid\",\"image\":\"https://img.example/i" + std::to_string(n) +
             ".png\",\"badge\":" + std::to_string(n % 9) +
             ",\"score\":" + std::to_string(n * 1.25) + ",\"new\":" + (n % 2 ? "true" : "false") +
             "}";
    ++n;
  }
  return "{\"meta\":{\"type\":\"uidesc\",\"timestamp\":1767225600},\"data\":{\"title\":\"Home\","
         "\"uitype\":\"groupedtable\",\"cache\":\"nocache\",\"groups\":[{\"title\":\"All\","
         "\"items\":[" +
         items + "]}]}}";
}

void BM_EnvelopeReadOurs(benchmark::State& state) {
  const std::string text = PageEnvelope(static_cast<int>(state.range(0)));
  // The text is built before the loop, so only parsing, and letting go of the result, is timed.
  for (auto _ : state) benchmark::DoNotOptimize(ZQAbstractServerData::serverDataFromJSONData(text));
  // Iterations times the text's length lets the library report bytes per second, which makes the
  // 10, 50 and 200 KB runs comparable with each other.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_EnvelopeReadLibrary(benchmark::State& state) {
  const std::string text = PageEnvelope(static_cast<int>(state.range(0)));
  // The ordered variant keeps the keys in the order of the text instead of sorting them.
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_EnvelopeWriteOurs(benchmark::State& state) {
  std::shared_ptr<ZQAbstractServerData> page =
      ZQAbstractServerData::serverDataFromJSONData(PageEnvelope(static_cast<int>(state.range(0))));
  // The length is known only once a text has been written, so the loop keeps the last one. The
  // page does not change between iterations, so it stands for them all.
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = page->JSONRepresentationWithInternal(true);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_EnvelopeWriteLibrary(benchmark::State& state) {
  // Parsed once ahead of the loop, which leaves dump alone in the timing. Called without an
  // indent, dump writes compact text.
  const nlohmann::ordered_json json =
      nlohmann::ordered_json::parse(PageEnvelope(static_cast<int>(state.range(0))));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = json.dump();
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// A post queue's archive: 500 objects of about 1 KB each, coded with their envelopes.
std::string QueueArchive() {
  PlatformValue queue = PlatformValue::Array();
  for (int i = 0; i < 500; ++i) {
    // Each object gets its own address and its own number in the data, so the 500 entries differ.
    auto post = std::make_shared<ZQPlayerData>(
        URL::Parse("https://services.lantrel.example/lite/post" + std::to_string(i)));
    // The data for i = 7 reads player 7, 7 swords, 2 shields and 800 letters of notes; the notes
    // make up most of an entry's size.
    post->_mainDataDictionary =
        *ZQJSONRead("{\"lantreluser\":\"player " + std::to_string(i) +
                    "\",\"goods\":{\"sword\":" + std::to_string(i) + ",\"shield\":2},\"notes\":\"" +
                    std::string(800, 'n') + "\"}");
    queue.Append(post->encodeWithCoder());
  }
  return EncodeKeyedArchive(queue);
}

void BM_QueueArchiveReadOurs(benchmark::State& state) {
  const std::string text = QueueArchive();
  for (auto _ : state) {
    // Reading has two stages: the outer archive is decoded into coded entries, then an object is
    // rebuilt from each entry. Both are timed.
    std::optional<PlatformValue> queue = DecodeKeyedArchive(text);
    std::vector<std::shared_ptr<ZQAbstractServerData>> objects;
    for (const PlatformValue& coded : queue->GetItems())
      objects.push_back(ZQAbstractServerData::initWithCoder(coded));
    benchmark::DoNotOptimize(objects);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The library alone: the archive and every envelope inside it parsed.
void BM_QueueArchiveReadLibrary(benchmark::State& state) {
  const std::string text = QueueArchive();
  for (auto _ : state) {
    nlohmann::ordered_json archive = nlohmann::ordered_json::parse(text);
    std::vector<nlohmann::ordered_json> envelopes;
    // An entry keeps its envelope as a string under the coding key, so that text needs a parse of
    // its own after the archive's. get_ref reads the string where it lies, without a copy.
    for (const auto& coded : archive["root"])
      envelopes.push_back(nlohmann::ordered_json::parse(
          coded[ZQAbstractServerData::kCodingKey].get_ref<const std::string&>()));
    benchmark::DoNotOptimize(envelopes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_QueueArchiveWriteOurs(benchmark::State& state) {
  // The objects come from a decoded archive and are made once, so the loop times only coding them
  // and writing the archive.
  std::optional<PlatformValue> coded = DecodeKeyedArchive(QueueArchive());
  std::vector<std::shared_ptr<ZQAbstractServerData>> objects;
  for (const PlatformValue& entry : coded->GetItems())
    objects.push_back(ZQAbstractServerData::initWithCoder(entry));
  size_t bytes = 0;
  for (auto _ : state) {
    PlatformValue queue = PlatformValue::Array();
    for (const auto& object : objects) queue.Append(object->encodeWithCoder());
    std::string text = EncodeKeyedArchive(queue);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_QueueArchiveWriteLibrary(benchmark::State& state) {
  nlohmann::ordered_json archive = nlohmann::ordered_json::parse(QueueArchive());
  std::vector<nlohmann::ordered_json> envelopes;
  for (const auto& coded : archive["root"])
    envelopes.push_back(nlohmann::ordered_json::parse(
        coded[ZQAbstractServerData::kCodingKey].get_ref<const std::string&>()));
  size_t bytes = 0;
  for (auto _ : state) {
    // Starting from an explicit array matters for the type: a default value would be null and
    // would be written so if nothing were appended.
    nlohmann::ordered_json root = nlohmann::ordered_json::array();
    // Each envelope is dumped to text and stored as a string, so the final dump escapes it once
    // more. That gives the same nesting of JSON inside JSON that the read benchmark takes apart.
    for (const auto& envelope : envelopes)
      root.push_back({{"$class", "ZQAbstractServerData"},
                      {ZQAbstractServerData::kCodingKey, envelope.dump()}});
    std::string text = nlohmann::ordered_json{
        {"$archiver", "KorvaKeyedArchive"},
        {"$version", 1},
        {"root", root}}.dump();
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The local server, started once for the transport and queue benchmarks.
struct Services {
  // An early return leaves server null or not running. The benchmarks test for both and skip with
  // an error instead of sending requests.
  Services() {
    char pattern[] = "/var/tmp/korva-bench-services-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder = pattern;
    setenv("KORVA_HOME", pattern, 1);
    std::filesystem::create_directories(folder + "/Documents");
    // Session start needs its theme archive in the bundle.
    std::filesystem::create_directories(GetAppBundlePath());
    // Without overwrite_existing, copy_file would report an error if the theme were already in the
    // bundle folder, for instance from an earlier run.
    std::filesystem::copy_file(
        std::string(KORVA_BINARY_DIR) + "/fixtures/themes/lantreltheme.lantreltheme",
        GetAppBundlePath() + "/lantreltheme.lantreltheme",
        std::filesystem::copy_options::overwrite_existing);
    server = std::make_unique<ServicesServer>(folder + "/server");
    if (!server->IsRunning()) return;
    // The order counts: the old state is cleared first, then the settings are pointed at the local
    // server and the main loop is set, and only then does the session start with them.
    ResetPlayerServicesForTests();
    server->Configure(GetIntegrationSettings());
    ZQSetMainRunLoop(&loop);
    LantrelZorbaneSession::initWithAppID(std::string(ServicesServer::kAppId), nullptr, 1.0,
                                         std::string("lantreltheme"),
                                         std::string(ServicesServer::kSecretKey));
    page = PageEnvelope(20);
    // Replies are keyed by path. The page is put in as a plain string and dump does the escaping,
    // so the envelope's quotes need no care here.
    nlohmann::json scenarios;
    scenarios["/img/page.cuid"] = {{"status", 200}, {"body", page}, {"unsigned", true}};
    scenarios["/img/post"] = {{"status", 200}, {"unsigned", true}};
    server->SetScenarios(scenarios.dump());
  }
  ~Services() {
    // The services must not keep a pointer to loop, which is destroyed with this object. The
    // server goes before the folder it was given.
    ZQSetMainRunLoop(nullptr);
    server.reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  std::string folder, page;
  std::unique_ptr<ServicesServer> server;
  RunLoop loop;
};

Services& GetServices() {
  // Created on first use, so a run filtered to the envelope or archive benchmarks starts no
  // server.
  static Services services;
  return services;
}

// Notes the outcome of one request. last keeps -1 until the callback comes, and finished tells a
// request that has ended from one still under way.
struct Done : ZQServerDataHTTPDelegate {
  void serverDataFinishedNetworkOpWithStatus(ZQAbstractServerData&, int status) override {
    last = status;
    finished = true;
  }
  bool finished = false;
  int last = -1;
};

bool RunTransport(Services& services, const std::shared_ptr<ZQAbstractServerData>& data,
                  bool post) {
  Done done;
  if (post)
    data->initiatePostWithDelegate(&done);
  else
    data->initiateGetWithDelegate(&done);
  // The callback arrives while the loop turns, so the loop is driven here until it does. The cap
  // of 100000 turns, at most 5000 s if each waits its full 0.05 s, keeps a lost reply from hanging
  // the run.
  for (int turns = 0; !done.finished && turns < 100000; ++turns) services.loop.RunOnce(0.05);
  return done.finished && done.last == ZQNetworkOpSuccess;
}

// The server answers under a path the session does not sign (both variants send the same
// headers' worth of bytes: the session's header set is added by ours only).
void BM_TransportGetOurs(benchmark::State& state) {
  Services& services = GetServices();
  if (!services.server || !services.server->IsRunning())
    return state.SkipWithError("no services server");
  // One object serves all the iterations, so building it and parsing its address stay out of the
  // timing.
  auto page = std::make_shared<ZQImageData>(URL::Parse(services.server->Url("/img/page.cuid")));
  for (auto _ : state)
    if (!RunTransport(services, page, false)) return state.SkipWithError("request failed");
}

void BM_TransportPostOurs(benchmark::State& state) {
  Services& services = GetServices();
  if (!services.server || !services.server->IsRunning())
    return state.SkipWithError("no services server");
  auto post = std::make_shared<ZQPlayerData>(URL::Parse(services.server->Url("/img/post")));
  // The 2000 letters make up nearly the whole 2 KB body, in step with the body RunCurl writes by
  // hand.
  post->_mainDataDictionary = *ZQJSONRead("{\"notes\":\"" + std::string(2000, 'p') + "\"}");
  for (auto _ : state)
    if (!RunTransport(services, post, true)) return state.SkipWithError("request failed");
}

// libcurl takes any return value other than the number of bytes offered as a write error and ends
// the transfer, so the full count is returned. With no callback set, it would print the body to
// standard output.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

void RunCurl(benchmark::State& state, bool post) {
  Services& services = GetServices();
  if (!services.server || !services.server->IsRunning())
    return state.SkipWithError("no services server");
  // The same handle is used for all the iterations. It keeps its connection open between requests,
  // so the TLS handshake normally falls on the first one only.
  CURL* curl = curl_easy_init();
  const std::string body =
      "{\"meta\":{\"type\":\"playerdata\",\"timestamp\":1767225600},\"data\":{\"notes\":\"" +
      std::string(2000, 'p') + "\"}}";
  const std::string url = services.server->Url(post ? "/img/post" : "/img/page.cuid");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // The local server has its own certificate, which libcurl has to be told about for its check of
  // the peer to succeed.
  curl_easy_setopt(curl, CURLOPT_CAINFO, services.server->CertificateFile().c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
  // An empty proxy string turns proxies off, even one set in the environment, so requests go
  // straight to the local server.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  headers = curl_slist_append(headers, "User-Agent: KorvaPlayer/1.0 gzip");
  // A name with nothing after the colon removes that header. libcurl may otherwise add Expect:
  // 100-continue to a larger POST and pause for the server's answer before sending the body.
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (post) {
    // This option also makes the request a POST. libcurl keeps the pointer and does not copy the
    // text, so body has to live until the last perform.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  for (auto _ : state) {
    if (curl_easy_perform(curl) != CURLE_OK) {
      state.SkipWithError("request failed");
      // Leaving by break and not by return lets the clean-up below run after a failure too.
      break;
    }
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}

// The post queue draining 1000 posts, two at a time, against libcurl's multi interface posting
// the same 1000 bodies two at a time.
constexpr int kDrainPosts = 1000;

void BM_PostQueueDrainOurs(benchmark::State& state) {
  Services& services = GetServices();
  if (!services.server || !services.server->IsRunning())
    return state.SkipWithError("no services server");
  ZQAsyncPostManager* manager = ZQPrivateSession::sharedInstance()->postManager();
  for (auto _ : state) {
    // Posting is held back while the queue fills, so that the drain starts with all 1000 posts
    // waiting. Building and scheduling them is part of the timed iteration.
    manager->stopPosting();
    for (int i = 0; i < kDrainPosts; ++i) {
      auto post =
          std::make_shared<ZQAchievementData>(URL::Parse(services.server->Url("/img/post")));
      post->_mainDataDictionary = *ZQJSONRead("{\"n\":" + std::to_string(i) + "}");
      manager->scheduleDataForPost(post);
    }
    manager->startPosting();
    // The loop turns until the manager waits for no more responses. The cap on turns only stops a
    // queue that never drains, which the check after the loop reports as an error.
    for (int turns = 0; manager->isWaitingForResponsesFromServer() && turns < 10000000; ++turns)
      services.loop.RunOnce(0.05);
    if (manager->isWaitingForResponsesFromServer()) return state.SkipWithError("not drained");
  }
}

void BM_PostQueueDrainCurl(benchmark::State& state) {
  Services& services = GetServices();
  if (!services.server || !services.server->IsRunning())
    return state.SkipWithError("no services server");
  const std::string url = services.server->Url("/img/post");
  // The bodies are complete before the first transfer starts and do not change afterwards, because
  // libcurl is given pointers into these strings.
  std::vector<std::string> bodies;
  for (int i = 0; i < kDrainPosts; ++i)
    bodies.push_back(
        "{\"meta\":{\"type\":\"achievement\",\"timestamp\":1767225600},\"data\":{\"n\":" +
        std::to_string(i) + "}}");
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  headers = curl_slist_append(headers, "Expect:");
  for (auto _ : state) {
    // Each iteration has its own multi handle, and the connections are pooled in it, so every
    // drain opens its connections anew and reuses them for the posts that follow.
    CURLM* multi = curl_multi_init();
    // Two easy handles are what limits the drain to two posts at a time.
    CURL* handles[2] = {curl_easy_init(), curl_easy_init()};
    size_t next = 0;
    int running = 0;
    // Sets a handle up for the next body and hands it to the multi handle. It may only be called
    // while next is below the number of bodies; it moves next on itself, so no body is sent twice.
    auto start = [&](CURL* curl) {
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_CAINFO, services.server->CertificateFile().c_str());
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
      curl_easy_setopt(curl, CURLOPT_PROXY, "");
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, bodies[next].c_str());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(bodies[next].size()));
      ++next;
      curl_multi_add_handle(multi, curl);
    };
    // Starts bodies 0 and 1, which needs kDrainPosts to be at least 2.
    for (CURL* curl : handles) start(curl);
    do {
      curl_multi_perform(multi, &running);
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        // The handle is copied out first because the message is no longer valid once
        // curl_multi_remove_handle has been called.
        CURL* done = message->easy_handle;
        // A finished handle stays attached until it is removed, and adding it again while attached
        // would be refused. If body 0 is done first, its handle is removed here and then takes
        // body 2.
        curl_multi_remove_handle(multi, done);
        if (next < bodies.size()) start(done);
      }
      // Sleeps until a socket has something to do, for 50 ms at most, instead of spinning.
      curl_multi_poll(multi, nullptr, 0, 50, nullptr);
      // Brings running up to date with the transfers started in this pass. A zero alone does not
      // end the loop: while bodies are left, it goes round again to collect the finished handles
      // and start them.
      curl_multi_perform(multi, &running);
    } while (running > 0 || next < bodies.size());
    for (CURL* curl : handles) curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);
  }
  // The list is shared by both handles in all the iterations, so it is freed only after the last
  // one.
  curl_slist_free_all(headers);
}

void BM_TransportGetCurl(benchmark::State& state) { RunCurl(state, false); }
void BM_TransportPostCurl(benchmark::State& state) { RunCurl(state, true); }

}  // namespace

// The shared prefix with a suffix for the variant puts the two sides of a comparison under
// matching names in the report. The argument is the envelope's size in KB.
BENCHMARK(BM_EnvelopeReadOurs)->Name("BM_EnvelopeRead/ours")->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_EnvelopeReadLibrary)->Name("BM_EnvelopeRead/nlohmann")->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_EnvelopeWriteOurs)->Name("BM_EnvelopeWrite/ours")->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_EnvelopeWriteLibrary)->Name("BM_EnvelopeWrite/nlohmann")->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_QueueArchiveReadOurs)->Name("BM_QueueArchiveRead/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueArchiveReadLibrary)
    ->Name("BM_QueueArchiveRead/nlohmann")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueArchiveWriteOurs)
    ->Name("BM_QueueArchiveWrite/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueArchiveWriteLibrary)
    ->Name("BM_QueueArchiveWrite/nlohmann")
    ->Unit(benchmark::kMillisecond);
// The count is fixed at 200 so that both variants send the same number of requests and spread
// their connection set-up over equally many. Wall time is used because most of a request is
// waiting.
BENCHMARK(BM_TransportGetOurs)
    ->Name("BM_TransportGet/ours")
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransportGetCurl)
    ->Name("BM_TransportGet/curl_easy")
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransportPostOurs)
    ->Name("BM_TransportPost/ours")
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransportPostCurl)
    ->Name("BM_TransportPost/curl_easy")
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// One iteration is already a drain of 1000 posts, so it is not repeated.
BENCHMARK(BM_PostQueueDrainOurs)
    ->Name("BM_PostQueueDrain/ours")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostQueueDrainCurl)
    ->Name("BM_PostQueueDrain/curl_multi")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
