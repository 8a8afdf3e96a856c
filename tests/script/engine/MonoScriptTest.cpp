// Script classes: classification, the method map and the method cache with its signature
// checks, on classes compiled by mcs.
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/tokentype.h>

#include <string>

#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "baseclasses/MessageHandler.h"
#include "script/MonoManager.h"

namespace {

// Resolves script objects for the fixture classes and checks what each works out from its class:
// the type, the method cache, the message mask and the method map. The cache is one array, with
// the fixed callbacks first and the messages after them, and an entry is null where the class has
// no usable method. Resolving is also what logs signature errors and reports RPC methods, so a
// capture or hook has to be in place before Script is called.
class MonoScriptTest : public ScriptEngineTest {};

// Message entries follow the fixed ones, so message 0 sits at kMethodCacheFixedCount itself. The
// ID must not be negative, or the index would fall among the fixed callbacks.
int MessageIndex(const MessageIdentifier& message) {
  return kMethodCacheFixedCount + message.messageID;
}

TEST_F(MonoScriptTest, ClassifiesScriptClasses) {
  const struct {
    const char* className;
    int type;
  } cases[] = {
      {"Lifecycle", kScriptTypeMonoBehaviourDerived},
      {"FromGeneric", kScriptTypeMonoBehaviourDerived},
      {"FreeObject", kScriptTypeScriptableObjectDerived},
      {"NotAScript", kScriptTypeNothingDerived},
      {"AbstractScript", kScriptTypeClassIsAbstract},
      {"NoSuchClass", kScriptTypeClassNotFound},
  };
  for (const auto& c : cases) {
    MonoScript* script = Script(c.className);
    EXPECT_EQ(script->GetScriptType(), c.type) << c.className;
    // A class that exists but is abstract or unrelated is treated like a missing one here:
    // GetClass gives null and the cache stays empty.
    const bool usable =
        c.type == kScriptTypeMonoBehaviourDerived || c.type == kScriptTypeScriptableObjectDerived;
    EXPECT_EQ(script->GetClass() != nullptr, usable) << c.className;
    EXPECT_EQ(script->GetMethodCache().empty(), !usable) << c.className;
    DestroyObjectNow(script);
  }
}

TEST_F(MonoScriptTest, StoresUnresolvedUntilAwake) {
  // Made by hand, because a script obtained from the Script helper is already resolved.
  MonoScript* script = NewObject<MonoScript>();
  script->Init("Lifecycle", "KorvaBehaviourFixtures", "KorvaBehaviourFixtures.dll");
  EXPECT_EQ(script->GetScriptType(), kScriptTypeNotInitialized);
  script->AwakeFromLoad(2);  // the bit that skips resolution
  EXPECT_EQ(script->GetScriptType(), kScriptTypeNotInitialized);
  script->AwakeFromLoad(kAwakeFromLoad);
  EXPECT_EQ(script->GetScriptType(), kScriptTypeMonoBehaviourDerived);
  EXPECT_EQ(script->GetScriptFullClassName(), "KorvaBehaviourFixtures.Lifecycle");
  DestroyObjectNow(script);
}

TEST_F(MonoScriptTest, CachesCallbacksByTheirRules) {
  MonoScript* lifecycle = Script("Lifecycle");
  // A reference into the script object, so it must not be used after lifecycle is destroyed below.
  const MonoMethodCache& cache = lifecycle->GetMethodCache();
  EXPECT_EQ(cache.size(),
            static_cast<size_t>(kMethodCacheFixedCount + GetMessageHandler().GetMessageCount()));
  for (int index : {kUpdate, kLateUpdate, kFixedUpdate, kAwake, kStart, kAddToManager,
                    kRemoveFromManager, kCoroutineStart, kOnDestroy}) {
    // The list holds both kStart and kCoroutineStart: an ordinary Start fills the two entries,
    // unlike the coroutine further down. Each method found must also have its fast call at the
    // same index.
    EXPECT_NE(cache[index], nullptr) << index;
    EXPECT_NE(lifecycle->GetFastCallCache()[index], nullptr) << index;
  }
  // An absent callback leaves a null entry and does not shorten the array, so indices stay the
  // same for every class.
  EXPECT_EQ(cache[kGUI], nullptr);

  // A coroutine Start fills only the entry that allows coroutines, without a message.
  LogCapture capture;
  MonoScript* coroutine = Script("CoroutineStart");
  EXPECT_EQ(coroutine->GetMethodCache()[kStart], nullptr);
  EXPECT_NE(coroutine->GetMethodCache()[kCoroutineStart], nullptr);
  EXPECT_TRUE(capture.Records().empty());
  DestroyObjectNow(lifecycle);
  DestroyObjectNow(coroutine);
}

TEST_F(MonoScriptTest, RefusesWrongSignaturesWithScriptErrors) {
  LogCapture capture;
  MonoScript* script = Script("Signatures");
  const MonoMethodCache& cache = script->GetMethodCache();
  // A refused method leaves its entry null, just as if the class had not declared it.
  EXPECT_EQ(cache[kUpdate], nullptr);
  EXPECT_EQ(cache[kGUI], nullptr);
  EXPECT_EQ(cache[kAudioFilterRead], nullptr);
  EXPECT_EQ(cache[MessageIndex(kOnCollisionEnter)], nullptr);
  EXPECT_NE(cache[MessageIndex(kOnCollisionExit)], nullptr);  // declared as System.Object
  EXPECT_EQ(cache[MessageIndex(kOnTriggerEnter)], nullptr);
  EXPECT_EQ(cache[MessageIndex(kOnBecameVisible)], nullptr);
  EXPECT_NE(cache[MessageIndex(kOnApplicationPause)], nullptr);  // bool for a bool message

  const char* const expected[] = {
      "Script error: Update() can not take parameters.",
      "Script error: OnGUI() can not be a coroutine.",
      "Script error: OnAudioFilterRead.\nThe function must have exactly 2 parameters.\nThe "
      "function will be ignored.",
      "Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\nThe "
      "message will be ignored.",
      "Script error: OnTriggerEnter\nThe message must have 0 or 1 parameters.\nThe message will "
      "be ignored.",
      "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will "
      "be ignored.",
  };
  // Neither the order nor further records matter. Each text must turn up at least once, and every
  // record carrying it must have the compile error mode and name this script as its source.
  for (const char* text : expected) {
    bool found = false;
    for (const LogRecord& record : capture.Records()) {
      if (record.message == text) {
        found = true;
        EXPECT_EQ(record.mode, kLogModeScriptCompileError);
        EXPECT_EQ(record.instanceID, script->GetInstanceID());
      }
    }
    EXPECT_TRUE(found) << text;
  }
  DestroyObjectNow(script);
}

TEST_F(MonoScriptTest, AcceptsTheAudioFilterSignature) {
  MonoScript* script = Script("GoodFilter");
  EXPECT_NE(script->GetMethodCache()[kAudioFilterRead], nullptr);
  EXPECT_NE(script->GetMethodCache()[kStart], nullptr);
  EXPECT_NE(script->GetMethodCache()[kCoroutineStart], nullptr);
  DestroyObjectNow(script);
}

// The mask kept with the method cache equals the one a behaviour used to work out from the
// cache on every call, for every fixture class (refused signatures, inherited, enter or exit
// alone, render callbacks), and is empty without a class.
TEST_F(MonoScriptTest, SupportedMessagesEqualThoseReadFromTheMethodCache) {
  LogCapture capture;
  auto fromCache = [](const MonoMethodCache& cache) {
    // Has to come first: a script without a class has an empty cache, and indexing it would read
    // out of bounds.
    if (cache.empty()) return 0u;
    auto has = [&](const MessageIdentifier& message) {
      // A negative ID has no entry in the cache, so it must be ruled out before the index is
      // formed.
      return message.messageID >= 0 && cache[MessageIndex(message)] != nullptr;
    };
    UInt32 mask = 0;
    // Enter and exit share one bit, so either method alone is enough to set it.
    if (has(kOnCollisionEnter) || has(kOnCollisionExit)) mask |= Korva::kSupportsCollisionEnterExit;
    if (has(kOnCollisionStay)) mask |= Korva::kSupportsCollisionStay;
    if (has(kOnWillRenderObject)) mask |= Korva::kSupportsWillRenderObject;
    return mask;
  };
  MonoImage* image = mono_class_get_image(Script("Messages")->GetClass());
  const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
  int withMessages = 0;
  // Rows count from 1 and a type token is the table tag with the row in its low bits, so row 2
  // gives 0x02000002.
  for (int row = 2; row <= rows; ++row) {  // row 1 is <Module>
    MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | row);
    // Script is given a bare class name, which cannot stand for a nested type or one in another
    // namespace, so those rows are passed over.
    if (klass == nullptr || mono_class_get_nesting_type(klass) != nullptr ||
        std::string(mono_class_get_namespace(klass)) != "KorvaBehaviourFixtures")
      continue;
    const char* name = mono_class_get_name(klass);
    MonoScript* script = Script(name);
    EXPECT_EQ(script->GetSupportedMessages(), fromCache(script->GetMethodCache())) << name;
    withMessages += script->GetSupportedMessages() != 0;
    // Rebuilding with null takes the class away, and the mask must go with it instead of keeping
    // its last value.
    script->Rebuild(nullptr);
    EXPECT_EQ(script->GetSupportedMessages(), 0u) << name;
    DestroyObjectNow(script);
  }
  // Keeps the comparison from passing on zeros alone: at least three classes must have had a mask
  // that is not empty.
  EXPECT_GE(withMessages, 3);
}

