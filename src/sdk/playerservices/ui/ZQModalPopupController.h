// The SDK's pop-up notice: a title and a body drawn from one skinned element at a fixed place of
// the screen for each orientation, which pops in, stays two seconds, slides away and tells its
// observer; a touch on the notice sends it away at once.
#pragma once

#include <memory>
#include <string>

#include "playerservices/ui/ZQSkinnedView.h"
#include "viewkit/ViewController.h"

class ZQModalPopupController;
class ZQUIDescription;

class ZQModalPopupObserver {
 public:
  virtual ~ZQModalPopupObserver() = default;
  virtual void modalPopupFinished(ZQModalPopupController& controller) = 0;
};

class ZQModalPopupViewDelegate {
 public:
  virtual ~ZQModalPopupViewDelegate() = default;
  virtual void popupViewClose() = 0;
};

// The notice's view: a touch that begins on it closes the notice and goes no further.
class ZQModalPopupView : public ZQSkinnedView {
 public:
  using ZQSkinnedView::ZQSkinnedView;
  std::string ClassName() const override { return "ZQModalPopupView"; }
  void touchesBegan(const std::vector<viewkit::Touch>& touches) override;
  ZQModalPopupViewDelegate* popupDelegate = nullptr;  // not retained
};

class ZQModalPopupController : public viewkit::ViewController, public ZQModalPopupViewDelegate {
 public:
  // initWithUIDescription:parentView:workarounds:observer:. Nothing for a description without
  // data; otherwise the notice is showing. Parent view and observer are not retained.
  static std::shared_ptr<ZQModalPopupController> initWithUIDescription(
      std::shared_ptr<ZQUIDescription> description, viewkit::View* parentView, bool workarounds,
      ZQModalPopupObserver* observer);
  ~ZQModalPopupController() override;

  void loadView() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void popupViewClose() override;
  void animationDidStop(const std::string& animationId, bool finished);
  // The notice's place (300 × 50; only the origin is used).
  viewkit::Rect rectForOrientation(int orientation) const;
  void willRotate();
  void didRotate();

  ZQModalPopupView* popupView() const { return m_View.get(); }
  bool dismissed() const { return _dismissed; }
  ZQModalPopupObserver* observer() const { return _observer; }
  bool _useWorkarounds = false;

 private:
  ZQModalPopupController() = default;
  // The orientation transform (with workarounds) followed by a scale.
  viewkit::AffineTransform ScaledTransform(float scale) const;
  void Place();
  void Animate(const char* name, double delay, float alpha, const viewkit::AffineTransform* t);
  void StepFive();

  std::shared_ptr<ZQUIDescription> _currentUIDescription;
  viewkit::View* _parentView = nullptr;       // not retained
  ZQModalPopupObserver* _observer = nullptr;  // not retained
  bool _dismissed = false;
  std::shared_ptr<ZQModalPopupView> m_View;
  viewkit::Point m_Place;
};
