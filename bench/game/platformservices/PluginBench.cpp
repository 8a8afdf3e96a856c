// The plug-in bridge on the whole engine. JSON: decoding generated timelines of about 1 KB,
// 100 KB and 1 MB with the bindings' reader ("ours") and the facade's codec ("codec") against
// Mono's System.Json in the same process ("system_json") and python3's C-accelerated json
// ("python_json", its best time over repeated loads, as manual time); encoding the decoded
// documents against a StringBuilder appending the same characters ("stringbuilder", a bound), a
// plain recursive walker writing the same text, checked equal at set-up ("plain_walker"), and
// json.dumps. Counters give bytes per second and bytes allocated per input byte. Answers: a
// burst of 100 answers queued with SendMessageFromNative and delivered by the player loop's
// delivery step to a manager among 100 or 10,000 scene objects, per answer, against
// GameObject.Find of the manager's name (a bound) and against the find and a SendMessage of the
// answer by name written out in script (the same work, checked heard alike at set-up); a frame
// without answers is timed beside them. Entities:
// shuffle bag draws against Random.Range alone, and frames with 100 or 200 entities whose death
// effects have run out against the same entities never hit (materials alive as a counter). Game
// Center: a 100-score answer decoded and built into records by the manager against the decode
// alone, python3's json.loads (both bounds) and System.Json with plain code building the same
// records (checked equal at set-up), and CountEnemyKill below and past its limit against an empty
// static call. Save files: Save + SaveRoster against File.WriteAllBytes of the same bytes with one
// fsync each, and Load + LoadRoster of a 100-soldier roster; CloudKeyValueStore.GetInt against
// PlayerPrefs.GetInt.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ManagedBenchHost.h"
#include "plugins/AnalyticsService.h"
#include "plugins/DeviceService.h"
#include "plugins/LantrelPeer.h"
#include "plugins/PluginEntryPoints.h"
#include "plugins/PluginStandIn.h"
#include "plugins/SocialService.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"
#include "script/SendMessageQueue.h"

namespace {

namespace fs = std::filesystem;

typedef int64_t (*LongEntry)(int value, MonoException** exception);

MonoClass* g_Loops = nullptr;
std::string g_Folder;
const char* const kSizeNames[] = {"1KB", "100KB", "1MB"};

void* Entry(const char* name) { return BenchEntry(g_Loops, name); }

int64_t Call(const char* name, int value) { return CallBenchLoop<int64_t>(g_Loops, name, value); }

void RunCodec(benchmark::State& state, const char* loop) {
  const int index = static_cast<int>(state.range(0));
  LongEntry entry = reinterpret_cast<LongEntry>(Entry(loop));
  const int64_t length = Call("TextLength", index);
  int64_t allocated = 0;
  for (auto _ : state) {
    MonoException* exception = nullptr;
    allocated += entry(index, &exception);
    if (exception != nullptr) state.SkipWithError("the loop raised");
  }
  state.SetBytesProcessed(state.iterations() * length);
  state.counters["allocated_per_byte"] =
      static_cast<double>(allocated) / static_cast<double>(state.iterations() * length);
  state.SetLabel(kSizeNames[index]);
}

// python3's json on the same document: the best of repeated runs, in seconds per call.
double PythonSeconds(const std::string& file, bool encode) {
  const std::string script =
      "import json, sys, timeit\n"
      "text = open(sys.argv[1], encoding='utf-8').read()\n"
      "value = json.loads(text)\n"
      "stmt = (lambda: json.dumps(value)) if sys.argv[2] == 'encode' else (lambda: "
      "json.loads(text))\n"
      "n = max(1, int(200000 / len(text)))\n"
      "print(min(timeit.repeat(stmt, number=n, repeat=5)) / n)\n";
  const std::string scriptFile = g_Folder + "/time.py";
  if (FILE* out = std::fopen(scriptFile.c_str(), "w")) {
    std::fputs(script.c_str(), out);
    std::fclose(out);
  }
  const std::string command =
      "/usr/bin/python3 " + scriptFile + " " + file + " " + (encode ? "encode" : "decode");
  double seconds = -1;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    pclose(pipe);
  }
  return seconds;
}