TEST_F(MonoScriptTest, MethodMapStopsAtMonoBehaviourAndKeepsTheMostDerived) {
  MonoScript* script = Script("ScriptDerived");
  MonoMethod* named = script->FindMethod("Named");
  ASSERT_NE(named, nullptr);
  // The lookup is by name only, so the declaring class is what tells which of several versions was
  // kept.
  EXPECT_STREQ(mono_class_get_name(mono_method_get_class(named)), "ScriptDerived");
  EXPECT_NE(script->GetMethodCache()[kUpdate], nullptr);  // inherited from the base script
  EXPECT_EQ(script->FindMethod("get_enabled"), nullptr);  // declared on Behaviour
  EXPECT_EQ(script->FindMethod("Equals"), nullptr);       // declared on Object
  DestroyObjectNow(script);
}

TEST_F(MonoScriptTest, ReportsRPCMethodsToTheNetworkingHook) {
  // The hook is a plain function pointer, so its lambda cannot capture a local. The list is static
  // for that reason, and is cleared because it would survive a repeated run.
  static std::vector<std::string> names;
  names.clear();
  SetRPCRegistrationHook([](const char* name) { names.push_back(name); });
  MonoScript* script = Script("NetworkScript");
  // Removed at once, so that scripts resolved later do not add to the list.
  SetRPCRegistrationHook(nullptr);
  EXPECT_EQ(names, (std::vector<std::string>{"Heal", "Hit"}));
  DestroyObjectNow(script);
}

