// The platform's image picker, headless: a controller that is presented over a view and reports
// a pick (an edited and/or an original picture, or only the older callback's picture) or a
// cancel to its delegate. Tests play the user with Pick and Cancel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "viewkit/Bitmap.h"
#include "viewkit/ViewController.h"

namespace viewkit {

class ImagePickerController;

// What a pick hands over: "UIImagePickerControllerEditedImage" and
// "UIImagePickerControllerOriginalImage"; either may be missing.
struct ImagePickerMediaInfo {
  std::shared_ptr<Bitmap> editedImage;
  std::shared_ptr<Bitmap> originalImage;
};

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&,
                                                                  const ImagePickerMediaInfo&) {}
  // The older callback: the picture, and the editing information's pictures.
  virtual bool respondsToDidFinishPickingImage() const { return false; }
  virtual void imagePickerControllerDidFinishPickingImage(ImagePickerController&,
                                                          const std::shared_ptr<Bitmap>&,
                                                          const ImagePickerMediaInfo&) {}
  virtual void imagePickerControllerDidCancel(ImagePickerController&) {}
};

class ImagePickerController : public ViewController {
 public:
  // 0 photo library, 1 camera, 2 saved-photos album.
  int sourceType = 0;
  bool allowsEditing = false;
  std::vector<std::string> mediaTypes = {"public.image"};
  ImagePickerControllerDelegate* delegate = nullptr;  // not retained

  // The user's answers: the delegate is told (the newer callback unless the delegate answers
  // only the older one).
  void Pick(const ImagePickerMediaInfo& info);
  void Cancel();
};

}  // namespace viewkit
