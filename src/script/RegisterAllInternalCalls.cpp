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

void RegisterAllInternalCalls() {
  for (const InternalCallEntry& entry : kInternalCalls) {
    mono_add_internal_call(entry.name, entry.callback);
  }
}
