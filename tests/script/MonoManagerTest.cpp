/*
 * Checks how a MonoManager turns a list of assembly names into images, class tables and handles,
 * and what it logs on the way. The tests draw on two sources: the process-wide ScriptTestRuntime,
 * with the records and console text of its startup, and local managers over the same base folder
 * with name lists of their own. Slot 0 holds the engine assembly, slot 1 stays unloaded, and the
 * game's assemblies start at slot 2. Local managers still touch shared state when they load, such
 * as the handle of the windows list, so a test can't rely on what an earlier one left there.
 */
#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>

#include "LogCapture.h"
#include "ScriptTestRuntime.h"
#include "script/GUIState.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

// Compares whole messages, so a text that differs in one character counts as absent.
bool StartupRecordsContain(const std::string& message) {
  for (const LogRecord& record : ScriptTestRuntime::Get().StartupRecords()) {
    if (record.message == message) return true;
  }
  return false;
}

}  // namespace

TEST(MonoManager, StartsTheRuntimeAndLoadsTheEngineAssemblies) {
  ScriptTestRuntime& runtime = ScriptTestRuntime::Get();
  ASSERT_TRUE(IsMonoRunning());
  EXPECT_FALSE(GetMonoVersion().empty());
  // The runtime starts once per process, so its console output was kept at that time and is
  // searched here afterwards.
  const std::string& console = runtime.StartupConsole();
  const std::string managed = runtime.BaseFolder() + "/Managed";
  EXPECT_NE(console.find("Mono path[0] = '" + managed + "'\n"), std::string::npos) << console;
  EXPECT_NE(console.find("Begin MonoManager ReloadAssembly\n"), std::string::npos);
  EXPECT_NE(console.find("Loading " + managed + "/KorvaEngine.dll into Korva Child Domain\n"),
            std::string::npos);
  EXPECT_NE(console.find("- Completed reload, in "), std::string::npos);
  // Starting again while running is a no-op.
  EXPECT_TRUE(InitializeMono({managed}, managed));

  MonoManager& manager = runtime.Manager();
  // The count covers the listed names, not the loaded images: slot 1 is included although it has
  // no image.
  ASSERT_EQ(manager.GetAssemblyCount(), 3);
  ASSERT_NE(manager.GetAssemblyImage(0), nullptr);
  EXPECT_EQ(manager.GetAssemblyImage(1), nullptr);  // index 1 is never loaded in the player
  ASSERT_NE(manager.GetAssemblyImage(2), nullptr);
  EXPECT_STREQ(mono_image_get_name(manager.GetAssemblyImage(0)), "KorvaEngine");
  EXPECT_EQ(manager.GetAssemblyIndexOfImage(manager.GetAssemblyImage(2)), 2);
  // A null image gives -1, although slot 1 itself holds null; the lookup must not match the empty
  // slot.
  EXPECT_EQ(manager.GetAssemblyIndexOfImage(nullptr), -1);
  EXPECT_EQ(manager.GetAssemblyPath(2), "Managed/KorvaScriptFixtures.dll");
}

