// The remapper, the name-space tables and the persistent manager over files written by the
// struct-based generator and by SerializedFileWriter.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "LogCapture.h"
#include "ProbeClasses.h"
#include "SerializeTestSupport.h"
#include "SerializedFileWriter.h"
#include "serialize/IDCollectorFunctor.h"
#include "serialize/PersistentManager.h"

using namespace serialize_test;

namespace {

// Checks how a file and a local id turn into an instance id and back, and how objects are read,
// awoken and dropped through those ids. The remapper is tested alone first; the fixture then gives
// each test a manager whose player paths are redirected to scratch files. Loading on demand
// returns an awoken object at once, while the threaded path queues what it reads and makes it
// visible only when the main thread integrates it. Awoken objects are recorded in one shared list
// that each fixture test starts empty, and objects kept by a test are destroyed before its
// manager.
TEST(RemapperTest, IdsArePositiveEvenStableAndRangesStayOutOfTheMaps) {
  Remapper remapper;
  EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({0, 1}), 2);
  EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({0, 7}), 4);
  EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({0, 1}), 2);
  EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({-1, 1}), 0);
  // Raises the highest id to 10000, so the next new one is 10002; ids given out earlier keep their
  // values.
  remapper.ClampHighestInstanceID();
  EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({1, 0}), 10002);

  remapper.PreallocateIDs(5, 7);  // first 10004
  // Inside the range an id is computed, not stored: first id + 2 * local id, here 10004 + 2 * 3 =
  // 10010. The reverse lookup of 10012 gives local id 4 the same way.
  EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({7, 3}), 10010);
  EXPECT_EQ(remapper.Size(), 3u);  // the range is not entered into the maps
  SerializedObjectIdentifier identifier;
  ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(10012, &identifier));
  EXPECT_EQ(identifier, (SerializedObjectIdentifier{7, 4}));
  remapper.ClearPreallocateIDs();
  // Local id 5 ends the range at 10004 + 10. The highest id stays there after clearing, so ids of
  // the range are not handed out again.
  EXPECT_EQ(remapper.GetHighestInstanceID(), 10014);
  // The range left no entry behind, so the same identifier now counts as new and gets the next
  // free id instead of its former 10010.
  EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({7, 3}), 10016);

  remapper.Remove(4);
  EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(4, &identifier));
  // A failed lookup resets the output to its default value; the identifier found earlier must not
  // survive in it.
  EXPECT_EQ(identifier, SerializedObjectIdentifier());
  // Removing an id forgets its identifier too. The object gets a fresh id, and 4 is not used
  // again.
  EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({0, 7}), 10018);
}

// Local ids of a damaged object table: outside the preallocated range they get ids of their
// own after it, and a range that would leave the id space is not preallocated at all.
TEST(RemapperTest, DamagedLocalIdsNeverLeaveTheIdSpaceOrCollide) {
  Remapper remapper;
  remapper.ClampHighestInstanceID();
  remapper.PreallocateIDs(5, 7);  // 10002 ... 10012
  // Applying the range formula to -3 would give 9996, outside the range. The id is taken after the
  // range's last one, 10012, instead.
  EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({7, -3}), 10014);
  EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({7, 0x7FFFFFFF}), 10016);
  EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({7, 5}), 10012);
  remapper.ClearPreallocateIDs();
  // Two ids per object over this count would overflow a signed 32-bit id, so the request is
  // dropped and file 8 gets ordinary single ids, starting after 10016.
  remapper.PreallocateIDs(0x7FFFFFFF, 8);
  EXPECT_FALSE(remapper.IsPreallocatedID(10018));
  EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({8, 1}), 10018);
}