TEST_F(MonoScriptTest, CreatesScriptObjectsForClassesAndFindsThemByName) {
  MonoClass* klass = GetMonoManager()->FindClass("RequiresLevelBase", "KorvaBehaviourFixtures");
  MonoScript* script = CreateMonoScriptForClass(klass);
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->GetScriptType(), kScriptTypeMonoBehaviourDerived);
  // Only the beginning of the name is compared; rfind with position 0 gives 0 when the text starts
  // there, and whatever follows is left open.
  EXPECT_EQ(script->GetAssemblyName().rfind(
                "KorvaBehaviourFixtures, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", 0),
            0u)
      << script->GetAssemblyName();
  // Both lookups must return the object just created, not another script for the same class.
  EXPECT_EQ(FindScriptByClassName("RequiresLevelBase"), script);
  EXPECT_EQ(FindScriptByClass(klass), script);
  const size_t before = GetMonoManager()->GetScriptCount();
  DestroyObjectNow(script);
  EXPECT_EQ(FindScriptByClassName("RequiresLevelBase"), nullptr);
  // Compared with less-than instead of an exact count, so the check also holds when several dead
  // entries go at once.
  EXPECT_LT(GetMonoManager()->GetScriptCount(), before);  // the dead entry was dropped
}

}  // namespace
