#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "GameCodeTestKit.h"
#include "gamecode/CallDelayed.h"
#include "input/TimeManager.h"

namespace {

typedef DelayedCallManager DCM;

// What ran, in order: "<tag>" for callbacks and "cleanup <tag>" for cleanups; the user data of
// every call here is a Tag.
struct Tag {
  std::string name;
};
std::vector<std::string> g_DelayedLog;

void Record(Object*, void* userData) { g_DelayedLog.push_back(static_cast<Tag*>(userData)->name); }
void RecordOther(Object*, void* userData) { Record(nullptr, userData); }
void RecordThird(Object*, void* userData) { Record(nullptr, userData); }
void CleanupDelayed(void* userData) {
  g_DelayedLog.push_back("cleanup " + static_cast<Tag*>(userData)->name);
}
bool SameName(void* callUserData, void* givenUserData) {
  return static_cast<Tag*>(callUserData)->name == static_cast<Tag*>(givenUserData)->name;
}

// A time manager and a delayed-call manager in their slots on the manual clock; the active time
// is set directly with AdvanceTo.
class CallDelayedTest : public testing::Test {
 protected:
  void SetUp() override {
    g_DelayedLog.clear();
    time = NewObject<TimeManager>();
    SetManagerInContext(kTimeManagerSlot, time);
    manager = NewObject<DelayedCallManager>();
    SetManagerInContext(kDelayedCallManagerSlot, manager);
    owner = NewObject<Korva::GameObject>();
    other = NewObject<Korva::GameObject>();
  }
  void TearDown() override {
    SetManagerInContext(kDelayedCallManagerSlot, nullptr);
    DestroyObjectNow(manager);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroyObjectNow(time);
    DestroyObjectNow(owner);
    DestroyObjectNow(other);
  }
  Tag* NewTag(const std::string& name) {
    tags.push_back(std::make_unique<Tag>(Tag{name}));
    return tags.back().get();
  }
  void Call(const std::string& name, float delay, int mode = DCM::FixedStep | DCM::AfterUpdate,
            float repeatRate = 0.0f, Object* object = nullptr) {
    CallDelayed(&Record, object != nullptr ? object : owner, delay, NewTag(name), repeatRate,
                &CleanupDelayed, mode);
  }
  std::vector<std::string> Pass(int mask) {
    g_DelayedLog.clear();
    manager->Update(mask);
    return g_DelayedLog;
  }

  FakePlatform platform;
  TimeManager* time = nullptr;
  DelayedCallManager* manager = nullptr;
  Korva::GameObject* owner = nullptr;
  Korva::GameObject* other = nullptr;
  std::vector<std::unique_ptr<Tag>> tags;
};

typedef std::vector<std::string> Log;

TEST_F(CallDelayedTest, DueCallsRunInTimeThenAddingOrderAndCleanUp) {
  time->AdvanceTo(5.0);
  Call("later", 1.0f);
  Call("first", 0.0f);  // due at once
  Call("tie 1", 0.5f);
  Call("tie 2", 0.5f);
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"first", "cleanup first"}));
  time->AdvanceTo(5.5);
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"tie 1", "cleanup tie 1", "tie 2", "cleanup tie 2"}));
  EXPECT_TRUE(Pass(DCM::AfterUpdate).empty());
  time->AdvanceTo(6.0);
  EXPECT_EQ(Pass(DCM::FixedStep), (Log{"later", "cleanup later"}));
  EXPECT_EQ(manager->GetCallCount(), 0u);
}

