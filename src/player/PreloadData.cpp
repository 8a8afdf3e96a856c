#include "player/PreloadData.h"

#include "serialize/TransferFunctions.h"

IMPLEMENT_OBJECT_CLASS(PreloadData, false)

namespace {

void RegisterPreloadData() {
  PreloadData::RegisterClass();
  RegisterObjectTransferFunctions<PreloadData>();
}

}  // namespace

void RegisterPlayerClasses() {
  Object::ReplaceClassCallbacks(PreloadData::kClassID, &RegisterPreloadData, nullptr, nullptr);
}
