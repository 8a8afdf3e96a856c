// The fields of a script instance in the four transfer passes: every pass walks the same fields
// in the same order (base classes first, declaration order), so the type tree describes exactly
// the bytes that the write pass produces and the read pass consumes.
#pragma once

#include "baseclasses/Transfer.h"
#include "script/MonoTypes.h"

// Walks klass's stored fields over instance (depth 0). The caller's thread is attached to the
// runtime.
void TransferScriptFields(MonoObject* instance, MonoClass* klass, BinaryWriteTransfer& transfer);
void TransferScriptFields(MonoObject* instance, MonoClass* klass, BinaryReadTransfer& transfer);
void TransferScriptFields(MonoObject* instance, MonoClass* klass, ReferenceRemapTransfer& transfer);
void TransferScriptFields(MonoObject* instance, MonoClass* klass, TypeTreeTransfer& transfer);

// Attaches a thread other than the main thread to the runtime for the duration of a pass that
// touches script instances; Attached() is false when the runtime refused (too many threads).
class ScopedScriptThreadAttach {
 public:
  ScopedScriptThreadAttach();
  ~ScopedScriptThreadAttach();
  ScopedScriptThreadAttach(const ScopedScriptThreadAttach&) = delete;
  ScopedScriptThreadAttach& operator=(const ScopedScriptThreadAttach&) = delete;
  bool Attached() const { return m_Usable; }

 private:
  bool m_Usable = true;
  bool m_Detach = false;
};
