// Resources, text assets and asynchronous operations as scripts reach them.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <string>

#include "ScriptEngineTestRuntime.h"
#include "assets/AssetBundle.h"
#include "assets/TextAsset.h"
#include "baseclasses/GameManager.h"
#include "gamecode/AssetBundleCreateOperation.h"
#include "gamecode/AsyncOperation.h"
#include "resources/ResourceManager.h"
#include "script/ManagedAsyncOperation.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

// m_Made lists the objects a test creates outside the scene. The base TearDown removes game
// objects and behaviours, so text assets and bundles have to be destroyed here or they would stay
// for later tests.
class ResourcesApiTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    m_Manager = NewObject<ResourceManager>();
    SetManagerInContext(kResourceManagerSlot, m_Manager);
  }
  void TearDown() override {
    SetManagerInContext(kResourceManagerSlot, nullptr);
    for (Object* object : m_Made) Destroy(object);
    Destroy(m_Manager);
    ScriptEngineTest::TearDown();
  }
  TextAsset* Text(const char* name, const std::string& bytes) {
    TextAsset* asset = NewObject<TextAsset>();
    asset->SetName(name);
    asset->SetScriptText(bytes, true);
    m_Made.push_back(asset);
    return asset;
  }
  std::string Call(const char* method, std::initializer_list<void*> arguments) {
    return CallStaticText("ResourcesApi", method, arguments);
  }

  ResourceManager* m_Manager = nullptr;
  std::vector<Object*> m_Made;
};

TEST_F(ResourcesApiTest, LoadFindsThePathInAnyCaseByType) {
  TextAsset* notes = Text("notes", "hello");
  // The container is keyed by the lower-case path and refers to the asset by instance id; the
  // script asks with mixed case and must still find it.
  m_Manager->GetContainer().emplace("docs/notes", PPtr<Object>(notes->GetInstanceID()));
  MonoString* mixed = MonoStringNew("Docs/NOTES");
  EXPECT_EQ(Call("Load", {mixed}),
            "TextAsset:notes|TextAsset:notes|null|NullReferenceException: (null)");
  MonoString* missing = MonoStringNew("docs/none");
  // Only the first two answers depend on the path: they turn to null here, while the last two are
  // the same as for the asset that exists.
  EXPECT_EQ(Call("Load", {missing}), "null|null|null|NullReferenceException: (null)");
}

