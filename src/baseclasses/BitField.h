// A layer mask as it is stored: "BitField" holding "m_Bits"; cameras and lights keep one.
#pragma once

#include "baseclasses/BaseTypes.h"

struct BitField {
  UInt32 m_Bits = 0xFFFFFFFFu;
  static const char* GetTypeString() { return "BitField"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    transfer.Transfer(m_Bits, "m_Bits", 0x400001);
  }
};