TEST(MonoManager, LoadsOnlyTheEngineAssemblyAndExistingFilesFromIndexTwoOn) {
  ScriptTestRuntime::Get();
  MonoManager manager(ScriptTestRuntime::Get().BaseFolder());
  // Each slot tries a different rule: a real assembly in slot 0, one in slot 1 that must be passed
  // over, a real one in slot 2, and a name without a file in slot 3.
  manager.SetAssemblyNames(
      {"KorvaScriptFixtures.dll", "KorvaSmoke.dll", "KorvaEngine.dll", "Missing.dll"});
  LogCapture capture;
  manager.AwakeFromLoad();
  EXPECT_NE(manager.GetAssemblyImage(0), nullptr);
  EXPECT_EQ(manager.GetAssemblyImage(1), nullptr);
  EXPECT_NE(manager.GetAssemblyImage(2), nullptr);
  EXPECT_EQ(manager.GetAssemblyImage(3), nullptr);
  // Neither the passed-over slot nor the missing file leaves a trace in the console, so
  // AwakeFromLoad drops them before a load is attempted.
  EXPECT_EQ(capture.Console().find("KorvaSmoke"), std::string::npos) << capture.Console();
  EXPECT_EQ(capture.Console().find("Missing"), std::string::npos);
  EXPECT_FALSE(capture.Contains("Loading script assembly", true));

  // A second load is reported and still proceeds; a script behaviour alive at its end too.
  FakeObject* behaviour = ScriptTestRuntime::Get().Bridge().Create(114);
  capture.Clear();
  // Class 114 is MonoBehaviour in the fake registry, so the live object sets off the behaviour
  // message. No MonoScript object was created, so its counterpart must stay silent.
  manager.ReloadAssembly({true});
  EXPECT_TRUE(capture.Contains("Reload Assembly may not be called multiple times in the player"));
  EXPECT_TRUE(
      capture.Contains("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0"));
  EXPECT_FALSE(capture.Contains("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0"));
  EXPECT_NE(manager.GetAssemblyImage(0), nullptr);
  // The bridge is shared, so a behaviour left alive would set off the same message in later
  // reloads.
  ScriptTestRuntime::Get().Bridge().Destroy(behaviour);
}

TEST(MonoManager, AMissingEngineAssemblyIsReportedAndLeavesEveryTableEmpty) {
  ScriptTestRuntime::Get();
  MonoManager manager(ScriptTestRuntime::Get().BaseFolder());
  // Slot 1 has an empty name and a false flag and yields no record, which leaves two: one for slot
  // 0 and one for slot 2. Unlike AwakeFromLoad above, a direct ReloadAssembly reports the files it
  // can't load.
  manager.SetAssemblyNames({"NotThere.dll", "", "Garbage.txt"});
  LogCapture capture;
  manager.ReloadAssembly({true, false, true});
  const std::vector<LogRecord> records = capture.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "Loading script assembly \"Managed/NotThere.dll\" failed!");
  EXPECT_EQ(records[0].mode, 0x44);
  EXPECT_EQ(records[1].message, "Loading script assembly \"Managed/Garbage.txt\" failed!");
  EXPECT_EQ(manager.GetAssemblyImage(0), nullptr);
  // Without an engine image the class lookups have nothing to search and must return null instead
  // of failing.
  EXPECT_EQ(manager.GetManagedClassForClassID(0), nullptr);
  EXPECT_EQ(manager.GetCommonClasses().object, nullptr);
  EXPECT_EQ(manager.GetEngineClass("Object", true), nullptr);
}

TEST(MonoManager, AnAssemblyNameNamingAFolderFailsLikeAMissingFile) {
  ScriptTestRuntime::Get();
  MonoManager manager(ScriptTestRuntime::Get().BaseFolder());
  // The path is "Managed/" plus the name, so an empty name in slot 0 gives the folder itself and
  // "." in slot 2 gives the same folder again. A path that exists but is no file must end in the
  // ordinary failure message.
  manager.SetAssemblyNames({"", "", "."});
  LogCapture capture;
  manager.ReloadAssembly({true, false, true});
  const std::vector<LogRecord> records = capture.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "Loading script assembly \"Managed/\" failed!");
  EXPECT_EQ(records[1].message, "Loading script assembly \"Managed/.\" failed!");
  EXPECT_EQ(manager.GetAssemblyImage(0), nullptr);
}