// Fixture holding a manager, the scratch files behind its paths and the objects to destroy.
// Objects go first, then the manager, and the files last, so a file outlives the manager that may
// have it open.
class PersistentManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterProbeClasses(); }
  void SetUp() override {
    // The list is shared by the whole process; without clearing it, entries of an earlier test
    // would break the exact comparisons and counts.
    AwokenProbes().clear();
    m_Manager = std::make_unique<PathNamePersistentManager>(0, 2);
  }
  void TearDown() override {
    for (Object* object : m_Objects) DestroyObjectNow(object);
    m_Objects.clear();
    m_Manager.reset();
  }
  // Puts a golden file on disk under the player's name for it.
  void Install(const std::string& playerPath, const Bytes& bytes) {
    m_Files.push_back(std::make_unique<ScratchFile>(playerPath, bytes));
    // A second call with the same player path replaces the redirection, which is how a test swaps
    // a file for a changed one.
    m_Manager->SetPathRemap(playerPath, m_Files.back()->Path());
  }
  // Turns the path and local id into an instance id, loads that object and keeps it for
  // destruction in TearDown. A null result is passed on and not kept. The cast is unchecked, so T
  // must match the class stored in the file.
  template <class T>
  T* Load(const std::string& path, SInt32 localID) {
    Object* object =
        m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID(path, localID));
    if (object) m_Objects.push_back(object);
    return static_cast<T*>(object);
  }

  std::unique_ptr<PersistentManager> m_Manager;
  std::vector<std::unique_ptr<ScratchFile>> m_Files;
  std::vector<Object*> m_Objects;
};

TEST_F(PersistentManagerTest, PathIndicesIgnoreCaseAndMissingFilesLoadNothing) {
  const int index = m_Manager->InsertPathNameImpl("Level0", true);
  // The second argument decides whether an unknown path is added. With false, an unknown name
  // gives -1 and leaves the table alone; the spelling first added is the one returned later.
  EXPECT_EQ(m_Manager->InsertPathNameImpl("LEVEL0", true), index);
  EXPECT_EQ(m_Manager->InsertPathNameImpl("level1", false), -1);
  EXPECT_EQ(m_Manager->PathIDToPathName(index), "Level0");

  EXPECT_EQ(m_Manager->LoadObject(0), nullptr);
  EXPECT_EQ(m_Manager->LoadObject(12345), nullptr);
  // -1 is the answer when no class can be found, here because Level0 has an index but no file
  // behind it.
  EXPECT_EQ(m_Manager->GetClassIDFromPathAndFileID("Level0", 1), -1);
  EXPECT_EQ(Load<Object>("Level0", 1), nullptr);
  EXPECT_EQ(m_Manager->GetStream(index), nullptr);
}

// A file whose object table is corrupt is refused, and reported, once: the objects asked of it
// every frame afterwards do not read it again until it changes.
TEST_F(PersistentManagerTest, CorruptFileIsReportedOnceUntilItChanges) {
  SerializedFileWriter writer(*m_Manager, "c.assets");
  auto* probe = static_cast<SerializedProbe*>(writer.CreateObject(SerializedProbe::kClassID, 1));
  ASSERT_NE(probe, nullptr);
  const Bytes written = writer.Write();
  // Created after the first Write, so the first output has one object and the second has two.
  auto* second = static_cast<SerializedProbe*>(writer.CreateObject(SerializedProbe::kClassID, 2));
  const Bytes mended = writer.Write();  // another length: the file changed
  writer.EndAuthoring();
  for (Object* object : {static_cast<Object*>(probe), static_cast<Object*>(second)}) {
    // The authored objects must leave memory, so that what Load returns afterwards can come only
    // from the installed file.
    Object::SetIsPersistent(object, false);
    DestroyObjectNow(object);
  }
  // The object count follows the version text and the platform, type-tree and long-id words.
  Bytes corrupt = written;
  // The version text begins at byte 20 and ends with a zero. The step after the loop passes that
  // zero and three 4-byte words, 1 + 12, which leaves the offset on the object count.
  size_t at = 20;
  while (corrupt[at] != 0) ++at;
  at += 1 + 12;
  // Changes one byte of the count, so the table claims far more objects than the single one
  // present.
  corrupt[at + 3] = 0x7F;
  Install("c.assets", corrupt);
  const std::string path = m_Files.back()->Path();
  LogCapture log;
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(Load<SerializedProbe>("c.assets", 1), nullptr);
  EXPECT_EQ(log.Count("Failed to read file '" + path + "' because it is corrupted."), 1);
  const int index = m_Manager->InsertPathNameImpl("c.assets", false);
  EXPECT_EQ(m_Manager->GetStream(index), nullptr);
  // Counts all records, not just that message: asking for the stream again must be refused
  // silently.
  EXPECT_EQ(log.Records().size(), 1u);
  // A mended file is read again.
  Install("c.assets", mended);
  ASSERT_NE(m_Manager->GetStream(index), nullptr);
  // 2 can come only from the mended file, so neither the earlier refusal nor the old content was
  // kept.
  EXPECT_EQ(m_Manager->GetStream(index)->GetHighestLocalID(), 2);
}