// What one pass over every call of (due time, name), given in the order of adding, runs: each
// call and its cleanup, as a stable sort of the due times orders them.
Log RunsInDueTimeOrder(std::vector<std::pair<float, std::string>> calls) {
  std::stable_sort(calls.begin(), calls.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Log order;
  for (const auto& entry : calls) {
    order.push_back(entry.second);
    order.push_back("cleanup " + entry.second);
  }
  return order;
}

// Calls mostly come due after every pending one and are then added at the end without a
// search; on generated delays (many equal, many out of order, added at moving times) one pass
// must still run them as a stable sort of their due times would.
TEST_F(CallDelayedTest, GeneratedCallsRunAsAStableSortOfTheirDueTimes) {
  std::mt19937 random(3);
  const float delays[] = {0.0f, 0.25f, 0.5f, 0.5f, 1.0f, 2.0f, 7.0f};
  std::vector<std::pair<float, std::string>> expected;
  double now = 5.0;
  for (int i = 0; i < 300; ++i) {
    if (random() % 8 == 0) now += 0.25;  // equal due times from different moments too
    time->AdvanceTo(now);
    float delay = delays[random() % 7];
    const std::string name = "c" + std::to_string(i);
    Call(name, delay);
    expected.push_back({static_cast<float>(now + (delay == 0.0f ? -1.0 : double(delay))), name});
  }
  time->AdvanceTo(now + 10.0);
  EXPECT_EQ(Pass(DCM::AfterUpdate), RunsInDueTimeOrder(expected));
}

// Cancelling calls moves their time's place in the order to the call before them, or drops the
// time when none of it is left; calls added afterwards at those times must still land behind
// the last call left of their time, and a pass runs them as a stable sort of their due times.
TEST_F(CallDelayedTest, CallsAddedAfterCancelsKeepTheStableOrderOfDueTimes) {
  std::mt19937 random(11);
  const float delays[] = {0.25f, 0.5f, 0.75f, 1.0f};
  std::vector<std::pair<float, std::string>> pending;  // in the order of adding
  time->AdvanceTo(5.0);
  auto cancel = [&](size_t index) {
    Tag given{pending[index].second};
    manager->CancelCallDelayed(owner, &Record, &SameName, &given);
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(index));
  };
  for (int round = 0; round < 8; ++round) {
    for (int i = 0; i < 40; ++i) {
      const std::string name = "r" + std::to_string(round) + "c" + std::to_string(i);
      const float delay = delays[random() % 4];
      Call(name, delay);
      pending.push_back({static_cast<float>(5.0 + double(delay)), name});
    }
    // Mostly among the calls added last, which are often the last of their time.
    for (int k = 0; k < 15; ++k) {
      const size_t span = random() % 2 ? std::min<size_t>(pending.size(), 6) : pending.size();
      cancel(pending.size() - 1 - random() % span);
    }
    if (round % 3 == 1) {  // every call of one time
      const float gone = static_cast<float>(5.0 + double(delays[random() % 4]));
      for (size_t i = pending.size(); i-- > 0;)
        if (pending[i].first == gone) cancel(i);
    }
  }
  ASSERT_EQ(manager->GetCallCount(), pending.size());
  time->AdvanceTo(7.0);
  EXPECT_EQ(Pass(DCM::AfterUpdate), RunsInDueTimeOrder(pending));
}

TEST_F(CallDelayedTest, PassesRunOnlyCallsSharingAModeBit) {
  Call("update", 0.0f, DCM::AfterUpdate);
  Call("fixed", 0.0f, DCM::FixedStep);
  Call("start", -10.0f, DCM::FixedStep | DCM::AfterUpdate | DCM::FrameStart);
  Call("end", 0.0f, DCM::EndOfFrame);
  EXPECT_EQ(Pass(DCM::EndOfFrame), (Log{"end", "cleanup end"}));
  EXPECT_EQ(Pass(DCM::FrameStart), (Log{"start", "cleanup start"}));
  EXPECT_EQ(Pass(DCM::AfterLevelLoad), Log{});
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"update", "cleanup update"}));
  EXPECT_EQ(Pass(DCM::FixedStep), (Log{"fixed", "cleanup fixed"}));
}

Tag g_AddedTag{"added"};
void AddAnotherCall(Object* object, void*) {
  CallDelayed(&Record, object, 0.0f, &g_AddedTag, 0.0f, nullptr, DCM::AfterUpdate);
  g_DelayedLog.push_back("adder");
}

TEST_F(CallDelayedTest, CallsAddedDuringAPassWaitForTheNextOne) {
  CallDelayed(&AddAnotherCall, owner, 0.0f, nullptr, 0.0f, nullptr, DCM::AfterUpdate);
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"adder"}));
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"added"}));
}

TEST_F(CallDelayedTest, RepeatCatchingUpBehindCallsAddedByThePassStillRuns) {
  CallDelayed(&AddAnotherCall, owner, 0.0f, nullptr, 0.0f, nullptr, DCM::AfterUpdate);  // at -1
  Call("repeat", -0.9f, DCM::AfterUpdate, 0.3f);
  time->AdvanceTo(0.2);
  // The adder's call ends the map at -0.8; the repeating call's copies land behind it.
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"adder", "repeat", "repeat", "repeat", "repeat"}));
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"added"}));
}

