// The immediate-mode GUI's managed hot paths on the whole engine (booted as korva-testhost
// --no-bundle boots it), each over 1,000 calls from C#: a clip push and pop in a Layout and in a
// Repaint event against C++ issuing the repaint's matrix products and device sets directly; the
// filtered event type and the type one control sees against a plain managed field read; the clip
// stack's point round trip against a managed static call that does nothing; sliders, scroll
// views and text editing against their references (GUIEditLoops.cs says which).

#include <benchmark/benchmark.h>

#include <tuple>

#include "ManagedBenchHost.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "imgui/GUIClip.h"
#include "math/Matrix4x4f.h"
#include "math/VectorKernels.h"

namespace {

constexpr int kCalls = 1000;
typedef int (*IntEntry)(int value, MonoException** exception);

MonoClass* g_Loops = nullptr;
MonoClass* g_FrameLoops = nullptr;
MonoClass* g_EditLoops = nullptr;

IntEntry Entry(const char* name, MonoClass* klass = nullptr) {
  return reinterpret_cast<IntEntry>(BenchEntry(klass != nullptr ? klass : g_Loops, name));
}

int Call(const char* name, int value) { return CallBenchLoop<int>(g_Loops, name, value); }

// `loop` over kCalls calls with the current event of the pass (7 Repaint, 8 Layout).
void RunLoop(benchmark::State& state, const char* loop, int type) {
  Call("Begin", type);
  IntEntry entry = Entry(loop);
  for (auto _ : state) {
    MonoException* exception = nullptr;
    benchmark::DoNotOptimize(entry(kCalls, &exception));
    if (BenchLoopFailed(state, exception)) return;
  }
  Call("End", 0);
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_PushPopOurs(benchmark::State& s) { RunLoop(s, "PushPop", static_cast<int>(s.range(0))); }

// What a repaint's push and pop each do to the device, issued directly: the view (GUI matrix
// times the entry's offset), the projection (screen ortho times the view), both set, and the clip
// texture matrix stored.
void BM_PushPopReference(benchmark::State& state) {
  GfxDevice& device = GetGfxDevice();
  Matrix4x4f screen, gui, offset, view, projection;
  screen.SetOrtho(0, 640, 960, 0, -1, 100);
  gui.SetIdentity();
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i)
      for (int step = 0; step < 2; ++step) {
        offset.SetTranslate(Vector3f(10.0f + step, 20.0f, 0));
        MultiplyMatrices4x4(&gui, &offset, &view);
        MultiplyMatrices4x4(&screen, &view, &projection);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::kIdentity);
        device.GetBuiltinParamValues().matrices[kShaderMatGUIClip] =
            CalculateGUIClipTextureMatrix(Rectf(0, 0, 100, 50));
      }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_EventTypeOurs(benchmark::State& s) { RunLoop(s, "EventType", 2); }
void BM_TypeSeenByControl(benchmark::State& s) { RunLoop(s, "TypeSeenByControl", 3); }
void BM_FieldRead(benchmark::State& s) { RunLoop(s, "FieldRead", 2); }
void BM_ClipCallOurs(benchmark::State& s) { RunLoop(s, "ClipRoundTrip", 8); }
void BM_StaticNoOp(benchmark::State& s) { RunLoop(s, "StaticNoOp", 8); }

// One script's GUI frame (its Layout and Repaint passes) over N labels and buttons, against the
// same internal calls made directly; per control and frame, with the frame's managed bytes.
void RunFrame(benchmark::State& state, const char* loop) {
  IntEntry entry = Entry(loop, g_FrameLoops);
  IntEntry bytes = Entry("LastBytes", g_FrameLoops);
  const int controls = static_cast<int>(state.range(0));
  MonoException* exception = nullptr;
  entry(controls, &exception);  // warm: the text cache holds the labels from here on
  for (auto _ : state) benchmark::DoNotOptimize(entry(controls, &exception));
  if (exception != nullptr) state.SkipWithError("the frame raised");
  state.SetItemsProcessed(state.iterations() * controls);
  state.counters["managed_bytes_per_frame"] = bytes(0, &exception);
}
void BM_GUIFrameOurs(benchmark::State& s) { RunFrame(s, "Frame"); }
void BM_GUIFrameDirect(benchmark::State& s) { RunFrame(s, "DirectCalls"); }
void BM_GUILayoutOurs(benchmark::State& s) { RunFrame(s, "LayoutFrame"); }
void BM_GUILayoutExplicit(benchmark::State& s) { RunFrame(s, "Frame"); }
void BM_GUIWindowsOurs(benchmark::State& s) { RunFrame(s, "Windows"); }
void BM_GUIWindowsGroups(benchmark::State& s) { RunFrame(s, "Groups"); }

// Sliders, scroll views and text editing (GUIEditLoops): kCalls calls per iteration, or one
// pass over the nesting depth for the scroll views.
void RunEditLoop(benchmark::State& state, const char* loop, int value, int items) {
  IntEntry entry = Entry(loop, g_EditLoops);
  MonoException* exception = nullptr;
  entry(value, &exception);  // warm
  for (auto _ : state) benchmark::DoNotOptimize(entry(value, &exception));
  if (exception != nullptr) state.SkipWithError("the loop raised");
  state.SetItemsProcessed(state.iterations() * items);
}
void RunEditCalls(benchmark::State& s, const char* loop) { RunEditLoop(s, loop, kCalls, kCalls); }
void RunInPass(benchmark::State& s, const char* loop, int type) {
  CallBenchLoop<int>(g_EditLoops, "BeginPass", type);
  RunEditCalls(s, loop);
  CallBenchLoop<int>(g_EditLoops, "EndPass", 0);
}
void BM_WordRight(benchmark::State& s) { RunEditCalls(s, "WordRight"); }
void BM_WordRightReference(benchmark::State& s) { RunEditCalls(s, "WordRightReference"); }
void BM_SelectAll(benchmark::State& s) { RunEditCalls(s, "SelectAll"); }
void BM_SelectAllReference(benchmark::State& s) { RunEditCalls(s, "SelectAllReference"); }
void BM_DeleteWord(benchmark::State& s) { RunEditCalls(s, "DeleteWord"); }
void BM_DeleteWordReference(benchmark::State& s) { RunEditCalls(s, "DeleteWordReference"); }
void BM_Paste(benchmark::State& s) { RunEditCalls(s, "Paste"); }
void BM_PasteReference(benchmark::State& s) { RunEditCalls(s, "PasteReference"); }
void BM_HandleEditKey(benchmark::State& s) { RunEditCalls(s, "HandleEditKey"); }
void BM_DictionaryLookup(benchmark::State& s) { RunEditCalls(s, "DictionaryLookup"); }
void BM_SliderEvents(benchmark::State& s) { RunInPass(s, "SliderEvents", 7); }
void BM_SliderDraws(benchmark::State& s) { RunInPass(s, "SliderDraws", 7); }
void RunNested(benchmark::State& s, const char* loop) {
  const int depth = static_cast<int>(s.range(0));
  RunEditLoop(s, loop, depth, depth);
}
void BM_ScrollViewsLayout(benchmark::State& s) { RunNested(s, "ScrollViewsLayout"); }
void BM_ScrollViewsRepaint(benchmark::State& s) { RunNested(s, "ScrollViewsRepaint"); }
void BM_GroupsLayout(benchmark::State& s) { RunNested(s, "GroupsLayout"); }
void BM_GroupsRepaint(benchmark::State& s) { RunNested(s, "GroupsRepaint"); }
// The groups with the bars' draws do the scroll views' drawing and no more: one pass of each
// must issue the same draws (their count, vertices and triangles) before anything is timed.
void BM_GroupsAndBarDraws(benchmark::State& s) {
  const int depth = static_cast<int>(s.range(0));
  DeviceFrameStats& stats = GetGfxDevice().GetFrameStats();
  const auto draws = [&](const char* loop) {
    MonoException* exception = nullptr;
    stats.ClearPerFrame();
    Entry(loop, g_EditLoops)(depth, &exception);
    return std::tuple(exception == nullptr, stats.drawCalls, stats.vertices, stats.triangles);
  };
  const auto ours = draws("ScrollViewsRepaint"), fair = draws("GroupsAndBarDraws");
  if (ours != fair || std::get<1>(ours) == 0) {
    s.SkipWithError("the groups and bar draws issue other draws than the scroll views");
    return;
  }
  RunNested(s, "GroupsAndBarDraws");
}

void RegisterEditBenchmarks() {
  // Editing a 10,000-character text against the string operations alone.
  benchmark::RegisterBenchmark("BM_TextEditWordRight/ours", &BM_WordRight);
  benchmark::RegisterBenchmark("BM_TextEditWordRight/letter_scan", &BM_WordRightReference);
  benchmark::RegisterBenchmark("BM_TextEditSelectAll/ours", &BM_SelectAll);
  benchmark::RegisterBenchmark("BM_TextEditSelectAll/index_sets", &BM_SelectAllReference);
  benchmark::RegisterBenchmark("BM_TextEditDeleteWord/ours", &BM_DeleteWord);
  benchmark::RegisterBenchmark("BM_TextEditDeleteWord/string_remove", &BM_DeleteWordReference);
  benchmark::RegisterBenchmark("BM_TextEditPaste/ours", &BM_Paste);
  benchmark::RegisterBenchmark("BM_TextEditPaste/string_insert", &BM_PasteReference);
  // A bound key (cursor left) through the key map against one dictionary look-up of it.
  benchmark::RegisterBenchmark("BM_TextEditKey/ours", &BM_HandleEditKey);
  benchmark::RegisterBenchmark("BM_TextEditKey/dictionary", &BM_DictionaryLookup);
  // A slider's press, drag, release and repaint against the repaint's two style draws.
  benchmark::RegisterBenchmark("BM_GUISlider/ours", &BM_SliderEvents);
  benchmark::RegisterBenchmark("BM_GUISlider/two_style_draws", &BM_SliderDraws);
  // Nested scroll views (1 and 8 deep) in a Layout and a Repaint pass against groups; the
  // Repaint pass also against groups that issue the scroll views' own draws (background, track,
  // thumb and arrow buttons of both bars), which groups alone leave out.
  benchmark::RegisterBenchmark("BM_GUIScrollViewLayout/ours", &BM_ScrollViewsLayout)
      ->Arg(1)
      ->Arg(8);
  benchmark::RegisterBenchmark("BM_GUIScrollViewLayout/groups", &BM_GroupsLayout)->Arg(1)->Arg(8);
  benchmark::RegisterBenchmark("BM_GUIScrollViewRepaint/ours", &BM_ScrollViewsRepaint)
      ->Arg(1)
      ->Arg(8);
  benchmark::RegisterBenchmark("BM_GUIScrollViewRepaint/groups", &BM_GroupsRepaint)->Arg(1)->Arg(8);
  benchmark::RegisterBenchmark("BM_GUIScrollViewRepaint/groups_and_bar_draws",
                               &BM_GroupsAndBarDraws)
      ->Arg(1)
      ->Arg(8);
}

void RegisterBenchmarks() {
  RegisterEditBenchmarks();
  // Automatic layout of 1,000 controls against the same controls at explicit rectangles.
  benchmark::RegisterBenchmark("BM_GUILayout/ours", &BM_GUILayoutOurs)->Arg(1000);
  benchmark::RegisterBenchmark("BM_GUILayout/explicit_rects", &BM_GUILayoutExplicit)->Arg(1000);
  // 50 in-game windows against 50 groups with the same frame and contents.
  benchmark::RegisterBenchmark("BM_GUIWindowPass/ours", &BM_GUIWindowsOurs)->Arg(50);
  benchmark::RegisterBenchmark("BM_GUIWindowPass/groups", &BM_GUIWindowsGroups)->Arg(50);
  benchmark::RegisterBenchmark("BM_GUIFrame/ours", &BM_GUIFrameOurs)->Arg(10)->Arg(100)->Arg(1000);
  benchmark::RegisterBenchmark("BM_GUIFrame/direct_calls", &BM_GUIFrameDirect)
      ->Arg(10)
      ->Arg(100)
      ->Arg(1000);
  // Argument: the event type, 8 Layout, 7 Repaint.
  benchmark::RegisterBenchmark("BM_GUIClipPushPop/ours", &BM_PushPopOurs)->Arg(8)->Arg(7);
  benchmark::RegisterBenchmark("BM_GUIClipPushPop/reference", &BM_PushPopReference);
  // A mouse move (2) for the filtered type, a drag (3) outside no clip for the control's type.
  benchmark::RegisterBenchmark("BM_GUIEventType/ours", &BM_EventTypeOurs);
  benchmark::RegisterBenchmark("BM_GUIEventType/type_seen_by_control", &BM_TypeSeenByControl);
  benchmark::RegisterBenchmark("BM_GUIEventType/field_read", &BM_FieldRead);
  benchmark::RegisterBenchmark("BM_GUIClipCall/ours", &BM_ClipCallOurs);
  benchmark::RegisterBenchmark("BM_GUIClipCall/static_noop", &BM_StaticNoOp);
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("GUIBenchLoops", "", "GUIBench.dll");
  if (g_Loops == nullptr) return 1;
  g_FrameLoops = FindBenchLoops("GUIFrameLoops", "", "GUIBench.dll");
  if (g_FrameLoops == nullptr) return 1;
  g_EditLoops = FindBenchLoops("GUIEditLoops", "", "GUIBench.dll");
  if (g_EditLoops == nullptr || CallBenchLoop<int>(g_EditLoops, "Setup", 10000) != 0) return 1;
  RegisterBenchmarks();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) { return RunManagedBenchWithoutBundle(argc, argv, "GUIBench.dll"); }
