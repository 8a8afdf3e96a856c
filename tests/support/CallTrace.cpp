/*
 * Traces nest through one file-wide pointer, so they must be destroyed in reverse order of
 * construction.
 */
#include "CallTrace.h"

namespace {
CallTrace* g_Active = nullptr;
}

CallTrace* CallTrace::Active() { return g_Active; }

void CallTrace::Record(const std::string& entry) {
  if (g_Active != nullptr) g_Active->Append(entry);
}

CallTrace::CallTrace() : m_Previous(g_Active) { g_Active = this; }

CallTrace::~CallTrace() { g_Active = m_Previous; }
