// CompressedAnimationCurve: the stored form of a rotation curve in a compressed clip. Key times
// are delta-coded hundredths of a second, values 32-bit packed unit quaternions, slopes 6-bit
// quantised floats. It exists only while a clip is read or written.
#pragma once

#include <string>

#include "animation/AnimationCurve.h"
#include "serialize/PackedBitVector.h"

struct QuaternionCurve;

struct CompressedAnimationCurve {
  PackedIntVector m_Times;
  PackedQuatVector m_Values;
  PackedFloatVector m_Slopes;
  int m_PreInfinity = 0;
  int m_PostInfinity = 0;
  std::string m_Path;

  void FromQuaternionCurve(const QuaternionCurve& source);
  // Rebuilds keys, wrap modes and path of target. A record whose counts, bit sizes or byte
  // arrays disagree (which the writer never produces) expands to no keys and returns false.
  bool ToQuaternionCurve(QuaternionCurve& target) const;

  static const char* GetTypeString() { return "CompressedAnimationCurve"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_Path, "m_Path");
    transfer.Transfer(m_Times, "m_Times");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Slopes, "m_Slopes");
    transfer.TransferWithTypeString(m_PreInfinity, "m_PreInfinity", "int");
    transfer.TransferWithTypeString(m_PostInfinity, "m_PostInfinity", "int");
  }
};
