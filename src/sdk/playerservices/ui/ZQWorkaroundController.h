// Holds a pop-up notice back for a moment: an invisible one-point view for 0.2 s, then the
// modal pop-up. It keeps itself alive from creation until its pop-up has finished.
#pragma once

#include <memory>

#include "playerservices/ui/ZQModalPopupController.h"
#include "viewkit/ViewController.h"

class ZQUIDescription;

class ZQWorkaroundController : public viewkit::ViewController, public ZQModalPopupObserver {
 public:
  // initWithParentView:uiDescription:workarounds:observer: (parent and observer not
  // retained); the one-point view is in the parent on return.
  static std::shared_ptr<ZQWorkaroundController> initWithParentView(
      viewkit::View* parentView, std::shared_ptr<ZQUIDescription> description, bool workarounds,
      ZQModalPopupObserver* observer);
  ~ZQWorkaroundController() override;

  void loadView() override;
  void clearWorkaroundViewTimerMethod();
  void modalPopupFinished(ZQModalPopupController& popup) override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  ZQModalPopupController* popupController() const { return m_Popup.get(); }

 private:
  ZQWorkaroundController() = default;
  viewkit::View* _parentView = nullptr;
  std::shared_ptr<ZQUIDescription> _popupUiDescription;
  bool _workarounds = false;
  ZQModalPopupObserver* _observer = nullptr;
  std::shared_ptr<ZQModalPopupController> m_Popup;
  std::shared_ptr<ZQWorkaroundController> m_Self;  // its own hold until the pop-up finishes
  uint64_t m_Timer = 0;
};
