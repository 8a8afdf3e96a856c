/*
 * Passes the user's pick or cancel on to the delegate, holding a reference to the controller so
 * that it survives a delegate that releases it during the callback.
 */
#include "viewkit/ImagePickerController.h"

namespace viewkit {

void ImagePickerController::Pick(const ImagePickerMediaInfo& info) {
  if (delegate == nullptr) return;
  std::shared_ptr<ViewController> keep = shared_from_this();
  if (delegate->respondsToDidFinishPickingImage()) {
    // The edited picture wins over the original; both may be null.
    delegate->imagePickerControllerDidFinishPickingImage(
        *this, info.editedImage != nullptr ? info.editedImage : info.originalImage, info);
    return;
  }
  delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::Cancel() {
  std::shared_ptr<ViewController> keep = shared_from_this();
  if (delegate != nullptr) delegate->imagePickerControllerDidCancel(*this);
}

}  // namespace viewkit