void RunPython(benchmark::State& state, bool encode) {
  const int index = static_cast<int>(state.range(0));
  const double seconds =
      PythonSeconds(g_Folder + "/document" + std::to_string(index) + ".json", encode);
  if (seconds <= 0) {
    state.SkipWithError("python3 could not time json");
    return;
  }
  for (auto _ : state) state.SetIterationTime(seconds);
  state.SetBytesProcessed(state.iterations() * Call("TextLength", index));
  state.SetLabel(kSizeNames[index]);
}

void BM_DecodeOurs(benchmark::State& s) { RunCodec(s, "DecodeOurs"); }
void BM_DecodeCodec(benchmark::State& s) { RunCodec(s, "DecodeCodec"); }
void BM_DecodeSystemJson(benchmark::State& s) { RunCodec(s, "DecodeSystemJson"); }
void BM_DecodePython(benchmark::State& s) { RunPython(s, false); }
void BM_EncodeOurs(benchmark::State& s) { RunCodec(s, "EncodeOurs"); }
void BM_EncodeCodec(benchmark::State& s) { RunCodec(s, "EncodeCodec"); }
void BM_EncodeStringBuilder(benchmark::State& s) { RunCodec(s, "EncodeStringBuilder"); }
void BM_EncodePlainWalker(benchmark::State& s) { RunCodec(s, "EncodePlainWalker"); }
void BM_EncodePython(benchmark::State& s) { RunPython(s, true); }

constexpr int kBurst = 100;

