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
