#include <mono/metadata/loader.h>

#include "script/InternalCalls.h"

namespace {

#define INTERNAL_CALL(name, symbol, result, parameters) \
  {name, reinterpret_cast<const void*>(&symbol)},
const InternalCallEntry kInternalCalls[] = {
#include "script/InternalCallTable.h"
};
#undef INTERNAL_CALL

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
}
