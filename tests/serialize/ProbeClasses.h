// Classes the file tests store: SerializedProbe (SInt32 m_Value, string m_Name), ShortProbe
// (reads only m_Value of the same bytes) and LinkProbe (SInt32 m_Value, a strong reference).
// Each records its AwakeFromLoad calls.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "baseclasses/Object.h"
#include "baseclasses/PPtr.h"

std::vector<std::pair<SInt32, int>>& AwokenProbes();  // (instance id, mode)
// While set, a SerializedProbe's threaded awake waits (counting itself in ThreadedAwakeWaiting),
// which keeps its integration entry incomplete.
std::atomic<bool>& HoldThreadedAwake();
std::atomic<int>& ThreadedAwakeWaiting();

class SerializedProbe : public Object {
  DECLARE_OBJECT_CLASS(SerializedProbe, Object, 1200)
 public:
  SerializedProbe(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
  void AwakeFromLoad(int mode) override { AwokenProbes().emplace_back(GetInstanceID(), mode); }
  void AwakeFromLoadThreaded(int) override {
    if (!HoldThreadedAwake()) return;
    ++ThreadedAwakeWaiting();
    while (HoldThreadedAwake()) std::this_thread::yield();
    --ThreadedAwakeWaiting();
  }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TRANSFER(m_Value);
    TRANSFER(m_Name);
  }
  SInt32 m_Value = 0;
  std::string m_Name;
};

class ShortProbe : public Object {
  DECLARE_OBJECT_CLASS(ShortProbe, Object, 1201)
 public:
  ShortProbe(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TRANSFER(m_Value);
  }
  SInt32 m_Value = 0;
};

class LinkProbe : public Object {
  DECLARE_OBJECT_CLASS(LinkProbe, Object, 1202)
 public:
  LinkProbe(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
  void AwakeFromLoad(int mode) override { AwokenProbes().emplace_back(GetInstanceID(), mode); }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TRANSFER(m_Value);
    transfer.Transfer(m_Link, "m_Link", kStrongPPtrMask);
    transfer.Transfer(m_Weak, "m_Weak");
  }
  SInt32 m_Value = 0;
  PPtr<Object> m_Link;
  PPtr<Object> m_Weak;
};

// Registers the three classes and their transfer functions (once).
void RegisterProbeClasses();