// A burst of answers queued and handed over by the player loop's delivery step, per answer; the
// frame that step runs in (rendering included) is its own row, so the answers' cost is not a
// small difference of two frames.
void BM_DeliveryOurs(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  Call("SetupScene", objects);
  LongEntry heard = reinterpret_cast<LongEntry>(Entry("AnswersHeard"));
  MonoException* exception = nullptr;
  for (auto _ : state) {
    const int64_t before = heard(0, &exception);
    for (int i = 0; i < kBurst; ++i) SendMessageFromNative("BenchManager", "OnAnswer", "payload");
    DeliverQueuedSendMessages();
    if (heard(0, &exception) - before != kBurst) state.SkipWithError("answers were lost");
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
  state.counters["objects"] = objects;
}

// One frame with no answers queued.
void BM_DeliveryEmptyFrame(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  Call("SetupScene", objects);
  LongEntry step = reinterpret_cast<LongEntry>(Entry("StepFrame"));
  for (auto _ : state) {
    MonoException* exception = nullptr;
    if (step(0, &exception) != 0) state.SkipWithError("an answer came from nowhere");
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["objects"] = objects;
}

void BM_DeliveryFind(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  Call("SetupScene", objects);
  for (auto _ : state)
    if (Call("FindLoop", kBurst) != kBurst) state.SkipWithError("the manager was not found");
  state.SetItemsProcessed(state.iterations() * kBurst);
  state.counters["objects"] = objects;
}

// The same work from script, per answer: the manager found by name and the answer sent to its
// scripts by name. One burst of ours and one of this must each be heard whole, the payload last.
void BM_DeliveryFindAndSend(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  Call("SetupScene", objects);
  Call("TakeLastAnswer", 0);
  const int64_t before = Call("AnswersHeard", 0);
  for (int i = 0; i < kBurst; ++i) SendMessageFromNative("BenchManager", "OnAnswer", "payload");
  DeliverQueuedSendMessages();
  const int64_t oursHeard = Call("AnswersHeard", 0) - before, oursLast = Call("TakeLastAnswer", 0);
  const int64_t heard = Call("FindAndSendLoop", kBurst), last = Call("TakeLastAnswer", 0);
  if (oursHeard != kBurst || heard != kBurst || oursLast != 1 || last != 1) {
    state.SkipWithError("the written-out find and send does not deliver what the delivery does");
    return;
  }
  for (auto _ : state)
    if (Call("FindAndSendLoop", kBurst) != kBurst) state.SkipWithError("answers were lost");
  state.SetItemsProcessed(state.iterations() * kBurst);
  state.counters["objects"] = objects;
}

MonoClass* g_Entities = nullptr;

// One static loop method of a benchmark class, which must exist and must not raise.
int64_t CallIn(MonoClass* loops, const char* name, int value) {
  return CallBenchLoop<int64_t>(loops, name, value);
}

int64_t CallEntities(const char* name, int value) { return CallIn(g_Entities, name, value); }

constexpr int kDraws = 4096;

void BM_ShuffleOurs(benchmark::State& state) {
  int64_t allocated = 0;
  for (auto _ : state) allocated += CallEntities("ShuffleNext", kDraws);
  state.SetItemsProcessed(state.iterations() * kDraws);
  state.counters["allocated_bytes"] = static_cast<double>(allocated);
}

void BM_ShuffleRandomRange(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CallEntities("RandomRange", kDraws));
  state.SetItemsProcessed(state.iterations() * kDraws);
}

// A frame with N entities of four parts whose death effects have all run out (the entities left
// in the scene), against the same entities never hit.
void RunEntityFrames(benchmark::State& state, const char* setup) {
  const int count = static_cast<int>(state.range(0));
  state.counters["materials"] = static_cast<double>(CallEntities(setup, count));
  for (auto _ : state) CallEntities("Frame", 0);
  CallEntities("SetupEntitiesIdle", 0);
}

void BM_DeadEntities(benchmark::State& s) { RunEntityFrames(s, "SetupEntitiesDying"); }
void BM_IdleEntities(benchmark::State& s) { RunEntityFrames(s, "SetupEntitiesIdle"); }

MonoClass* g_GameCenter = nullptr;
int64_t g_ScoresLength = 0;

int64_t CallGameCenter(const char* name, int value) { return CallIn(g_GameCenter, name, value); }

// A 100-score answer inside the manager's callback (decode and records), per answer, with the
// bytes it allocates; the decode alone, python3's json.loads of the same text and System.Json
// with plain records beside it.
void RunScores(benchmark::State& state, const char* loop) {
  int64_t allocated = 0;
  for (auto _ : state) allocated += CallGameCenter(loop, 0);
  state.SetBytesProcessed(state.iterations() * g_ScoresLength);
  state.counters["allocated_bytes"] =
      static_cast<double>(allocated) / static_cast<double>(state.iterations());
}

void BM_ScoresOurs(benchmark::State& s) { RunScores(s, "DeliverScores"); }
void BM_ScoresDecodeOnly(benchmark::State& s) { RunScores(s, "DecodeScores"); }
void BM_ScoresPlainRecords(benchmark::State& s) { RunScores(s, "DeliverPlainScores"); }

void BM_ScoresPython(benchmark::State& state) {
  const double seconds = PythonSeconds(g_Folder + "/scores.json", false);
  if (seconds <= 0) {
    state.SkipWithError("python3 could not time json");
    return;
  }
  for (auto _ : state) state.SetIterationTime(seconds);
  state.SetBytesProcessed(state.iterations() * g_ScoresLength);
}

constexpr int kCounts = 4096;

void RunCounter(benchmark::State& state, const char* loop) {
  int64_t allocated = 0;
  for (auto _ : state) allocated += CallGameCenter(loop, kCounts);
  state.SetItemsProcessed(state.iterations() * kCounts);
  state.counters["allocated_bytes"] = static_cast<double>(allocated);
}

void BM_CountBelowLimit(benchmark::State& s) { RunCounter(s, "CountBelowLimit"); }
void BM_CountPastLimit(benchmark::State& s) { RunCounter(s, "CountPastLimit"); }
void BM_CountEmptyCall(benchmark::State& s) { RunCounter(s, "EmptyCalls"); }

MonoClass* g_Saves = nullptr;

int64_t CallSaves(const char* name, int value) { return CallIn(g_Saves, name, value); }

void RunSaves(benchmark::State& state, const char* loop) {
  state.counters["bytes"] = static_cast<double>(CallSaves("SetupSaves", 100));
  for (auto _ : state) CallSaves(loop, 0);
}

void BM_SaveOurs(benchmark::State& s) { RunSaves(s, "SaveBoth"); }
void BM_SaveWriteAllBytes(benchmark::State& s) { RunSaves(s, "WriteAllBytesBoth"); }
void BM_LoadOurs(benchmark::State& s) { RunSaves(s, "LoadBoth"); }

constexpr int kReads = 1024;

void RunReads(benchmark::State& state, const char* loop) {
  CallSaves("SetupSaves", 1);
  for (auto _ : state) benchmark::DoNotOptimize(CallSaves(loop, kReads));
  state.SetItemsProcessed(state.iterations() * kReads);
}

void BM_GetIntStore(benchmark::State& s) { RunReads(s, "GetIntStore"); }
void BM_GetIntPrefs(benchmark::State& s) { RunReads(s, "GetIntPrefs"); }

MonoClass* g_Social = nullptr;
int64_t g_TimelineLength = 0;

int64_t CallSocial(const char* name, int value) { return CallIn(g_Social, name, value); }

// A 200-status home timeline inside its callback with one subscriber, per answer; Mono's
// System.Json reading the same text beside it.
void RunTimeline(benchmark::State& state, const char* loop) {
  for (auto _ : state) benchmark::DoNotOptimize(CallSocial(loop, 0));
  state.SetBytesProcessed(state.iterations() * g_TimelineLength);
}

void BM_TimelineOurs(benchmark::State& s) { RunTimeline(s, "DeliverTimeline"); }
void BM_TimelineSystemJson(benchmark::State& s) { RunTimeline(s, "DecodeTimelineSystemJson"); }

constexpr int kSocialCalls = 1024;

void RunSocialCalls(benchmark::State& state, const char* loop) {
  for (auto _ : state) benchmark::DoNotOptimize(CallSocial(loop, kSocialCalls));
  state.SetItemsProcessed(state.iterations() * kSocialCalls);
}

void BM_UnheardAnswer(benchmark::State& s) { RunSocialCalls(s, "UnheardAnswers"); }
void BM_UnheardEmptyCall(benchmark::State& s) { RunSocialCalls(s, "EmptyCalls"); }
void BM_AnalyticsJoin(benchmark::State& s) { RunSocialCalls(s, "JoinEntries"); }

// Four pairs through the binding, the entry point and the stand-in's decoding and journal; what
// the stand-in kept is dropped between rounds, outside the timing.
void BM_AnalyticsEvent(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(CallSocial("LogEvents", kSocialCalls));
    state.PauseTiming();
    _korvaAnalyticsReset();
    _korvaPluginsReset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSocialCalls);
}

