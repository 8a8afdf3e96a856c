// The dimmed layer from which the platform's image picker is presented on a phone: its creator
// sets its frame, adds it to the top window and drops it once the picker has closed.
#pragma once

#include <memory>

#include "viewkit/ImagePickerController.h"
#include "viewkit/ViewController.h"

class ZQImagePickerUnderlay : public viewkit::ViewController {
 public:
  ZQImagePickerUnderlay() = default;  // initWithNibName:bundle: with none
  ~ZQImagePickerUnderlay() override;
  void loadView() override;
  // A new picker with that delegate and source, editing allowed, presented modally.
  void initiateImagePickerWithType(int sourceType,
                                   viewkit::ImagePickerControllerDelegate* delegate);
  void implementTransformLeft();
  void implementTransformRight() {}
  viewkit::ImagePickerController* picker() const {
    return dynamic_cast<viewkit::ImagePickerController*>(modalViewController());
  }
};