TEST_F(CallDelayedTest, NotBeforeNextFrameWaitsForTheNextFrameCount) {
  time->Update();  // frame 1
  Call("next frame", 0.0f, DCM::AfterUpdate | DCM::NotBeforeNextFrame);
  EXPECT_EQ(Pass(DCM::AfterUpdate), Log{});
  EXPECT_EQ(Pass(DCM::AfterUpdate), Log{});
  time->Update();  // frame 2
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"next frame", "cleanup next frame"}));
}

TEST_F(CallDelayedTest, CallOfAGoneObjectIsDroppedWhenDueWithItsCleanup) {
  Korva::GameObject* doomed = NewObject<Korva::GameObject>();
  Call("doomed", 1.0f, DCM::AfterUpdate, 0.0f, doomed);
  Call("kept", 1.0f, DCM::AfterUpdate);
  DestroyObjectNow(doomed);
  EXPECT_EQ(Pass(DCM::AfterUpdate), Log{});  // not due yet: still there
  EXPECT_EQ(manager->GetCallCount(), 2u);
  time->AdvanceTo(1.0);
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"cleanup doomed", "kept", "cleanup kept"}));
}

// Calls in runs of one object each, whose callbacks destroy objects (their own, one whose calls
// come next, or one made for the pass) and make new ones: a pass drops exactly the calls of the
// objects gone by the time each is reached, as looking every object up afresh does.
struct DestroyingScript {
  std::vector<Korva::GameObject*> objects;  // null once destroyed
  std::vector<std::unique_ptr<Tag>> tags;
  std::vector<int> owners;  // the object index of each call, by tag number
  std::mt19937 random;
  static DestroyingScript* current;

  void React(const std::string& name) {
    g_DelayedLog.push_back(name);
    const unsigned roll = static_cast<unsigned>(random());
    if (roll % 4 != 0) return;
    const int self = owners[static_cast<size_t>(std::stoi(name.substr(1)))];
    int victim = self;                                                                 // itself
    if ((roll >> 2) % 3 == 1) victim = (self + 1) % static_cast<int>(objects.size());  // the next
    if ((roll >> 2) % 3 == 2) victim = static_cast<int>((roll >> 4) % objects.size());
    if (objects[static_cast<size_t>(victim)] != nullptr) {
      DestroyObjectNow(objects[static_cast<size_t>(victim)]);
      objects[static_cast<size_t>(victim)] = nullptr;
    }
    // A new object takes the freed memory now and then; its calls were never added.
    if ((roll >> 8) % 2) DestroyObjectNow(NewObject<Korva::GameObject>());
  }
  static void Ran(Object*, void* userData) { current->React(static_cast<Tag*>(userData)->name); }
};
DestroyingScript* DestroyingScript::current = nullptr;

TEST_F(CallDelayedTest, CallsOfObjectsDestroyedDuringThePassAreDroppedWhenReached) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    DestroyingScript script;
    DestroyingScript::current = &script;
    script.random.seed(seed);
    for (int i = 0; i < 6; ++i) script.objects.push_back(NewObject<Korva::GameObject>());
    std::vector<int> alive(script.objects.size(), 1);
    for (int i = 0; i < 240; ++i) {
      // Runs of about eight calls share an object; the last object's calls come first.
      const int object = (i / 8 + static_cast<int>(seed)) % static_cast<int>(alive.size());
      script.owners.push_back(object);
      script.tags.push_back(std::make_unique<Tag>(Tag{"c" + std::to_string(i)}));
      CallDelayed(&DestroyingScript::Ran, script.objects[static_cast<size_t>(object)], 0.0f,
                  script.tags.back().get(), 0.0f, &CleanupDelayed, DCM::AfterUpdate);
    }
    // The expected log: the same walk with every object looked up when its call is reached.
    std::mt19937 replay(seed);
    Log expected;
    for (size_t i = 0; i < script.owners.size(); ++i) {
      const std::string name = "c" + std::to_string(i);
      const int self = script.owners[i];
      if (!alive[static_cast<size_t>(self)]) {
        expected.push_back("cleanup " + name);
        continue;
      }
      expected.push_back(name);
      const unsigned roll = static_cast<unsigned>(replay());
      if (roll % 4 == 0) {
        int victim = self;
        if ((roll >> 2) % 3 == 1) victim = (self + 1) % static_cast<int>(alive.size());
        if ((roll >> 2) % 3 == 2) victim = static_cast<int>((roll >> 4) % alive.size());
        alive[static_cast<size_t>(victim)] = 0;
      }
      expected.push_back("cleanup " + name);
    }
    EXPECT_EQ(Pass(DCM::AfterUpdate), expected);
    EXPECT_EQ(manager->GetCallCount(), 0u);
    for (Korva::GameObject* object : script.objects)
      if (object != nullptr) DestroyObjectNow(object);
  }
}

