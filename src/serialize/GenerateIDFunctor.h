// What the reference-remap pass asks for every visited reference: the instance id to use
// instead (collectors answer the id unchanged).
#pragma once

#include "baseclasses/BaseTypes.h"
#include "baseclasses/Transfer.h"

class GenerateIDFunctor {
 public:
  virtual SInt32 GenerateInstanceID(SInt32 oldInstanceID, TransferMetaFlags metaFlags) = 0;
  virtual ~GenerateIDFunctor() = default;
};
