/*
 * Keeps the state that the probes share with the tests and registers the probe classes. Each
 * accessor returns a reference to one function-local static, so awake calls pile up across tests
 * until a caller clears the list.
 */
#include "ProbeClasses.h"

#include "serialize/TransferFunctions.h"

IMPLEMENT_OBJECT_CLASS(SerializedProbe, false)
IMPLEMENT_OBJECT_CLASS(ShortProbe, false)
IMPLEMENT_OBJECT_CLASS(LinkProbe, false)

std::vector<std::pair<SInt32, int>>& AwokenProbes() {
  static std::vector<std::pair<SInt32, int>> awoken;
  return awoken;
}

std::atomic<bool>& HoldThreadedAwake() {
  static std::atomic<bool> hold{false};
  return hold;
}
std::atomic<int>& ThreadedAwakeWaiting() {
  static std::atomic<int> waiting{0};
  return waiting;
}

// Object goes first because the three probes derive from it.
void RegisterProbeClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  Object::RegisterClass();
  SerializedProbe::RegisterClass();
  ShortProbe::RegisterClass();
  LinkProbe::RegisterClass();
  RegisterObjectTransferFunctions<SerializedProbe>();
  RegisterObjectTransferFunctions<ShortProbe>();
  RegisterObjectTransferFunctions<LinkProbe>();
}