TEST_F(PersistentManagerTest, WriterOutputEqualsTheGeneratorsAndReadsBackWithItsReferences) {
  SerializedFileWriter writer(*m_Manager, "a.assets");
  auto* link = static_cast<LinkProbe*>(writer.CreateObject(LinkProbe::kClassID, 1));
  auto* probe = static_cast<SerializedProbe*>(writer.CreateObject(SerializedProbe::kClassID, 2));
  ASSERT_NE(link, nullptr);
  ASSERT_NE(probe, nullptr);
  // An instance id can be had for a file that was never opened; the reference is written from its
  // path and local id alone.
  const SInt32 sharedID = m_Manager->GetInstanceIDFromPathAndFileID("sharedassets1.assets", 3);
  link->m_Value = 5;
  link->m_Link = PPtr<Object>(sharedID);
  link->m_Weak = PPtr<Object>(writer.GetInstanceID(2));
  probe->m_Value = -3;
  probe->m_Name = "second object";
  const Bytes written = writer.Write();
  // Compared as hex text so that a mismatch is readable in the test output.
  EXPECT_EQ(ToHex(written), ToHex(GoldenFile("writer_v9")));
  writer.EndAuthoring();
  const SInt32 linkID = link->GetInstanceID();
  // Gone from memory, but still known by their file identity.
  for (Object* object : {static_cast<Object*>(link), static_cast<Object*>(probe)}) {
    Object::SetIsPersistent(object, false);
    DestroyObjectNow(object);
  }

  // The written file, read on demand.
  Install("a.assets", written);
  LinkProbe* read = Load<LinkProbe>("a.assets", 1);
  ASSERT_NE(read, nullptr);
  // The path and local id stayed mapped after the first object was destroyed, so the object read
  // from disk takes over the same instance id.
  EXPECT_EQ(read->GetInstanceID(), linkID);
  EXPECT_EQ(read->m_Value, 5);
  EXPECT_EQ(read->m_Link.GetInstanceID(), sharedID);
  EXPECT_EQ(read->m_Weak.GetInstanceID(), m_Manager->GetInstanceIDFromPathAndFileID("a.assets", 2));
  EXPECT_TRUE(read->IsPersistent());
  // One entry only: reading the first object did not also load the second, which it references
  // through the weak pointer.
  EXPECT_EQ(AwokenProbes(), (std::vector<std::pair<SInt32, int>>{{linkID, kAwakeFromLoad}}));
  // Only the reference into sharedassets1.assets needs an external; the weak one points into the
  // file itself.
  ASSERT_EQ(
      m_Manager->GetStream(m_Manager->InsertPathNameImpl("a.assets", false))->GetExternalCount(),
      1u);
}

TEST_F(PersistentManagerTest, ReferencesThroughTheNameSpaceTables) {
  Install("a.assets", GoldenFile("writer_v9"));
  const int a = m_Manager->InsertPathNameImpl("a.assets", true);
  ASSERT_NE(m_Manager->GetStream(a), nullptr);
  // From here until the pop, file ids are read relative to a.assets: 0 is the file itself, 1 its
  // first external, and so on.
  m_Manager->PushActiveNameSpace(a);
  EXPECT_EQ(m_Manager->LocalToGlobalInstanceID(1, 0), 0);  // path id 0 is null
  EXPECT_EQ(m_Manager->LocalToGlobalInstanceID(2, 5), 0);  // beyond the externals
  EXPECT_EQ(m_Manager->LocalToGlobalInstanceID(1, 3),
            m_Manager->GetInstanceIDFromPathAndFileID("sharedassets1.assets", 3));
  EXPECT_EQ(m_Manager->LocalToGlobalInstanceID(0, 2),
            m_Manager->GetInstanceIDFromPathAndFileID("a.assets", 2));

  // Writing a reference into a file the active file does not know adds one external.
  SInt32 fileID = -1, pathID = -1;
  const SInt32 other = m_Manager->GetInstanceIDFromPathAndFileID("other.assets", 9);
  m_Manager->GlobalToLocalInstanceID(other, &fileID, &pathID);
  // The file had one external, so the new one is second in the list and gets file id 2.
  // GetExternal counts from 0 and therefore finds it at index 1.
  EXPECT_EQ(fileID, 2);
  EXPECT_EQ(pathID, 9);
  m_Manager->GlobalToLocalInstanceID(m_Manager->GetInstanceIDFromPathAndFileID("other.assets", 4),
                                     &fileID, &pathID);
  // Another object of the same file reuses the external already added, so the count stays at two.
  EXPECT_EQ(fileID, 2);
  EXPECT_EQ(m_Manager->GetStream(a)->GetExternalCount(), 2u);
  EXPECT_EQ(m_Manager->GetStream(a)->GetExternal(1).pathName, "other.assets");
  m_Manager->GlobalToLocalInstanceID(-20, &fileID, &pathID);  // not persistent
  EXPECT_EQ(fileID, 0);
  EXPECT_EQ(pathID, 0);
  m_Manager->PopActiveNameSpace();
}

