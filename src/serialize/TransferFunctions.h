// The four transfer passes together, for the code that instantiates a class's Transfer for all
// of them (MakeObjectTransferFunctions) and registers it with the class registry.
#pragma once

#include "serialize/BinaryReadTransfer.h"
#include "serialize/BinaryWriteTransfer.h"
#include "serialize/ReferenceRemapTransfer.h"
#include "serialize/TypeTreeTransfer.h"

// Registers T's passes for its class id.
template <class T>
void RegisterObjectTransferFunctions() {
  Object::RegisterTransferFunctions(T::GetClassIDStatic(), MakeObjectTransferFunctions<T>());
}

// The class callback of a real class that an area puts in place of its stand-in: registers the
// class, then its passes.
template <class T>
void RegisterClassWithTransfer() {
  T::RegisterClass();
  RegisterObjectTransferFunctions<T>();
}

// The same for a class callback that may run more than once: a class already registered is left
// as it is.
template <class T>
void RegisterClassWithTransferOnce() {
  if (Object::GetClassInfo(T::kClassID) != nullptr) return;
  RegisterClassWithTransfer<T>();
}