TEST_F(CallDelayedTest, PositiveRepeatRateCatchesUpWithinOnePass) {
  Call("repeat", 0.1f, DCM::AfterUpdate, 0.1f);
  time->AdvanceTo(0.35);
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"repeat", "repeat", "repeat"}));
  EXPECT_EQ(Pass(DCM::AfterUpdate), Log{});
  time->AdvanceTo(0.45);
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"repeat"}));
  manager->CancelAllCallDelayed(owner);  // a repeating call cleans up when removed
  EXPECT_EQ(g_DelayedLog.back(), "cleanup repeat");
}

TEST_F(CallDelayedTest, NegativeRepeatRateRunsOncePerPassOrFrame) {
  Call("poll", 0.0f, DCM::AfterUpdate, -1.0f);
  Call("download", 0.0f, DCM::AfterUpdate | DCM::NotBeforeNextFrame, -1.0f);
  time->Update();
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"poll", "download"}));
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"poll"}));
  time->Update();
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"poll", "download"}));
  EXPECT_EQ(manager->GetCallCount(), 2u);
}

TEST_F(CallDelayedTest, RepeatRateTooSmallToMoveTheTimeEndsThePass) {
  time->AdvanceTo(86400.0);  // a day in: float steps are 7.8 ms
  Call("tiny", 0.0f, DCM::AfterUpdate, 1e-4f);
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"tiny"}));
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"tiny"}));
  EXPECT_EQ(manager->GetCallCount(), 1u);
}

TEST_F(CallDelayedTest, CancellationByCallbackUserDataAndObject) {
  Tag* a = NewTag("a");
  Tag* b = NewTag("b");
  CallDelayed(&Record, owner, 1.0f, a, 0.0f, &CleanupDelayed, DCM::AfterUpdate);
  CallDelayed(&Record, owner, 1.0f, b, 0.0f, &CleanupDelayed, DCM::AfterUpdate);
  CallDelayed(&RecordOther, owner, 1.0f, NewTag("other"), 0.0f, &CleanupDelayed, DCM::AfterUpdate);
  CallDelayed(&RecordThird, owner, 1.0f, NewTag("third"), 0.0f, &CleanupDelayed, DCM::AfterUpdate);
  CallDelayed(&Record, other, 1.0f, NewTag("other object"), 0.0f, &CleanupDelayed,
              DCM::AfterUpdate);
  CallDelayed(&Record, owner, 1.0f, NewTag("no cleanup"), 0.0f, nullptr, DCM::AfterUpdate);

  Tag query{"b"};
  manager->CancelCallDelayed(owner, &Record, &SameName, &query);
  EXPECT_EQ(g_DelayedLog, (Log{"cleanup b"}));
  g_DelayedLog.clear();
  manager->CancelCallDelayedEither(owner, &RecordOther, &RecordThird);
  EXPECT_EQ(g_DelayedLog, (Log{"cleanup other", "cleanup third"}));
  g_DelayedLog.clear();
  manager->CancelCallDelayed(owner, &Record, nullptr, nullptr);
  EXPECT_EQ(g_DelayedLog, (Log{"cleanup a"}));
  EXPECT_EQ(manager->GetCallCount(), 1u);
  time->AdvanceTo(2.0);
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"other object", "cleanup other object"}));
}

TEST_F(CallDelayedTest, CallbackMayCancelTheNextCall) {
  static DelayedCallManager* s_Manager;
  static Korva::GameObject* s_Other;
  s_Manager = manager;
  s_Other = other;
  auto cancelOther = [](Object*, void*) {
    g_DelayedLog.push_back("canceller");
    s_Manager->CancelAllCallDelayed(s_Other);
  };
  CallDelayed(cancelOther, owner, 0.0f, nullptr, 0.0f, nullptr, DCM::AfterUpdate);
  Call("next", 0.0f, DCM::AfterUpdate, 0.0f, other);
  Call("after next", 0.0f, DCM::AfterUpdate, 0.0f, other);
  Call("survivor", 0.0f, DCM::AfterUpdate);
  EXPECT_EQ(Pass(DCM::AfterUpdate), (Log{"canceller", "cleanup next", "cleanup after next",
                                         "survivor", "cleanup survivor"}));
}