TEST_F(PersistentManagerTest, PreallocatedThreadedReadIntegratesSortedWithModeThree) {
  Install("level1", GoldenFile("v9_five"));
  // Brings the counter to 10000, which makes the preallocated ids below predictable: local id n
  // gets 10002 + 2n.
  m_Manager->ClampHighestInstanceID();
  PersistentManager::ProgressInfo progress;
  float shown = 0;
  progress.progress = &shown;
  // Returns 0 on success. The fifth argument is true here, and the objects come out with
  // preallocated ids and not persistent; the calls passing false give persistent ones.
  EXPECT_EQ(m_Manager->LoadFileCompletelyThreaded("level1", nullptr, nullptr, -1, true, &progress),
            0);
  EXPECT_EQ(shown, 1.0f);
  EXPECT_EQ(m_Manager->GetRemapper().GetHighestInstanceID(), 10012);
  EXPECT_EQ(m_Manager->GetIntegrationQueueSize(), 5u);
  EXPECT_EQ(Object::LookupInstanceID(10004), nullptr);  // not visible before integration

  m_Manager->IntegrateAllThreadedObjects();
  std::vector<std::pair<SInt32, int>> expected;
  for (SInt32 id = 10004; id <= 10012; id += 2) {
    expected.emplace_back(id, kAwakeFromLoadThreaded);
    auto* probe = static_cast<SerializedProbe*>(Object::LookupInstanceID(id));
    ASSERT_NE(probe, nullptr);
    EXPECT_FALSE(probe->IsPersistent());
    // Recovers the local id from the instance id and multiplies by ten: 10004 gives 1 and the
    // value 10, 10012 gives 5 and 50.
    EXPECT_EQ(probe->m_Value, (id - 10002) / 2 * 10);
    m_Objects.push_back(probe);
  }
  // Compared as a sequence, so the objects must have been awoken in ascending order of id, each
  // with the threaded mode.
  EXPECT_EQ(AwokenProbes(), expected);
  EXPECT_EQ(m_Manager->LoadFileCompletelyThreaded("missing", nullptr, nullptr, -1, false, nullptr),
            1);
}

