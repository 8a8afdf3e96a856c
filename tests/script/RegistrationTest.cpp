// The contract between the internal-call table and KorvaEngine.dll, and the native entry points
// scripts reach by name.
#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include <mono/metadata/tokentype.h>

#include <map>
#include <set>
#include <string>

#include "ScriptTestRuntime.h"
#include "script/InternalCalls.h"
#include "script/ScriptModuleRegistration.h"
#include "script/ScriptingUtilities.h"

namespace {

// MethodImplAttributes.InternalCall of the metadata.
const uint32_t kMethodImplInternalCall = 0x1000;

// Internal calls per managed class of the complete API; the engine assembly grows towards it.
const std::map<std::string, int> kCallsPerClass = {
    {"Animation", 12},
    {"AnimationClip", 1},
    {"AnimationCurve", 16},
    {"AnimationEvent", 1},
    {"AnimationState", 8},
    {"Application", 45},
    {"AssetBundleCreateRequest", 1},
    {"AsyncOperation", 2},
    {"AudioClip", 9},
    {"AudioSource", 15},
    {"Behaviour", 2},
    {"BitStream", 7},
    {"Bounds", 1},
    {"BoxCollider", 4},
    {"Camera", 36},
    {"CapsuleCollider", 8},
    {"CharacterController", 4},
    {"Collider", 7},
    {"Component", 20},
    {"Coroutine", 1},
    {"Debug", 3},
    {"GameObject", 42},
    {"Gizmos", 5},
    {"GL", 13},
    {"Graphics", 5},
    {"GUI", 9},
    {"GUIClip", 13},
    {"GUIElement", 1},
    {"GUISettings", 1},
    {"GUIStyle", 15},
    {"GUIText", 2},
    {"GUITexture", 6},
    {"GUIUtility", 16},
    {"IDList", 4},  // with the cycle start that drops ids no control asked for
    {"Input", 16},
    {"iPhone", 1},
    {"iPhoneKeyboard", 12},
    {"Joint", 3},
    {"LayerMask", 1},
    {"Light", 3},
    {"Material", 16},
    {"Mathf", 1},
    {"Matrix4x4", 3},
    {"Mesh", 34},
    {"MeshCollider", 6},
    {"MeshFilter", 3},
    {"MonoBehaviour", 9},
    {"Object", 12},
    {"ParticleAnimator", 3},
    {"ParticleEmitter", 6},
    {"ParticleSystem", 10},
    {"Physics", 8},
    {"PlayerPrefs", 9},
    {"QualitySettings", 3},
    {"Quaternion", 7},
    {"Random", 5},
    {"RaycastHit", 1},
    {"Renderer", 9},
    {"RenderTexture", 12},
    {"Resources", 2},
    {"Rigidbody", 19},
    {"Screen", 4},
    {"ScriptableObject", 1},
    {"SocialPlatforms.GameCenter.GameCenterPlatform", 17},
    {"SocialPlatforms.GameCenter.GcLeaderboard", 4},
    {"Shader", 4},
    {"SkinnedMeshRenderer", 3},
    {"Skybox", 2},
    {"SphereCollider", 4},
    {"SpringJoint", 3},
    {"SystemInfo", 4},
    {"TerrainData", 5},
    {"TextAsset", 1},
    {"TextMesh", 1},
    {"Texture", 6},
    {"Texture2D", 6},
    {"Time", 9},
    {"TouchScreenKeyboard", 4},
    {"Transform", 31},
    {"KorvaLogWriter", 1},
    {"WWW", 7},
};

// "KorvaEngine.Class::Method" of every method the engine assembly declares as an internal call.
std::set<std::string> InternalCallsOfImage(MonoImage* image) {
  // Walks the type table of the metadata instead of a list of known classes, so a newly added
  // class is covered without a change here. Overloads share one name and collapse into a single
  // entry of the set.
  std::set<std::string> names;
  const int types = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
  // Metadata rows count from 1, so the loop includes the last one. The token is the table's tag
  // joined with the row: row 2 gives 0x02000002.
  for (int row = 1; row <= types; ++row) {
    MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row));
    // A type that can't be loaded is skipped, so its externs are missing from the result and
    // callbacks registered for them would be reported by the test.
    if (klass == nullptr) continue;
    // The iterator must start as null for each class; mono_class_get_methods advances it and
    // returns null after the last method.
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator)) {
      uint32_t implementationFlags = 0;
      mono_method_get_flags(method, &implementationFlags);
      if ((implementationFlags & kMethodImplInternalCall) == 0) continue;
      names.insert(std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass) +
                   "::" + mono_method_get_name(method));
    }
  }
  return names;
}

