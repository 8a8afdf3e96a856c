/*
 * Loads a controller's view on first demand, puts at most one modal controller over it and passes
 * rotation on to that modal. The presenter owns the modal through m_Modal, while the modal points
 * back with a raw m_Parent, so dismissal and the destructor both clear that back pointer. The view
 * is handed a raw pointer to its controller too, which is withdrawn only while it still names this
 * one.
 */
#include "viewkit/ViewController.h"

#include "viewkit/Animations.h"

namespace viewkit {

ViewController::~ViewController() {
  if (m_View != nullptr && m_View->viewController() == this) m_View->setViewController(nullptr);
  if (m_Modal != nullptr) m_Modal->m_Parent = nullptr;
}

const std::shared_ptr<View>& ViewController::view() {
  if (m_View == nullptr) {
    loadView();
    // An override of loadView may set nothing; this fallback keeps view() from returning null and
    // lets viewDidLoad count on a view.
    if (m_View == nullptr) setView(MakeView<View>(Rect(0, 0, 320, 480)));
    viewDidLoad();
  }
  return m_View;
}

void ViewController::setView(const std::shared_ptr<View>& view) {
  if (m_View != nullptr && m_View->viewController() == this) m_View->setViewController(nullptr);
  m_View = view;
  if (m_View != nullptr) m_View->setViewController(this);
}

void ViewController::loadView() { setView(MakeView<View>(Rect(0, 0, 320, 480))); }

void ViewController::presentModalViewController(const std::shared_ptr<ViewController>& controller,
                                                bool animated) {
  if (controller == nullptr || m_Modal != nullptr) return;
  View* host = view().get();
  while (host->superview() != nullptr) host = host->superview();
  m_Modal = controller;
  controller->m_Parent = this;
  // This may load the view, so m_Parent is set first and viewDidLoad can already reach the
  // presenter.
  const std::shared_ptr<View>& modalView = controller->view();
  modalView->setFrame(host->bounds());
  controller->viewWillAppear(animated);
  host->addSubview(modalView);
  if (animated) {
    Animations::Begin("presentModalViewController");
    Animations::SetDuration(0.3);
    Animations::Commit();
  }
  controller->viewDidAppear(animated);
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
  // Asked of the presented controller, it is its presenter that dismisses.
  if (m_Modal == nullptr && m_Parent != nullptr) {
    m_Parent->dismissModalViewControllerAnimated(animated);
    return;
  }
  if (m_Modal == nullptr) return;
  // The local keeps the modal alive through the callbacks below, and since m_Modal is already
  // empty, viewWillDisappear may present another controller.
  std::shared_ptr<ViewController> modal = std::move(m_Modal);
  m_Modal.reset();
  modal->viewWillDisappear(animated);
  if (modal->isViewLoaded()) modal->view()->removeFromSuperview();
  modal->m_Parent = nullptr;
  modal->viewDidDisappear(animated);
}

bool ViewController::RotateToInterfaceOrientation(int orientation, double duration) {
  if (orientation == m_Orientation) return false;
  if (!shouldAutorotateToInterfaceOrientation(orientation)) return false;
  const int from = m_Orientation;
  willRotateToInterfaceOrientation(orientation, duration);
  m_Orientation = orientation;
  didRotateFromInterfaceOrientation(from);
  // The modal's answer is ignored: it may refuse and keep its orientation while this controller
  // turns.
  if (m_Modal != nullptr) m_Modal->RotateToInterfaceOrientation(orientation, duration);
  return true;
}

Responder* ViewController::NextResponder() const {
  return m_View != nullptr ? m_View->superview() : nullptr;
}

}  // namespace viewkit