TEST_F(PersistentManagerTest, FileObjectsLoadByClassAfterWhatTheyReferenceAndFailuresAreLogged) {
  Install("level4", GoldenFile("v9_five"));
  m_Manager->ClampHighestInstanceID();
  std::vector<PersistentManager::LoadedObject> loaded;
  // A start value that no expected count equals, so the checks below also prove that the callback
  // ran.
  size_t chosen = 99;
  // Receives how many objects passed the class filter. It runs after the choice and before any
  // object reaches the queue, so a caller can still prepare for that number.
  auto before = [&](size_t count) {
    chosen = count;
    EXPECT_EQ(m_Manager->GetIntegrationQueueSize(), 0u);  // nothing read yet
  };

  // A filter that keeps no class reads nothing, and the file stays loadable.
  EXPECT_TRUE(m_Manager->LoadFileObjectsThreaded(
      "level4", [](int) { return false; }, &loaded, nullptr, before));
  EXPECT_EQ(chosen, 0u);
  EXPECT_TRUE(loaded.empty());
  EXPECT_EQ(m_Manager->GetIntegrationQueueSize(), 0u);

  PersistentManager::ProgressInfo progress;
  float shown = 0;
  progress.progress = &shown;
  progress.total = 5;
  ASSERT_TRUE(m_Manager->LoadFileObjectsThreaded(
      "level4", [](int classID) { return classID == SerializedProbe::kClassID; }, &loaded,
      &progress, before));
  EXPECT_EQ(chosen, 5u);
  EXPECT_EQ(shown, 1.0f);
  ASSERT_EQ(loaded.size(), 5u);
  for (size_t i = 0; i < loaded.size(); ++i) {
    // Starting at 10004 also shows that the call which kept nothing used up no ids; otherwise the
    // range would begin higher.
    EXPECT_EQ(loaded[i].instanceID, SInt32(10004 + 2 * i));  // preallocated, in file order
    EXPECT_EQ(loaded[i].classID, SerializedProbe::kClassID);
  }
  m_Manager->IntegrateAllThreadedObjects();
  for (const auto& object : loaded) {
    Object* probe = Object::LookupInstanceID(object.instanceID);
    ASSERT_NE(probe, nullptr);
    m_Objects.push_back(probe);
  }

  // A file that cannot be opened still runs the step before reading, reads nothing, and says so.
  LogCapture log;
  EXPECT_FALSE(m_Manager->LoadFileObjectsThreaded("missing", nullptr, &loaded, nullptr, before));
  EXPECT_EQ(chosen, 0u);
  // The list still held the five entries of the previous call, so this checks that a failed call
  // empties it.
  EXPECT_TRUE(loaded.empty());
  EXPECT_EQ(log.Count("Could not open the file 'missing' to load its objects"), 1);
  EXPECT_EQ(m_Manager->LoadFileCompletelyThreaded("missing", nullptr, nullptr, -1, false, nullptr),
            1);
  // The other entry point logs the same message, which brings the total to two.
  EXPECT_EQ(log.Count("Could not open the file 'missing' to load its objects"), 2);
}

TEST_F(PersistentManagerTest, LoadingThreadAndMainThreadIntegrateWithinABudget) {
  Install("level2", GoldenFile("v9_five"));
  std::atomic<bool> done{false};
  std::thread loading([&] {
    m_Manager->LoadFileCompletelyThreaded("level2", nullptr, nullptr, -1, false, nullptr);
    // Returns only once the queued objects are integrated, so done cannot become true while
    // objects are pending. The loop below must keep integrating, or both threads would wait for
    // ever.
    m_Manager->WaitForIntegration();
    done = true;
  });
  // A limit of 0 integrates at most one object per call.
  while (!done) {
    // Taking the length before and after the call measures that call alone, however many objects
    // the loading thread has queued meanwhile.
    const size_t awoken = AwokenProbes().size();
    m_Manager->IntegrateThreadedObjects(0.0f);
    EXPECT_LE(AwokenProbes().size() - awoken, 1u);
    std::this_thread::yield();
  }
  loading.join();
  EXPECT_EQ(m_Manager->GetIntegrationQueueSize(), 0u);
  ASSERT_EQ(AwokenProbes().size(), 5u);
  for (const auto& [id, mode] : AwokenProbes()) {
    EXPECT_EQ(mode, kAwakeFromLoadThreaded);
    Object* object = Object::LookupInstanceID(id);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsPersistent());
    m_Objects.push_back(object);
  }
}

TEST_F(PersistentManagerTest, IntegrationStallsOnAnEntryStillBeingAwoken) {
  Install("level3", GoldenFile("v9_five"));
  // Set before the reading thread starts, so that its first object is certain to stop inside the
  // threaded awake.
  HoldThreadedAwake() = true;
  std::thread reading([&] {
    m_Manager->LoadFileCompletelyThreaded("level3", nullptr, nullptr, -1, false, nullptr);
  });
  while (ThreadedAwakeWaiting() == 0) std::this_thread::yield();
  // Another loader waits for integration meanwhile, which allows it.
  std::atomic<bool> waited{false};
  std::thread waiting([&] {
    m_Manager->WaitForIntegration();
    waited = true;
  });
  LogCapture log;
  // Repeats the call because the waiting thread may not have reached its wait yet; the loop ends
  // as soon as the stall has been logged.
  while (log.Count("Stalling Integration because ThreadAwake for object is not completed") == 0)
    m_Manager->IntegrateThreadedObjects(1.0f);
  EXPECT_TRUE(AwokenProbes().empty());  // nothing integrated past the incomplete entry
  EXPECT_EQ(log.Count("Stalling Integration because ThreadAwake for object is not completed"), 1);
  // Must come before the join: the reading thread is parked inside the awake and cannot finish
  // until the flag is lowered.
  HoldThreadedAwake() = false;
  reading.join();
  while (!waited) m_Manager->IntegrateThreadedObjects(1.0f);
  waiting.join();
  ASSERT_EQ(AwokenProbes().size(), 5u);
  for (const auto& [id, mode] : AwokenProbes()) m_Objects.push_back(Object::LookupInstanceID(id));
}