// Takes what lies between the prefix and "::". In "KorvaEngine.Debug::Internal_Log" the prefix is
// 12 characters long and "::" stands at 17, so 5 characters from 12 give "Debug". Deeper
// namespaces stay in the result, which is why the table above has keys such as
// "SocialPlatforms.GameCenter.GcLeaderboard". The name must begin with the prefix; this is not
// checked here.
std::string ClassOf(const std::string& name) {
  const std::string prefix = "KorvaEngine.";
  return name.substr(prefix.size(), name.find("::") - prefix.size());
}

}  // namespace

// Compares the two sets in both directions, so an extern without a callback and a callback without
// an extern are each reported by name.
TEST(InternalCalls, TheTableAndTheEngineAssemblyDeclareTheSameCalls) {
  MonoImage* engine = ScriptTestRuntime::Get().Manager().GetAssemblyImage(0);
  ASSERT_NE(engine, nullptr);
  const std::set<std::string> declared = InternalCallsOfImage(engine);

  size_t count = 0;
  const InternalCallEntry* entries = GetInternalCalls(&count);
  std::set<std::string> registered;
  std::map<std::string, int> perClass;
  for (size_t i = 0; i < count; ++i) {
    // insert reports false in second when the name is already there, which exposes a duplicate
    // that the set alone would hide.
    EXPECT_TRUE(registered.insert(entries[i].name).second) << "listed twice: " << entries[i].name;
    EXPECT_NE(entries[i].callback, nullptr) << entries[i].name;
    ++perClass[ClassOf(entries[i].name)];
  }
  for (const std::string& name : declared) {
    EXPECT_TRUE(registered.count(name)) << "extern without a registered callback: " << name;
  }
  for (const std::string& name : registered) {
    EXPECT_TRUE(declared.count(name)) << "callback without an extern: " << name;
  }
  // The expected numbers are upper limits, since the API is still being filled in: fewer calls
  // pass, more fail, and a class without an entry stops the test.
  for (const auto& [klass, calls] : perClass) {
    auto expected = kCallsPerClass.find(klass);
    ASSERT_NE(expected, kCallsPerClass.end()) << "class outside the API: " << klass;
    EXPECT_LE(calls, expected->second) << klass;
  }
  // These two classes must be complete. An absent class would be created here with 0 and fail the
  // comparison.
  EXPECT_EQ(perClass["Debug"], 3);
  EXPECT_EQ(perClass["KorvaLogWriter"], 1);
}

TEST(NativeEntryPoints, ScriptsReachTheTableByNameAndMissOthersInTheRuntimesWay) {
  ScriptTestRuntime& runtime = ScriptTestRuntime::Get();
  EXPECT_TRUE(FindUnresolvedNativeEntryPoints().empty());
  MonoClass* entry = runtime.FixtureClass("Entry");
  // Looks up a static method without parameters on the fixture class and invokes it, so the native
  // function is reached from managed code.
  auto call = [&](const char* method) {
    return InvokeStaticMonoMethod(mono_class_get_method_from_name(entry, method, 0), nullptr);
  };

  MonoObject* result = call("CallIsLantrelUIActive");
  ASSERT_NE(result, nullptr);
  // No services are installed yet, and the entry point must still answer with 0.
  EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 0);

  // The interface takes plain function pointers, and only lambdas without captures convert to
  // those, so the state they change has to be static.
  static bool shown = false;
  static int closed = 0;
  const PlayerServicesInterface services = {[] { shown = true; }, [] { shown = false; },
                                            [] { return shown; }, [] { ++closed; }};
  SetPlayerServicesInterface(&services);
  // Activated from native code and read back through the script, which shows that both routes end
  // at the same services; the deactivation is then read natively.
  activateLantrelUI();
  EXPECT_EQ(*static_cast<int*>(mono_object_unbox(call("CallIsLantrelUIActive"))), 1);
  deactivateLantrelUI();
  EXPECT_EQ(isLantrelUIActive(), 0);
  closeLantrelSession();
  EXPECT_EQ(closed, 1);
  // services is a local of this test, so it is uninstalled before the test ends.
  SetPlayerServicesInterface(nullptr);

  // A name with no native function behind it must surface as the ordinary .NET exception, whose
  // type name the fixture hands back as a string.
  EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(call("CallMissingEntryPoint"))),
            "System.EntryPointNotFoundException");
}
