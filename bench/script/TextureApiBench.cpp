// Hot paths of the rendering resources API as scripts drive them, each against a same-run
// reference:
// - BM_GetPixels / BM_SetPixels / BM_Apply: a 1024 x 1024 ARGB32 texture read into and written
//   from a managed Color array, and uploaded with its mip chain rebuilt, against memcpy of the
//   bytes the operation must move (the Color array, or the image with its chain).
// - BM_ManagedString: a managed name to a C++ string through the host's ASCII narrowing (ours)
//   against mono_string_to_utf8 (reference), for an axis-sized and a 200-unit name.
// - BM_PropertyName: Material.SetFloat from a managed loop with a short ASCII name (narrowed on
//   the stack) against the same call with a non-ASCII name (through a UTF-8 copy).

#include <benchmark/benchmark.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <sys/mman.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakeGfxDevice.h"
#include "ScriptEngineStartup.h"
#include "core/Log.h"
#include "image/TextureFormat.h"
#include "math/ColorRGBA.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "textures/Texture2D.h"

namespace {

constexpr int kSide = 1024;
constexpr int kSetFloatCalls = 10000;
MonoManager* g_Manager = nullptr;

void Quiet(const char*, void*) {}

// Takes uploads without keeping them, so that Apply measures the mip chain and the upload call.
class DiscardingDevice : public FakeGfxDevice {
 public:
  void UploadTexture2D(int, TextureDimension, const uint8_t* data, int dataSize, int, int, int, int,
                       int) override {
    benchmark::DoNotOptimize(data[dataSize - 1]);
  }
};

void Start() {
  if (g_Manager != nullptr) return;
  SetConsoleObserver(&Quiet, nullptr);
  g_Manager = StartScriptEngineForTests();
  static DiscardingDevice device;
}

MonoMethod* LoopMethod(const char* name, int arguments) {
  return mono_class_get_method_from_name(
      g_Manager->FindClass("TextureLoops", "KorvaBehaviourFixtures"), name, arguments);
}

Texture2D* MakeTexture() {
  Texture2D* texture = NewObject<Texture2D>();
  texture->Reset();
  if (!texture->InitTexture(kSide, kSide, kTexFormatARGB32, Texture2D::kInitMipMap)) std::abort();
  std::memset(texture->GetRawImageData(), 0x7F,
              static_cast<size_t>(texture->GetCompleteImageSize()));
  return texture;
}

void Invoke(MonoMethod* method, void** arguments) {
  MonoObject* thrown = nullptr;
  benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, &thrown));
  if (thrown != nullptr) std::abort();
}

void SetBytes(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

constexpr size_t kColorArrayBytes = sizeof(ColorRGBAf) * kSide * kSide;

void BM_GetPixels_Ours(benchmark::State& state) {
  Start();
  Texture2D* texture = MakeTexture();
  MonoMethod* read = LoopMethod("Read", 1);
  void* arguments[] = {GetMonoWrapper(texture)};
  for (auto _ : state) Invoke(read, arguments);
  SetBytes(state, kColorArrayBytes);
  DestroyObjectNow(texture);
}

void BM_SetPixels_Ours(benchmark::State& state) {
  Start();
  Texture2D* texture = MakeTexture();
  MonoArray* colors = mono_array_new(mono_domain_get(), g_Manager->GetCommonClasses().color,
                                     static_cast<uintptr_t>(kSide) * kSide);
  const uint32_t handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(colors), 0);
  MonoMethod* write = LoopMethod("Write", 2);
  void* arguments[] = {GetMonoWrapper(texture), colors};
  for (auto _ : state) Invoke(write, arguments);
  SetBytes(state, kColorArrayBytes);
  mono_gchandle_free(handle);
  DestroyObjectNow(texture);
}

// A read hands back a new array: the bytes copied into memory fresh from the system, as the
// runtime's large-object allocation gives it.
void BM_GetPixels_Reference(benchmark::State& state) {
  std::vector<uint8_t> from(kColorArrayBytes, 1);
  for (auto _ : state) {
    void* to =
        mmap(nullptr, kColorArrayBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (to == MAP_FAILED) std::abort();
    std::memcpy(to, from.data(), kColorArrayBytes);
    benchmark::ClobberMemory();
    munmap(to, kColorArrayBytes);
  }
  SetBytes(state, kColorArrayBytes);
}

// A write reads the script's existing array.
void BM_SetPixels_Reference(benchmark::State& state) {
  std::vector<uint8_t> from(kColorArrayBytes, 1), to(kColorArrayBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::ClobberMemory();
  }
  SetBytes(state, kColorArrayBytes);
}

void BM_Apply_Ours(benchmark::State& state) {
  Start();
  Texture2D* texture = MakeTexture();
  MonoMethod* upload = LoopMethod("Upload", 1);
  void* arguments[] = {GetMonoWrapper(texture)};
  for (auto _ : state) Invoke(upload, arguments);
  SetBytes(state, static_cast<size_t>(texture->GetCompleteImageSize()));
  DestroyObjectNow(texture);
}

// The image with its chain copied once.
void BM_Apply_Reference(benchmark::State& state) {
  const size_t bytes =
      static_cast<size_t>(ComputeImageSize(kSide, kSide, kTexFormatARGB32)) * 4 / 3;
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  SetBytes(state, bytes);
}

MonoString* NameOfLength(int length) {
  static const char kAxis[] = "Horizontal";
  std::string text = length <= 10 ? std::string(kAxis, static_cast<size_t>(length))
                                  : std::string(static_cast<size_t>(length), 'x');
  return MonoStringNew(text.c_str());
}

void BM_ManagedString_Ours(benchmark::State& state) {
  Start();
  MonoString* name = NameOfLength(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(MonoStringToCpp(name));
}

void BM_ManagedString_Reference(benchmark::State& state) {
  Start();
  MonoString* name = NameOfLength(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    char* utf8 = mono_string_to_utf8(name);
    std::string text(utf8);
    mono_free(utf8);
    benchmark::DoNotOptimize(text);
  }
}

void RunSetFloats(benchmark::State& state, const char* name) {
  Start();
  static Korva::Material* material = Korva::Material::CreateMaterial(*Shader::GetDefault(), 0);
  MonoMethod* loop = LoopMethod("SetFloats", 3);
  int count = kSetFloatCalls;
  void* arguments[] = {GetMonoWrapper(material), MonoStringNew(name), &count};
  for (auto _ : state) Invoke(loop, arguments);
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSetFloatCalls,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PropertyName_Ours(benchmark::State& state) { RunSetFloats(state, "_Shininess"); }
void BM_PropertyName_Reference(benchmark::State& state) { RunSetFloats(state, "_Shininéss"); }

}  // namespace

BENCHMARK(BM_GetPixels_Ours)->Name("BM_GetPixels/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetPixels_Reference)->Name("BM_GetPixels/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetPixels_Ours)->Name("BM_SetPixels/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetPixels_Reference)->Name("BM_SetPixels/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Apply_Ours)->Name("BM_Apply/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Apply_Reference)->Name("BM_Apply/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagedString_Ours)->Name("BM_ManagedString/ours")->Arg(10)->Arg(200);
BENCHMARK(BM_ManagedString_Reference)->Name("BM_ManagedString/reference")->Arg(10)->Arg(200);
BENCHMARK(BM_PropertyName_Ours)->Name("BM_PropertyName/ours");
BENCHMARK(BM_PropertyName_Reference)->Name("BM_PropertyName/reference");
BENCHMARK_MAIN();