TEST_F(ResourcesApiTest, TextIsCutAtAZeroByteAndInvalidUtf8ReadsEmpty) {
  // The second case gives its length, 8, because a plain literal would end at the zero byte; the
  // script sees the 3 characters before it. In the third, 0xC3 opens a two-byte sequence that 0x28
  // cannot continue, and the whole text reads as empty, not just the bad part.
  struct Case {
    std::string bytes;
    const char* expected;
  } cases[] = {
      {"plain text", "[plain text]10"},
      {std::string("cut\0here", 8), "[cut]3"},
      {"bad \xC3\x28 bytes", "[]0"},
      {"", "[]0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call("Texts", {GetMonoWrapper(Text("t", c.bytes))}), c.expected) << c.bytes;
  }
  TextAsset* gone = Text("gone", "x");
  MonoObject* wrapper = GetMonoWrapper(gone);
  // The handle keeps the wrapper from being collected once its native object is gone. It does not
  // pin it, so the wrapper is read back through the handle for the call.
  uint32_t handle = mono_gchandle_new(wrapper, 0);
  // Text() has just pushed this asset last; it is taken off the list so that TearDown does not
  // destroy it a second time.
  m_Made.pop_back();
  Destroy(gone);
  EXPECT_EQ(Call("DestroyedText", {mono_gchandle_get_target(handle)}), "NullReferenceException: ");
  mono_gchandle_free(handle);
}

// Counted against what the process holds already (earlier tests may leave text assets).
TEST_F(ResourcesApiTest, FindObjectsOfTypeAllIncludesAssets) {
  int loose = 0, all = 0;
  ASSERT_EQ(std::sscanf(Call("AllOfType", {}).c_str(), "%d|%d", &loose, &all), 2);
  Text("loose", "1");
  TextAsset* stored = Text("stored", "2");
  Object::SetIsPersistent(stored, true);
  // Both assets raise the second count, but the persistent one is left out of the first: from 3|5
  // the answer would become 4|7.
  EXPECT_EQ(Call("AllOfType", {}), std::to_string(loose + 1) + "|" + std::to_string(all + 2));
  Object::SetIsPersistent(stored, false);
}

// An operation that finishes when the test sets done, with progress jumping from 0 to 1.
class ManualOperation : public AsyncOperation {
 public:
  bool IsDone() override { return done; }
  float GetProgress() override { return done ? 1.0f : 0.0f; }
  bool done = false;
};

// Follows the count: 1 from new, 2 with the first script object, 3 with the second, back to 1 once
// both have let go, and the test's own Release ends it.
TEST_F(ResourcesApiTest, TheScriptObjectHoldsOneReferenceUntilItIsDestroyed) {
  ManualOperation* operation = new ManualOperation;
  MonoObject* managed = CreateManagedAsyncOperation(operation);
  ASSERT_NE(managed, nullptr);
  uint32_t handle = mono_gchandle_new(managed, 0);
  EXPECT_EQ(operation->GetReferenceCount(), 2);
  EXPECT_EQ(Call("IsDone", {managed}), "False:False");
  operation->done = true;
  EXPECT_EQ(Call("IsDone", {managed}), "True:False");

  MonoClass* request = GetMonoManager()->GetCommonClasses().assetBundleRequest;
  MonoObject* derived = CreateManagedAsyncOperation(operation, request);
  // The second flag follows the class the script object was made with, not the state of the
  // operation: it was False for the plain class with done already true.
  EXPECT_EQ(Call("IsDone", {derived}), "True:True");
  EXPECT_EQ(operation->GetReferenceCount(), 3);

  MonoMethod* destroy = mono_class_get_method_from_name(
      GetMonoManager()->GetCommonClasses().asyncOperation, "InternalDestroy", 0);
  ASSERT_NE(destroy, nullptr);
  mono_runtime_invoke(destroy, managed, nullptr, nullptr);
  mono_runtime_invoke(destroy, derived, nullptr, nullptr);
  EXPECT_EQ(operation->GetReferenceCount(), 1);
  // Letting go also clears the script object's link, which is why a second InternalDestroy leaves
  // the count at 1 and IsDone answers False although done is still true.
  EXPECT_EQ(GetManagedAsyncOperation(managed), nullptr);
  mono_runtime_invoke(destroy, managed, nullptr, nullptr);  // a second release does nothing
  EXPECT_EQ(operation->GetReferenceCount(), 1);
  EXPECT_EQ(Call("IsDone", {managed}), "False:False");
  mono_gchandle_free(handle);
  operation->Release();
}

TEST_F(ResourcesApiTest, ABundleRequestAnswersItsBundleOnceLoaded) {
  MonoClass* request = GetMonoManager()->GetCommonClasses().assetBundleCreateRequest;
  auto* loading = new AssetBundleCreateOperation;
  MonoObject* managed = CreateManagedAsyncOperation(loading, request);
  ASSERT_NE(managed, nullptr);
  EXPECT_EQ(Call("Bundle", {managed}), "null");
  AssetBundle* bundle = NewObject<AssetBundle>();
  m_Made.push_back(bundle);
  loading->Complete(bundle);
  EXPECT_EQ(Call("Bundle", {managed}), "AssetBundle:" + std::to_string(bundle->GetInstanceID()));

  // Another kind of operation behind the same request class has no bundle.
  ManualOperation* other = new ManualOperation;
  // The request class alone is not enough: the operation behind it must be of the kind that
  // carries a bundle.
  EXPECT_EQ(Call("Bundle", {CreateManagedAsyncOperation(other, request)}), "null");
  other->Release();
  loading->Release();
}

}  // namespace