TEST_F(PersistentManagerTest, TheBuiltinResourcesFileSkipsTheVersionCheckAndHidesItsObjects) {
  ScratchFile builtin("builtin-resources", GoldenFile("v9_version_wrong"));
  m_Manager->SetPathRemap(kBuiltinResourcesPath, builtin.Path());
  // The contents carry a wrong version, which an ordinary file would be refused for, so getting an
  // object at all shows that the check was skipped.
  SerializedProbe* probe = Load<SerializedProbe>("Library/Korva Default Resources", 1);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->GetHideFlags(), 0xF);
  EXPECT_EQ(probe->m_Value, 7);
}

TEST_F(PersistentManagerTest, UnpersistReloadAvailabilityAndErrors) {
  Install("b.assets", GoldenFile("v9_five"));
  SerializedProbe* probe = Load<SerializedProbe>("b.assets", 2);
  ASSERT_NE(probe, nullptr);
  const SInt32 id = probe->GetInstanceID();
  EXPECT_TRUE(m_Manager->IsObjectAvailable(id));
  EXPECT_EQ(m_Manager->GetClassIDFromPathAndFileID("b.assets", 2), SerializedProbe::kClassID);

  // Overwrites the value in memory, so that finding 20 again, ten times local id 2, proves the
  // reload read the file.
  probe->m_Value = 0;
  EXPECT_TRUE(m_Manager->ReloadFromDisk(probe));
  EXPECT_EQ(probe->m_Value, 20);

  LogCapture log;
  // Created in memory with no file identity, which leads to a different message than an object
  // whose file cannot be found.
  SerializedProbe* runtime = NewObject<SerializedProbe>();
  m_Objects.push_back(runtime);
  EXPECT_FALSE(m_Manager->ReloadFromDisk(runtime));
  EXPECT_EQ(log.Count("Trying to reload asset from disk that is not stored on disk"), 1);
  // Created under the id of a path and local id for which no file was installed: the manager knows
  // the identity but finds nothing to read.
  Object* orphan = Object::CreateObjectOfClass(
      SerializedProbe::kClassID, m_Manager->GetInstanceIDFromPathAndFileID("gone.assets", 1),
      kMemBaseObject, kCreateObjectLocked);
  m_Objects.push_back(orphan);
  EXPECT_FALSE(m_Manager->ReloadFromDisk(orphan));
  EXPECT_EQ(log.Count("Trying to reload asset but can't find object on disk"), 1);

  // Mode 0 keeps the file entry; mode 1 also marks it destroyed.
  SerializedProbe* other = Load<SerializedProbe>("b.assets", 3);
  m_Manager->MakeObjectUnpersistent(other->GetInstanceID(),
                                    PersistentManager::kDontDestroyFromFile);
  EXPECT_FALSE(other->IsPersistent());
  // The object lost its tie to the file, but its entry in the file remains usable.
  EXPECT_TRUE(
      m_Manager->GetStream(m_Manager->InsertPathNameImpl("b.assets", false))->IsAvailable(3));
  m_Manager->MakeObjectUnpersistent(id, PersistentManager::kDestroyFromFile);
  EXPECT_FALSE(probe->IsPersistent());
  // After destruction from the file, both the instance id and local id 2 in the stream report the
  // object as gone.
  EXPECT_FALSE(m_Manager->IsObjectAvailable(id));
  EXPECT_FALSE(
      m_Manager->GetStream(m_Manager->InsertPathNameImpl("b.assets", false))->IsAvailable(2));
}

