// The themed activity indicator (the theme's spinner picture turned 46° every 0.1 s by a chain
// of named animations) and the loading view that covers a page while it loads, with a spinner
// centred at (160, 160) whatever its own size.
#pragma once

#include <memory>
#include <string>

#include "viewkit/ImageView.h"
#include "viewkit/View.h"

class ZQOriginActivityIndicatorView : public viewkit::View {
 public:
  explicit ZQOriginActivityIndicatorView(const viewkit::Rect& frame);  // initWithFrame:
  ~ZQOriginActivityIndicatorView() override;
  std::string ClassName() const override { return "ZQOriginActivityIndicatorView"; }

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return _isAnimating; }
  float angle() const { return _angle; }
  viewkit::ImageView* spinnerView() const { return _spinnerView; }
  // One step: a 0.1 s linear animation "origin" turning the picture to the current angle.
  void setAnimation();
  void animationDidStop(const std::string& animationId, bool finished);

 private:
  viewkit::ImageView* _spinnerView = nullptr;  // held as a subview
  float _angle = 0;
  bool _isAnimating = false;
};

class ZQTabLoadingView : public viewkit::View {
 public:
  explicit ZQTabLoadingView(const viewkit::Rect& frame);  // initWithFrame:
  ~ZQTabLoadingView() override;
  std::string ClassName() const override { return "ZQTabLoadingView"; }
  void drawRect(viewkit::Canvas&, const viewkit::Rect&) override {}
  void cleanup();
  viewkit::View* spinner() const { return _spinner.get(); }

 private:
  std::shared_ptr<viewkit::View> _spinner;
};
