// The dimmed full-screen layer with a spinner that swallows every touch while the interface
// waits: its creator adds the view to the top window and drops the controller to unblock. Also
// the application frame and the spinner that the SDK's dimming layers share.
#pragma once

#include <memory>

#include "viewkit/ViewController.h"

// The main screen's application frame: the screen in points, less the status bar when shown.
viewkit::Rect ZQApplicationFrame();
// The layers' spinner: the theme's (40 × 40) when the theme has a background image, else the
// platform's of the given style; 40 × 40, centred in the layer, started.
std::shared_ptr<viewkit::View> ZQMakeLayerSpinner(viewkit::View& layer, int platformStyle);

class ZQBlockUIViewController : public viewkit::ViewController {
 public:
  ZQBlockUIViewController() = default;  // init
  ~ZQBlockUIViewController() override;
  void loadView() override;
  viewkit::View* activityIndicator() const { return _activityIndicator.get(); }

 private:
  std::shared_ptr<viewkit::View> _activityIndicator;
};

// The view controllers' shared release: the spinner stopped and taken out, and the view let go,
// first taken out of the window on systems before 5.
void ZQReleaseLayerView(viewkit::ViewController& controller, viewkit::View* spinner);