// The plain keeper of events: the call's three arguments as text and the pairs split from the
// parameter text (a later pair of a key replacing the earlier one), each event kept in a list.
struct PlainEvent {
  std::vector<std::string> arguments;
  analyticsservice::Parameters parameters;
};
std::vector<PlainEvent> g_PlainEvents;

}  // namespace

extern "C" __attribute__((visibility("default"))) void _benchPlainLogEvent(const char* name,
                                                                           const char* parameters,
                                                                           int timed) {
  PlainEvent event;
  event.arguments = {name != nullptr ? name : "null", parameters != nullptr ? parameters : "null",
                     timed != 0 ? "1" : "0"};
  const std::string text = parameters != nullptr ? parameters : "";
  size_t start = 0;
  while (!text.empty() && start <= text.size()) {
    size_t end = text.find("|||", start);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(start, end - start);
    start = end + 3;
    const size_t at = entry.find("||");
    if (at == std::string::npos || entry.find("||", at + 2) != std::string::npos) continue;
    const std::string key = entry.substr(0, at), value = entry.substr(at + 2);
    bool replaced = false;
    for (auto& pair : event.parameters)
      if (pair.first == key) pair.second = value, replaced = true;
    if (!replaced) event.parameters.emplace_back(key, value);
  }
  g_PlainEvents.push_back(std::move(event));
}

namespace {

// The same events through the plain text making and keeper, dropped between rounds as ours are.
void BM_AnalyticsPlain(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(CallSocial("PlainLogEvents", kSocialCalls));
    state.PauseTiming();
    g_PlainEvents.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSocialCalls);
}

// The plain keeper is a reference only while it keeps what the stand-in keeps of ours.
bool PlainEventsMatch() {
  _korvaAnalyticsReset();
  _korvaPluginsReset();
  g_PlainEvents.clear();
  CallSocial("LogEvents", 1);
  CallSocial("PlainLogEvents", 1);
  const std::vector<analyticsservice::ReceivedEvent> received =
      analyticsservice::GetReceivedEvents();
  const std::vector<PluginCall> journal = GetPluginJournal();
  const bool same = received.size() == 1 && g_PlainEvents.size() == 1 && !journal.empty() &&
                    received[0].parameters == g_PlainEvents[0].parameters &&
                    received[0].parameters.size() == 4 &&
                    journal.back().arguments == g_PlainEvents[0].arguments;
  _korvaAnalyticsReset();
  _korvaPluginsReset();
  g_PlainEvents.clear();
  return same;
}