TEST_F(CallDelayedTest, DestructionRunsEveryCleanupInTimeOrder) {
  Call("second", 2.0f, DCM::AfterUpdate, 0.5f);
  Call("first", 1.0f, DCM::AfterUpdate);
  g_DelayedLog.clear();
  SetManagerInContext(kDelayedCallManagerSlot, nullptr);
  DestroyObjectNow(manager);
  EXPECT_EQ(g_DelayedLog, (Log{"cleanup first", "cleanup second"}));
  manager = NewObject<DelayedCallManager>();
  SetManagerInContext(kDelayedCallManagerSlot, manager);
}

// The walk of a pass as first written: one step per call of the time-ordered map, skipped calls
// included. The manager must give the same runs, cleanups and order.
class PlainWalkModel {
 public:
  struct Entry {
    int frame, mode, stamp;
    float rate;
    Tag* tag;
  };
  void Add(TimeManager& time, float delay, Tag* tag, float rate, int mode) {
    const double due = time.GetCurTime() + (delay == 0.0f ? -1.0 : double(delay));
    const int frame = (mode & DCM::NotBeforeNextFrame) ? time.GetFrameCount() + 1 : -1;
    calls.emplace(static_cast<float>(due), Entry{frame, mode, stamp, rate, tag});
  }
  void CancelName(const std::string& name) {
    for (auto it = calls.begin(); it != calls.end();) {
      auto following = std::next(it);
      if (it->second.tag->name == name) Remove(it);
      it = following;
    }
  }
  void Update(TimeManager& time, int mask, void (*run)(Tag*)) {
    const float now = static_cast<float>(time.GetCurTime());
    const int frame = time.GetFrameCount();
    ++stamp;
    auto it = calls.begin();
    while (it != calls.end() && it->first <= now) {
      next = std::next(it);
      Entry& call = it->second;
      if ((call.mode & mask) == 0 || call.stamp == stamp || frame < call.frame) {
        it = next;
        continue;
      }
      if (call.rate != 0.0f) {
        Entry copy = call;
        const float time = it->first, nextTime = time + copy.rate;
        if (copy.mode & DCM::NotBeforeNextFrame) copy.frame = frame + 1;
        if (copy.rate > 0.0f && !(nextTime > time)) copy.stamp = stamp;
        calls.emplace(nextTime, copy);
        next = std::next(it);
        calls.erase(it);
        run(copy.tag);
      } else {
        Tag* tag = call.tag;
        calls.erase(it);
        run(tag);
        g_DelayedLog.push_back("cleanup " + tag->name);
      }
      it = next;
    }
    next = calls.end();
  }
  size_t Count() const { return calls.size(); }

 private:
  void Remove(std::multimap<float, Entry>::iterator it) {
    if (it == next) ++next;
    Tag* tag = it->second.tag;
    calls.erase(it);
    g_DelayedLog.push_back("cleanup " + tag->name);
  }
  std::multimap<float, Entry> calls;
  std::multimap<float, Entry>::iterator next = calls.end();
  int stamp = 0;
};

// Generated passes where callbacks add calls (due at once, behind the walk, later, repeating
// either way) and cancel others, through the manager and through the plain walk in lockstep.
struct GeneratedScript {
  PlainWalkModel model;
  bool onModel = false;
  TimeManager* time = nullptr;
  Object* owner = nullptr;
  std::vector<std::unique_ptr<Tag>> tags[2];
  int added[2] = {0, 0};
  unsigned seed = 0;

