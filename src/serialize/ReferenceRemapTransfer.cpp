/*
 * Seeds the meta-flag stack with a zero, so the last matching pop still finds a top.
 */
#include "serialize/ReferenceRemapTransfer.h"

ReferenceRemapTransfer::ReferenceRemapTransfer(TransferOptions options, bool writeBack)
    : m_MetaFlags(kMemSerializationTemp), m_Options(options), m_WriteBack(writeBack) {
  m_MetaFlags.reserve(4);
  m_MetaFlags.push_back(0);
}