void RunPendingFrames(benchmark::State& state, const char* setup) {
  CallSocial(setup, static_cast<int>(state.range(0)));
  for (auto _ : state) CallSocial("Frame", 0);
  CallSocial("ClearPending", 0);
}

void BM_PendingPosts(benchmark::State& s) { RunPendingFrames(s, "SetupPending"); }
void BM_EmptyUpdates(benchmark::State& s) { RunPendingFrames(s, "SetupEmptyUpdates"); }

// The status network's OAuth 1.0 signature of a 280-character status: the base string, HMAC-SHA1
// and Base64, against OpenSSL's HMAC-SHA1 of the finished base string alone.
const socialservice::Parameters& StatusParameters() {
  static const socialservice::Parameters parameters = {
      {"status", std::string(280, 'x')}, {"oauth_consumer_key", "ck-bench"},
      {"oauth_nonce", "korva42"},        {"oauth_signature_method", "HMAC-SHA1"},
      {"oauth_timestamp", "1700000000"}, {"oauth_token", "tok-bench"},
      {"oauth_version", "1.0"}};
  return parameters;
}

void BM_SignatureOurs(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(socialservice::Signature(
        socialservice::SignatureBaseString("POST", "https://127.0.0.1/1.1/statuses/update.json",
                                           StatusParameters()),
        "cs-bench", "ts-bench"));
}

void BM_SignatureHmacOnly(benchmark::State& state) {
  const std::string base = socialservice::SignatureBaseString(
      "POST", "https://127.0.0.1/1.1/statuses/update.json", StatusParameters());
  const std::string key = "cs-bench&ts-bench";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
                                  reinterpret_cast<const unsigned char*>(base.data()), base.size(),
                                  digest, &length));
}

MonoClass* g_Lantrel = nullptr;

int64_t CallLantrel(const char* name, int value) { return CallIn(g_Lantrel, name, value); }

constexpr int kLantrelCalls = 1024;

// Requests queued per round; the peer empties the queue between rounds, outside the timing.
void RunLantrelQueue(benchmark::State& state, const char* loop) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(CallLantrel(loop, kLantrelCalls));
    state.PauseTiming();
    _korvaLantrelPeerReset();
    _korvaPluginsReset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLantrelCalls);
}

void RunLantrelReads(benchmark::State& state, const char* loop) {
  for (auto _ : state) benchmark::DoNotOptimize(CallLantrel(loop, kLantrelCalls));
  state.SetItemsProcessed(state.iterations() * kLantrelCalls);
}

void BM_LantrelQueue(benchmark::State& s) { RunLantrelQueue(s, "QueueRequests"); }
void BM_LantrelSetString(benchmark::State& s) { RunLantrelQueue(s, "SetStringOnly"); }
void BM_LantrelGetAbsent(benchmark::State& s) { RunLantrelReads(s, "GetAbsent"); }
void BM_LantrelGetLarge(benchmark::State& s) { RunLantrelReads(s, "GetLarge"); }
void BM_LantrelDictionary(benchmark::State& s) { RunLantrelReads(s, "DictionaryLookup"); }

std::string g_Archive;
int64_t g_ArchiveBytes = 0;

// A 20 MB archive of text and random bytes, deflated by Info-ZIP's zip.
bool MakeArchive(const std::string& folder) {
  const fs::path source = fs::path(folder) / "zip-source";
  fs::create_directories(source);
  std::mt19937 random(7);
  for (int file = 0; file < 20; ++file) {
    std::ofstream out(source / ("part" + std::to_string(file) + ".bin"), std::ios::binary);
    std::string block(1 << 20, ' ');
    for (size_t i = 0; i < block.size(); ++i)
      block[i] = file % 2 == 0 ? static_cast<char>('a' + (i * 7 + file) % 26)
                               : static_cast<char>(random() & 255);
    out << block;
    g_ArchiveBytes += static_cast<int64_t>(block.size());
  }
  g_Archive = folder + "/bench.zip";
  const std::string command =
      "cd '" + source.string() + "' && zip -q -r '" + g_Archive + "' . > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

void BM_UnzipOurs(benchmark::State& state) {
  const std::string into = fs::path(g_Archive).parent_path().string() + "/unzip-ours";
  for (auto _ : state) {
    std::string why;
    if (!deviceservice::UnzipArchive(g_Archive, into, &why)) state.SkipWithError(why.c_str());
    state.PauseTiming();
    fs::remove_all(into);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * g_ArchiveBytes);
}

void BM_UnzipTool(benchmark::State& state) {
  const std::string into = fs::path(g_Archive).parent_path().string() + "/unzip-tool";
  const std::string command = "unzip -q -o '" + g_Archive + "' -d '" + into + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
    state.PauseTiming();
    fs::remove_all(into);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * g_ArchiveBytes);
}

