// A view controller: loads its view on first use (loadView, then viewDidLoad), presents and
// dismisses a modal controller over its window, and takes part in rotation (asked with
// shouldAutorotate..., told before and after). Controllers are held by std::shared_ptr.
#pragma once

#include <memory>
#include <string>

#include "viewkit/View.h"

namespace viewkit {

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
 public:
  ViewController() = default;
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The view, loaded on first use.
  const std::shared_ptr<View>& view();
  bool isViewLoaded() const { return m_View != nullptr; }
  void setView(const std::shared_ptr<View>& view);
  // Makes the view: by default an empty view of the application frame (0, 0, 320, 480).
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}

  // Modal presentation: the controller's view goes over the presenter's window (or over the
  // presenter's own view when that has no window) with the window's bounds, in front.
  void presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated);
  void dismissModalViewControllerAnimated(bool animated);
  ViewController* modalViewController() const { return m_Modal.get(); }
  ViewController* parentViewController() const { return m_Parent; }

  // Rotation.
  virtual bool shouldAutorotateToInterfaceOrientation(int orientation) { return orientation == 1; }
  virtual void willRotateToInterfaceOrientation(int /*orientation*/, double /*duration*/) {}
  virtual void didRotateFromInterfaceOrientation(int /*fromOrientation*/) {}
  int interfaceOrientation() const { return m_Orientation; }
  // What the platform does when the device turns: asks the controller, then (when it agrees)
  // tells it before and after; answers whether it turned. A presented modal controller turns
  // with it.
  bool RotateToInterfaceOrientation(int orientation, double duration = 0.3);

  Responder* NextResponder() const override;
  std::string title;

 private:
  std::shared_ptr<View> m_View;
  std::shared_ptr<ViewController> m_Modal;
  ViewController* m_Parent = nullptr;
  int m_Orientation = 1;
};

}  // namespace viewkit
