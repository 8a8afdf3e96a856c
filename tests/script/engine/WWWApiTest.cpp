// Downloads as scripts make them, against a loopback HTTP server: what a request shows before
// and after it finished, disposal, and a coroutine that waits for one.
#include <mono/metadata/object.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../../web/HttpTestServer.h"
#include "ScriptEngineTestRuntime.h"
#include "script/MainThreadReleases.h"
#include "script/ScriptingUtilities.h"

namespace {

// A fixture that gives each test its own HTTP server over a fresh "served" folder under the
// platform root. Start creates a managed request and roots it, WaitUntilDone polls it from native
// code, and the tests compare what the managed side reports as one text.
class WWWApiTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    const std::string served = m_Platform.GetRoot() + "/served";
    std::filesystem::create_directories(served);
    std::ofstream(served + "/hello.txt") << "hello, korva";
    std::ofstream(served + "/big.txt") << std::string(20000, 'k');  // 20 pieces 50 ms apart
    server.reset(new HttpTestServer(served));
    ASSERT_TRUE(server->IsRunning());
  }
  void TearDown() override {
    // Queued releases run while the server and the script engine still exist; both go away in the
    // next two steps.
    RunPendingMainThreadReleases();
    server.reset();
    ScriptEngineTest::TearDown();
  }
  // A managed request kept alive by a handle for the length of the test.
  MonoObject* Start(const std::string& path) {
    MonoObject* www = CallStatic("WWWApi", "Start", {MonoStringNew(server->Url(path).c_str())});
    // Native code keeps only a raw pointer, so this strong handle is what stops the collector from
    // taking the request between calls.
    handles.push_back(mono_gchandle_new(www, 0));
    return www;
  }
  // Sleeps 5 ms between at most 2000 polls, so a request that never ends fails the test after
  // roughly ten seconds instead of hanging it.
  bool WaitUntilDone(MonoObject* www) {
    for (int i = 0; i < 2000; ++i) {
      if (*static_cast<MonoBoolean*>(mono_object_unbox(CallStatic("WWWApi", "IsDone", {www}))))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // GoogleTest destroys the fixture after TearDown, so the requests stay rooted until the server
  // is gone.
  ~WWWApiTest() override {
    for (uint32_t handle : handles) mono_gchandle_free(handle);
  }

  std::unique_ptr<HttpTestServer> server;
  std::vector<uint32_t> handles;
};

TEST_F(WWWApiTest, ARequestShowsItsBytesTextAndHeadersOnlyOnceDone) {
  struct Case {
    const char* path;
    // Error, byte count, text and headers, split by bars: "hello, korva" is 12 bytes, "status 404"
    // is 10.
    const char* finished;
  } cases[] = {
      {"/files/hello.txt", "[null]|12|hello, korva|HTTP/1.1 200 OK,-,5"},
      {"/status/404", "[404 Not Found]|10|status 404|HTTP/1.1 404 Not Found,yes,5"},
  };
  for (const Case& c : cases) {
    MonoObject* www = Start(c.path);
    ASSERT_TRUE(WaitUntilDone(www)) << c.path;
    EXPECT_EQ(CallStaticText("WWWApi", "Describe", {www}), c.finished) << c.path;
  }
  // The pieces take about a second in all, so the request is still running when it is described
  // and then disposed.
  MonoObject* slow = Start("/slow/big.txt");
  EXPECT_EQ(CallStaticText("WWWApi", "Describe", {slow}),
            "[null]|0|KorvaException: WWW is not ready downloading yet|"
            "KorvaException: WWW is not finished downloading yet");
  EXPECT_EQ(CallStaticText("WWWApi", "Disposed", {slow}),
            "[WWW request was cancelled]|"
            "NullReferenceException: WWW class has already been disposed.|"
            "NullReferenceException: WWW class has already been disposed.");
}

TEST_F(WWWApiTest, ACoroutineWaitingForADownloadResumesOnceItIsDone) {
  MonoBehaviour* downloader = AddScript("Downloader");
  MonoMethod* begin = mono_class_get_method_from_name(downloader->GetClass(), "Begin", 1);
  void* arguments[] = {MonoStringNew(server->Url("/slow/hello.txt").c_str())};
  mono_runtime_invoke(begin, downloader->GetInstance(), arguments, nullptr);
  // Begin runs the coroutine up to its first wait before it returns.
  EXPECT_EQ(Trace(), "fetch");
  std::string trace;
  for (int frame = 0; frame < 400 && trace.empty(); ++frame) {
    Frame();
    trace = Trace();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(trace, "fetched True hello, korva");
  Frame();
  EXPECT_EQ(Trace(), "after");
  EXPECT_TRUE(downloader->GetCoroutines().empty());

  // Stopped while it waits, the coroutine never resumes.
  arguments[0] = MonoStringNew(server->Url("/slow/big.txt").c_str());
  mono_runtime_invoke(begin, downloader->GetInstance(), arguments, nullptr);
  EXPECT_EQ(Trace(), "fetch");
  Frame();
  downloader->StopAllCoroutines();
  // 75 frames of 20 ms make 1.5 s against the download's one second, so a coroutine still waiting
  // would have traced by now.
  for (int frame = 0; frame < 75; ++frame) {  // past the download's end
    Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(Trace(), "");
}

}  // namespace