void RegisterBenchmarks() {
  benchmark::RegisterBenchmark("BM_LantrelRequest/queue_command", &BM_LantrelQueue);
  benchmark::RegisterBenchmark("BM_LantrelRequest/set_string", &BM_LantrelSetString);
  benchmark::RegisterBenchmark("BM_LantrelPoll/get_absent", &BM_LantrelGetAbsent);
  benchmark::RegisterBenchmark("BM_LantrelPoll/get_10kb", &BM_LantrelGetLarge);
  benchmark::RegisterBenchmark("BM_LantrelPoll/dictionary", &BM_LantrelDictionary);
  benchmark::RegisterBenchmark("BM_Unzip20MB/ours", &BM_UnzipOurs)->Unit(benchmark::kMillisecond);
  // The tool runs in a child process, whose time the library does not see: choosing rounds by
  // this process's own time (a fraction of a millisecond a round) it ran a hundred unzips of
  // 20 MB. A fixed count times the same unzips.
  benchmark::RegisterBenchmark("BM_Unzip20MB/unzip_tool", &BM_UnzipTool)
      ->Iterations(10)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_HomeTimeline200/ours", &BM_TimelineOurs)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_HomeTimeline200/system_json", &BM_TimelineSystemJson)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_UnheardAnswer1MB/ours", &BM_UnheardAnswer);
  benchmark::RegisterBenchmark("BM_UnheardAnswer1MB/empty_call", &BM_UnheardEmptyCall);
  benchmark::RegisterBenchmark("BM_AnalyticsEvent4Pairs/ours", &BM_AnalyticsEvent);
  benchmark::RegisterBenchmark("BM_AnalyticsEvent4Pairs/string_join", &BM_AnalyticsJoin);
  benchmark::RegisterBenchmark("BM_AnalyticsEvent4Pairs/plain_keeper", &BM_AnalyticsPlain);
  benchmark::RegisterBenchmark("BM_PendingPostFrame/pending_posts", &BM_PendingPosts)
      ->Arg(50)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_PendingPostFrame/empty_updates", &BM_EmptyUpdates)
      ->Arg(50)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_StatusSignature280/ours", &BM_SignatureOurs);
  benchmark::RegisterBenchmark("BM_StatusSignature280/hmac_only", &BM_SignatureHmacOnly);
  benchmark::RegisterBenchmark("BM_SaveFiles/save_and_save_roster", &BM_SaveOurs)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_SaveFiles/write_all_bytes_fsync", &BM_SaveWriteAllBytes)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_SaveFiles/load_and_load_roster_100", &BM_LoadOurs)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_CloudKeyValueGetInt/local_store", &BM_GetIntStore);
  benchmark::RegisterBenchmark("BM_CloudKeyValueGetInt/player_prefs", &BM_GetIntPrefs);
  benchmark::RegisterBenchmark("BM_GameCenterScores100/ours", &BM_ScoresOurs)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_GameCenterScores100/decode_only", &BM_ScoresDecodeOnly)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_GameCenterScores100/system_json_records", &BM_ScoresPlainRecords)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_GameCenterScores100/python_json", &BM_ScoresPython)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_CountEnemyKill/below_limit", &BM_CountBelowLimit);
  benchmark::RegisterBenchmark("BM_CountEnemyKill/past_limit", &BM_CountPastLimit);
  benchmark::RegisterBenchmark("BM_CountEnemyKill/empty_static_call", &BM_CountEmptyCall);
  benchmark::RegisterBenchmark("BM_ShuffleBagNext/ours", &BM_ShuffleOurs);
  benchmark::RegisterBenchmark("BM_ShuffleBagNext/random_range", &BM_ShuffleRandomRange);
  benchmark::RegisterBenchmark("BM_EntityFrame/dead_entities", &BM_DeadEntities)
      ->Arg(100)
      ->Arg(200)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_EntityFrame/idle_entities", &BM_IdleEntities)
      ->Arg(100)
      ->Arg(200)
      ->Unit(benchmark::kMicrosecond);
  const std::pair<const char*, void (*)(benchmark::State&)> codecs[] = {
      {"BM_JsonDecode/ours", &BM_DecodeOurs},
      {"BM_JsonDecode/codec", &BM_DecodeCodec},
      {"BM_JsonDecode/system_json", &BM_DecodeSystemJson},
      {"BM_JsonEncode/ours", &BM_EncodeOurs},
      {"BM_JsonEncode/codec", &BM_EncodeCodec},
      {"BM_JsonEncode/stringbuilder", &BM_EncodeStringBuilder},
      {"BM_JsonEncode/plain_walker", &BM_EncodePlainWalker},
  };
  for (const auto& codec : codecs)
    benchmark::RegisterBenchmark(codec.first, codec.second)
        ->DenseRange(0, 2)
        ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_JsonDecode/python_json", &BM_DecodePython)
      ->DenseRange(0, 2)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_JsonEncode/python_json", &BM_EncodePython)
      ->DenseRange(0, 2)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_AnswerDelivery/ours", &BM_DeliveryOurs)
      ->Arg(100)
      ->Arg(10000)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_AnswerDelivery/empty_frame", &BM_DeliveryEmptyFrame)
      ->Arg(100)
      ->Arg(10000)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_AnswerDelivery/gameobject_find", &BM_DeliveryFind)
      ->Arg(100)
      ->Arg(10000)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_AnswerDelivery/find_and_sendmessage", &BM_DeliveryFindAndSend)
      ->Arg(100)
      ->Arg(10000)
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("PluginBenchLoops", "", "PlatformServicesBench.dll");
  if (g_Loops == nullptr) return 1;
  g_Entities = GetMonoManager()->FindClass("EntityBenchLoops", "");
  if (g_Entities == nullptr) return 1;
  g_Folder = (fs::temp_directory_path() / "korva-plugin-bench").string();
  fs::create_directories(g_Folder);
  MonoMethod* setup = mono_class_get_method_from_name(g_Loops, "Setup", 1);
  void* arguments[] = {MonoStringNewFromCpp(g_Folder)};
  MonoObject* exception = nullptr;
  mono_runtime_invoke(setup, nullptr, arguments, &exception);
  if (exception != nullptr) {
    std::fprintf(stderr, "korva_plugin_bench: the documents could not be made\n");
    return 1;
  }
  g_Saves = GetMonoManager()->FindClass("SaveBenchLoops", "");
  if (g_Saves == nullptr) return 1;
  g_GameCenter = GetMonoManager()->FindClass("GameCenterBenchLoops", "");
  if (g_GameCenter == nullptr) return 1;
  g_Social = GetMonoManager()->FindClass("SocialBenchLoops", "");
  if (g_Social == nullptr) return 1;
  g_Lantrel = GetMonoManager()->FindClass("LantrelBenchLoops", "");
  if (g_Lantrel == nullptr) return 1;
  CallLantrel("SetupLantrel", 0);
  if (!MakeArchive(g_Folder)) return 1;
  g_TimelineLength = CallSocial("SetupSocial", 200);
  if (!PlainEventsMatch()) {
    std::fprintf(stderr, "korva_plugin_bench: the plain keeper's event differs from ours\n");
    return 1;
  }
  MonoMethod* scores = mono_class_get_method_from_name(g_GameCenter, "SetupScores", 2);
  int count = 100;
  void* scoreArguments[] = {MonoStringNewFromCpp(g_Folder), &count};
  MonoObject* scoreResult = mono_runtime_invoke(scores, nullptr, scoreArguments, &exception);
  if (exception != nullptr || scoreResult == nullptr) {
    std::fprintf(stderr, "korva_plugin_bench: the score answer could not be made\n");
    return 1;
  }
  g_ScoresLength = *static_cast<int64_t*>(mono_object_unbox(scoreResult));
  RegisterBenchmarks();
  const int status = RunRegisteredBenchmarks();
  std::error_code ignored;
  fs::remove_all(g_Folder, ignored);
  return status;
}

int main(int argc, char** argv) {
  return RunManagedBenchWithoutBundle(argc, argv, "PlatformServicesBench.dll");
}
