/*
 * Draws a half-transparent black layer, presents an image picker modally from it, and takes a
 * picker that is still up down with it on destruction.
 */
#include "playerservices/ui/ZQImagePickerUnderlay.h"

#include "playerservices/ui/ZQBlockUIViewController.h"

ZQImagePickerUnderlay::~ZQImagePickerUnderlay() {
  // Done before the layer is released, and unanimated, so that no closing picker outlasts its
  // presenter.
  if (modalViewController() != nullptr) dismissModalViewControllerAnimated(false);
  ZQReleaseLayerView(*this, nullptr);
}

void ZQImagePickerUnderlay::loadView() {
  auto layer = viewkit::MakeView<viewkit::View>(viewkit::Rect(0, 0, 0, 0));
  layer->userInteractionEnabled = true;
  layer->backgroundColor = viewkit::Color{0, 0, 0, 1};
  layer->alpha = 0.5f;
  setView(layer);
}

void ZQImagePickerUnderlay::initiateImagePickerWithType(
    int sourceType, viewkit::ImagePickerControllerDelegate* delegate) {
  auto picker = std::make_shared<viewkit::ImagePickerController>();
  picker->delegate = delegate;
  picker->sourceType = sourceType;
  picker->allowsEditing = true;
  presentModalViewController(picker, true);
}

// The quarter turn is added to the current transform, so a second call would turn the layer by 180
// degrees.
void ZQImagePickerUnderlay::implementTransformLeft() {
  view()->setCenter({240, 160});
  view()->setTransform(view()->transform().Concat(viewkit::AffineTransform::Rotation(-1.5707964f)));
  view()->setFrame(viewkit::Rect(0, 0, 320, 480));
}
