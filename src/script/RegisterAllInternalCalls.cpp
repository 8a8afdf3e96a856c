#include <mono/metadata/loader.h>

#include "core/FrameProfile.h"
#include "script/InternalCalls.h"

namespace {

#define INTERNAL_CALL(name, symbol, result, parameters) \
  {name, reinterpret_cast<const void*>(&symbol)},
const InternalCallEntry kInternalCalls[] = {
#include "script/InternalCallTable.h"
};
#undef INTERNAL_CALL

// The game's path searcher marks its main-thread slices in the frame profile (PathSearchStage):
// no class of the managed API, so outside the table.
int PathSearchStage_Enter() { return GetFrameProfile().Switch(kFrameStagePathSearch); }
void PathSearchStage_Leave(int stage) {
  if (stage >= 0 && stage < kFrameStageCount)
    GetFrameProfile().Switch(static_cast<FrameStage>(stage));
}

}  // namespace

const InternalCallEntry* GetInternalCalls(size_t* count) {
  *count = sizeof kInternalCalls / sizeof kInternalCalls[0];
  return kInternalCalls;
}

// The runtime suspends threads with signals (see the runtime start-up), so an internal call
// needs no announced switch of thread state around it: registered raw, a call is a plain call
// instead of going through a wrapper that changes the thread's state before and after.
void RegisterAllInternalCalls() {
  for (const InternalCallEntry& entry : kInternalCalls) {
    mono_dangerous_add_raw_internal_call(entry.name, entry.callback);
  }
  mono_dangerous_add_raw_internal_call("PathSearchStage::Enter",
                                       reinterpret_cast<const void*>(&PathSearchStage_Enter));
  mono_dangerous_add_raw_internal_call("PathSearchStage::Leave",
                                       reinterpret_cast<const void*>(&PathSearchStage_Leave));
}