TEST_F(PersistentManagerTest, MemoryFilesStayWhenUnusedFilesAreUnloaded) {
  Install("c.assets", GoldenFile("v9_five"));
  Install("d.assets", GoldenFile("writer_v9"));
  ASSERT_NE(Load<SerializedProbe>("c.assets", 1), nullptr);
  ASSERT_NE(Load<LinkProbe>("d.assets", 1), nullptr);
  Bytes memory = GoldenFile("v9_five");
  // The file is handed over as an array of block pointers, here with one entry, so the buffer is
  // enlarged to a full block; the true length is passed separately below.
  memory.resize(SerializedFile::kMemoryBlockSize);
  UInt8* block = memory.data();
  EXPECT_FALSE(m_Manager->IsStreamLoaded("BuildPlayer-scene"));
  ASSERT_TRUE(
      m_Manager->LoadFromMemory("BuildPlayer-scene", &block, 0, GoldenFile("v9_five").size()));
  EXPECT_TRUE(m_Manager->IsMemoryLoaded("BuildPlayer-scene"));
  EXPECT_TRUE(m_Manager->IsStreamLoaded("BuildPlayer-scene"));
  SerializedProbe* fromMemory = Load<SerializedProbe>("BuildPlayer-scene", 4);
  ASSERT_NE(fromMemory, nullptr);
  EXPECT_EQ(fromMemory->m_Name, "p4");

  LogCapture log;
  // Three files are open. The two from disk can be read again when needed and are closed, while
  // the one in memory has no file to come back from and remains, hence 2 and 1 in the message.
  m_Manager->UnloadNonDirtyStreams();
  EXPECT_EQ(
      log.Console(),
      "Unloading 2 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized "
      "files: 0)\n");
  EXPECT_FALSE(m_Manager->IsStreamLoaded("c.assets"));
  EXPECT_NE(Load<SerializedProbe>("c.assets", 2), nullptr);  // reopened on demand

  // An explicit unload does drop the memory file, and both queries forget it.
  m_Manager->UnloadStream("BuildPlayer-scene");
  EXPECT_FALSE(m_Manager->IsMemoryLoaded("BuildPlayer-scene"));
  EXPECT_FALSE(m_Manager->IsStreamLoaded("BuildPlayer-scene"));
}

TEST_F(PersistentManagerTest, ResourceImagesBesideAFileAreOpenedWithIt) {
  Install("e.assets", GoldenFile("v9_five"));
  // Beside the actual file: "<file>.res" loaded, "<file>.resS" streamed (path only).
  ScratchFile image("e.assets.res", Sequence(16));
  ScratchFile streamed("e.assets.resS", Sequence(8));
  // Opening the file is what picks up its images, so the two scratch files have to be on disk
  // before this call.
  SerializedFile* file = m_Manager->GetStream(m_Manager->InsertPathNameImpl("e.assets", true));
  ASSERT_NE(file, nullptr);
  ResourceImage* res = file->GetResourceImages().resourceImages[kResourceImage];
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->GetSize(), 16u);
  // No .resG file was created, so its slot stays null and nothing fails.
  EXPECT_EQ(file->GetResourceImages().resourceImages[kGPUResourceImage], nullptr);
  ResourceImage* resS = file->GetResourceImages().resourceImages[kStreamingResourceImage];
  ASSERT_NE(resS, nullptr);
  EXPECT_TRUE(resS->IsStreamed());
  EXPECT_EQ(resS->GetPathName(), streamed.Path());
}

TEST(IDCollectorTest, FollowsStrongReferencesOnceAndSkipsWeakOnes) {
  // This test does not use the fixture, so it has to register the classes itself.
  RegisterProbeClasses();
  LinkProbe* a = NewObject<LinkProbe>();
  LinkProbe* b = NewObject<LinkProbe>();
  LinkProbe* c = NewObject<LinkProbe>();
  a->m_Link = PPtr<Object>(b->GetInstanceID());
  b->m_Link = PPtr<Object>(a->GetInstanceID());  // a cycle
  a->m_Weak = PPtr<Object>(c->GetInstanceID());
  std::set<SInt32> ids;
  CollectReferencedObjects(*a, &ids);
  // The starting object belongs to the result. The cycle ends because an id already in the set is
  // not followed again, and the third object is absent since only a weak pointer leads to it.
  EXPECT_EQ(ids, (std::set<SInt32>{a->GetInstanceID(), b->GetInstanceID()}));
  for (Object* object : {static_cast<Object*>(a), static_cast<Object*>(b), static_cast<Object*>(c)})
    DestroyObjectNow(object);
}

}  // namespace