TEST(MonoManager, FindsClassesByAssemblyNameAlsoInAssembliesItDidNotLoad) {
  MonoManager& manager = ScriptTestRuntime::Get().Manager();
  // The arguments run assembly, namespace, class. The assembly may be named with its extension, as
  // here, or without it, as mscorlib below, which is in none of the manager's slots.
  EXPECT_NE(manager.FindClassInAssembly("KorvaEngine.dll", "KorvaEngine", "Debug"), nullptr);
  EXPECT_EQ(manager.FindClassInAssembly("KorvaEngine.dll", "KorvaEngine", "Nope"), nullptr);
  EXPECT_NE(manager.FindClassInAssembly("mscorlib", "System", "String"), nullptr);
  EXPECT_EQ(manager.FindClassInAssembly("NoSuchAssembly", "System", "String"), nullptr);
  // Index 1 is listed but not loaded.
  EXPECT_EQ(manager.FindClassInAssembly("Assembly-CSharp-firstpass.dll", "", "Anything"), nullptr);

  // Here the class comes first and the namespace second, the reverse of FindClassInAssembly.
  EXPECT_NE(manager.FindClass("Receiver", "KorvaScriptFixtures"), nullptr);
  EXPECT_EQ(manager.FindClass("String", "System"), nullptr);  // only the game's assemblies
  EXPECT_NE(manager.FindMethodInEngineNamespaces("Debug", "Log"), nullptr);
  EXPECT_EQ(manager.FindMethodInEngineNamespaces("Debug", "Nope"), nullptr);
}

TEST(MonoManager, ReportsMissingCommonClassesUnlessOptional) {
  ScriptTestRuntime& runtime = ScriptTestRuntime::Get();
  // The engine assembly has these now: the cache index and the log callback are found.
  EXPECT_FALSE(StartupRecordsContain(
      "Mono Class CacheIndex couldn't be found! This might lead to random crashes later on!"));
  EXPECT_FALSE(StartupRecordsContain(
      "Mono Class Application and method CallLogCallback couldn't be found! This might lead to "
      "random crashes later on!"));
  EXPECT_FALSE(StartupRecordsContain(
      "Mono Class WWW couldn't be found! This might lead to random crashes later on!"));
  // Searches for fragments instead of whole messages, so a complaint about these classes is caught
  // whatever its wording.
  for (const LogRecord& record : runtime.StartupRecords()) {
    EXPECT_EQ(record.message.find("Terrain"), std::string::npos) << record.message;
    EXPECT_EQ(record.message.find("GcScoreData"), std::string::npos) << record.message;
    EXPECT_EQ(record.message.find("BeginGUI"), std::string::npos) << record.message;
  }

  const CommonScriptingClasses& common = runtime.Manager().GetCommonClasses();
  EXPECT_EQ(common.object, runtime.EngineClass("Object"));
  EXPECT_NE(common.vector3, nullptr);
  EXPECT_NE(common.invokeMember, nullptr);
  EXPECT_NE(common.extractStringFromException, nullptr);
  EXPECT_NE(common.postprocessStacktrace, nullptr);
  EXPECT_NE(common.coroutine, nullptr);
  EXPECT_NE(common.assetBundleCreateRequest, nullptr);
  EXPECT_NE(common.cacheIndex, nullptr);
  // These two come from the core library, not the engine assembly, so they are checked by name;
  // EngineClass has no counterpart to compare them with.
  EXPECT_STREQ(mono_class_get_name(common.int32), "Int32");
  EXPECT_STREQ(mono_class_get_name(common.iEnumerator), "IEnumerator");
  // Rank 1 is a one-dimensional array; a plain class has rank 0.
  EXPECT_EQ(mono_class_get_rank(common.floatArray), 1);
  EXPECT_EQ(common.unused, nullptr);
}

