// The transparent full-screen container of the text-message composer: it follows the device's
// orientation by turning itself (the composer's own controller does not turn on the older
// systems). Its view goes into the top window at creation.
#pragma once

#include "viewkit/Geometry.h"
#include "viewkit/ViewController.h"

class ZQTestUIViewController : public viewkit::ViewController {
 public:
  ZQTestUIViewController() = default;
  // init: the orientations from the session, the device-orientation notice observed, the view
  // in the top window, in front.
  static std::shared_ptr<ZQTestUIViewController> init();
  ~ZQTestUIViewController() override;

  void loadView() override;
  viewkit::Rect rectForOrientation(int) const { return viewkit::Rect(0, 0, 320, 480); }
  viewkit::AffineTransform workaroundTransformForCurrentDeviceOrientation(bool landscape) const;
  // The device turned to orientation (its notice).
  void didRotate(int orientation);
  void willRotateToInterfaceOrientation(int, double) override {}
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  bool shouldAutorotateToInterfaceOrientation(int) override { return true; }
  void animationDidStop(const std::string&, bool) {}

  int _initialOrientation = 1;
  int _currentOrientation = 1;

 private:
  int m_OrientationObserver = 0;
};