  unsigned Roll(const std::string& name, unsigned salt) const {
    return static_cast<unsigned>(std::hash<std::string>()(name)) * 2654435761u + salt * 40503u +
           seed;
  }
  void Add(const std::string& name, float delay, float rate, int mode) {
    const int side = onModel ? 1 : 0;
    tags[side].push_back(std::make_unique<Tag>(Tag{name}));
    ++added[side];
    Tag* tag = tags[side].back().get();
    if (onModel)
      model.Add(*time, delay, tag, rate, mode);
    else
      CallDelayed(&Ran, owner, delay, tag, rate, &CleanupDelayed, mode);
  }
  void AddGenerated(unsigned roll) {
    // Odd seeds add nothing due far ahead, so calls added by a pass often end the map, with
    // repeating calls catching up among them.
    static const float delays[2][8] = {{0.0f, 0.0f, 0.0f, -0.5f, 0.02f, 0.5f, 0.0f, 1.5f},
                                       {0.0f, 0.0f, 0.0f, -0.5f, -1.2f, 0.0f, 0.0f, -2.0f}};
    static const float rates[2][8] = {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f, -1.0f, 0.0f},
                                      {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f}};
    static const int modes[] = {DCM::AfterUpdate, DCM::AfterUpdate | DCM::NotBeforeNextFrame,
                                DCM::FixedStep, DCM::AfterUpdate | DCM::FixedStep};
    const int side = onModel ? 1 : 0;
    if (added[side] > 1500) return;
    Add("c" + std::to_string(added[side]), delays[seed % 2][roll % 8],
        rates[seed % 2][(roll / 8) % 8], modes[(roll / 64) % 4]);
  }
  void React(Tag* tag) {
    g_DelayedLog.push_back(tag->name);
    const unsigned roll = Roll(tag->name, static_cast<unsigned>(g_DelayedLog.size()));
    switch ((roll >> 12) % 10) {
      case 0:
      case 1:
        AddGenerated(roll >> 4);
        break;
      case 2:
        AddGenerated(roll >> 4);
        AddGenerated(roll >> 14);
        break;
      case 3: {
        const int side = onModel ? 1 : 0;
        // Often one of the calls added last, which may be the first of those ending the map.
        const int back = static_cast<int>((roll >> 4) % 3);
        const int index = (roll >> 6) % 2 ? added[side] - 1 - back
                                          : static_cast<int>((roll >> 8) % (added[side] + 1));
        const std::string victim = "c" + std::to_string(index);
        if (onModel) {
          model.CancelName(victim);
        } else {
          Tag given{victim};
          GetDelayedCallManager().CancelCallDelayed(owner, &Ran, &SameName, &given);
        }
        break;
      }
      default:
        break;
    }
  }
  static GeneratedScript* current;
  static void Ran(Object*, void* userData) { current->React(static_cast<Tag*>(userData)); }
  static void RanOnModel(Tag* tag) { current->React(tag); }
};
GeneratedScript* GeneratedScript::current = nullptr;

TEST_F(CallDelayedTest, PassesMatchThePlainWalkOnGeneratedCalls) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    GeneratedScript script;
    GeneratedScript::current = &script;
    script.seed = seed;
    script.time = time;
    script.owner = owner;
    std::mt19937 random(seed);
    double now = 0.0;
    for (int i = 0; i < 40; ++i) {
      const unsigned roll = static_cast<unsigned>(random());
      script.onModel = false;
      script.AddGenerated(roll);
      script.onModel = true;
      script.AddGenerated(roll);
    }
    static const int masks[] = {DCM::AfterUpdate, DCM::FixedStep, DCM::FrameStart,
                                DCM::AfterUpdate | DCM::FixedStep};
    static const double steps[] = {0.0, 0.02, 0.02, 0.5, 1.0};
    for (int pass = 0; pass < 120; ++pass) {
      const unsigned roll = static_cast<unsigned>(random());
      if (roll % 3 == 0) {
        now += steps[(roll / 3) % 5];
        time->AdvanceTo(now);
        time->Update();
      }
      const int mask = masks[(roll / 16) % 4];
      script.onModel = false;
      const Log ours = Pass(mask);
      script.onModel = true;
      g_DelayedLog.clear();
      script.model.Update(*time, mask, &GeneratedScript::RanOnModel);
      ASSERT_EQ(ours, g_DelayedLog) << "pass " << pass;
      ASSERT_EQ(manager->GetCallCount(), script.model.Count()) << "pass " << pass;
    }
    manager->ClearAll();
  }
}

TEST_F(CallDelayedTest, NodesComeFromThePool) {
  Call("a", 1.0f);
  // The call's node on this host: its list links and time entry (24 bytes), the 56-byte record
  // and the due time; the time index's smaller nodes share the pool.
  EXPECT_EQ(DelayedCallNodes::Get().GetBlockSize(), 88);
}

}  // namespace