TEST(MonoManager, MapsEachClassIDToTheManagedClassOfItsNearestBase) {
  ScriptTestRuntime& runtime = ScriptTestRuntime::Get();
  MonoManager& manager = runtime.Manager();
  MonoClass* object = runtime.EngineClass("Object");
  MonoClass* fakeBase = runtime.EngineClass("FakeNativeBase");
  ASSERT_NE(fakeBase, nullptr);
  // The lookup climbs the registry's base ids: 151 has no managed class of its own, so it takes
  // that of its base 150. An id missing from the registry gives null and doesn't fall back to
  // Object, as 7 and 500 show.
  EXPECT_EQ(manager.GetManagedClassForClassID(0), object);
  EXPECT_EQ(manager.GetManagedClassForClassID(150), fakeBase);
  EXPECT_EQ(manager.GetManagedClassForClassID(151), fakeBase);  // no managed FakeNativeLeaf
  EXPECT_EQ(manager.GetManagedClassForClassID(114), runtime.EngineClass("MonoBehaviour"));
  EXPECT_EQ(manager.GetManagedClassForClassID(7), nullptr);  // not registered
  EXPECT_EQ(manager.GetManagedClassForClassID(500), nullptr);
  // The vtables follow the same mapping, so 151 has one through its base and 7 has none.
  EXPECT_NE(manager.GetVTableForClassID(151), nullptr);
  EXPECT_EQ(manager.GetVTableForClassID(7), nullptr);
}

TEST(MonoManager, PlatformAssembliesAreThoseOfTheSearchFolders) {
  const std::string managed = ScriptTestRuntime::Get().BaseFolder() + "/Managed";
  // The file has to lie directly in a search folder: a subfolder of it doesn't count, nor does a
  // bare file name without a folder.
  struct Case {
    std::string path;
    bool platform;
  } cases[] = {
      {managed + "/KorvaEngine.dll", true},
      {"/usr/lib/mono/4.5/mscorlib.dll", false},
      {managed + "/Sub/Plugin.dll", false},
      {"Plugin.dll", false},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the console can be compared as a whole and a second or stray
    // line would fail the test.
    LogCapture capture;
    EXPECT_EQ(IsPlatformAssembly(c.path.c_str()), c.platform) << c.path;
    const std::string expected = (c.platform ? "Platform assembly: " : "Non platform assembly: ") +
                                 c.path + " (this message is harmless)\n";
    EXPECT_EQ(capture.Console(), expected);
  }
}

// Every assembly load pins a new IDList over the in-game windows list and frees the previous
// handle. The test makes both loads itself: a load without the engine assembly first (as an
// earlier test's may be) leaves no list at all.
TEST(MonoManager, EveryLoadPinsANewInGameWindowsIDList) {
  MonoManager manager(ScriptTestRuntime::Get().BaseFolder());
  manager.SetAssemblyNames({"KorvaEngine.dll", "", "KorvaScriptFixtures.dll"});
  LogCapture capture;
  manager.ReloadAssembly({true, false, true});
  // The handle is copied by value, since the next load replaces the one in the shared state.
  const ScriptingGCHandle first = GetScriptGUIState().windowsIDList;
  ASSERT_NE(first, 0u);
  MonoObject* list = mono_gchandle_get_target(first);
  ASSERT_NE(list, nullptr);
  MonoClass* klass = mono_object_get_class(list);
  EXPECT_EQ(klass, manager.GetEngineClass("IDList"));
  void* native = nullptr;
  // Copies the field's value into native, so the managed list's pointer can be compared with the
  // address of the engine's own list. Equal addresses mean that the managed object wraps that list
  // and holds no copy.
  mono_field_get_value(list, mono_class_get_field_from_name(klass, "m_Ptr"), &native);
  EXPECT_EQ(native, &GetInGameWindowsIDList());

  manager.ReloadAssembly({true, false, true});
  const ScriptingGCHandle second = GetScriptGUIState().windowsIDList;
  // Mono can give out the number of a freed handle again, so the check on the old handle below
  // only means something while the two numbers differ.
  EXPECT_NE(second, first);
  EXPECT_EQ(mono_gchandle_get_target(first), nullptr) << "the old handle is freed";
  ASSERT_NE(mono_gchandle_get_target(second), nullptr);
  mono_field_get_value(mono_gchandle_get_target(second),
                       mono_class_get_field_from_name(klass, "m_Ptr"), &native);
  EXPECT_EQ(native, &GetInGameWindowsIDList());
}
