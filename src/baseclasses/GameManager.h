// The manager base classes (GameManager, GlobalGameManager for managers that live for the whole
// run, LevelGameManager for managers stored with each level) and the ManagerContext, the
// process-wide table of the 23 managers through which every subsystem finds its manager.
#pragma once

#include "baseclasses/Object.h"

class GameManager : public Object {
  DECLARE_OBJECT_CLASS(GameManager, Object, 9)
 public:
  GameManager(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
  // Clears every manager slot that points to this object.
  ~GameManager() override;

  // Frame hooks; the player loop decides when each is called. The base does nothing.
  virtual void UpdateAfterScripts() {}
  virtual void BeforeFixedSteps() {}
  virtual void UpdateBeforeRendering() {}
  virtual void FixedStep() {}
  virtual void AfterFixedSteps() {}
  virtual void AfterSceneUnload() {}
  virtual int UnusedHook() { return 0; }  // never called by the frame or level loading
  virtual void ZeroTimeScaleStep() {}
  virtual void OnPlayerQuit() {}
  virtual void NetworkUpdate() {}

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }
};

class GlobalGameManager : public GameManager {
  DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager, 6)
 public:
  GlobalGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}
  const char* GetName() const override;  // the class name
};

class LevelGameManager : public GameManager {
  DECLARE_OBJECT_CLASS(LevelGameManager, GameManager, 3)
 public:
  LevelGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}
  const char* GetName() const override;  // the class name
};

// The class of the lightmap settings, the one level manager an additive level load reads.
constexpr int kLightmapSettingsClassID = 157;

// Manager slots.
enum ManagerSlot {
  kPlayerSettingsSlot = 0,
  kInputManagerSlot = 1,
  kTagManagerSlot = 2,
  kAudioManagerSlot = 3,
  kScriptMapperSlot = 4,
  kMonoManagerSlot = 5,
  kRenderManagerSlot = 6,
  kTimeManagerSlot = 7,
  kAnimationManagerSlot = 8,
  kDelayedCallManagerSlot = 9,
  kPhysicsManagerSlot = 10,
  kBuildSettingsSlot = 11,
  kNotificationManagerSlot = 12,
  kQualitySettingsSlot = 13,
  kResourceManagerSlot = 14,
  kNetworkManagerSlot = 15,
  kMasterServerInterfaceSlot = 16,
  kNavMeshLayersSlot = 17,
  kFirstLevelManagerSlot = 18,
  kSceneSlot = 18,
  kRenderSettingsSlot = 19,
  kHaloManagerSlot = 20,
  kLightmapSettingsSlot = 21,
  kNavMeshSettingsSlot = 22,
  kManagerCount = 23,
};

struct ManagerContext {
  // All slots empty.
  constexpr ManagerContext() {
    for (int& classID : m_ManagerClassIDs) classID = -1;
  }
  // The class ids of the slots' classes from their names (-1 for a name not registered).
  void InitializeClassIDs();

  Object* m_Managers[kManagerCount] = {};
  int m_ManagerClassIDs[kManagerCount] = {};
};

// Set up before any code runs (no first-use check), so that the lookups, made many times a
// frame, compile to a load.
extern constinit ManagerContext g_ManagerContext;
inline ManagerContext& GetManagerContext() { return g_ManagerContext; }
const char* GetManagerSlotClassName(int slot);
// Null for an empty slot.
inline Object* GetManagerFromContext(int slot) {
  if (slot < 0 || slot >= kManagerCount) return nullptr;
  return g_ManagerContext.m_Managers[slot];
}
void SetManagerInContext(int slot, Object* manager);  // null clears
// The player is always in play mode.
inline bool IsInPlayMode() { return true; }
