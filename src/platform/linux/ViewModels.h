// Headless stand-ins of the window, the GL view and its layer: plain records of geometry (in
// points), content scale, transform angle, touch flags and the subview tree, which the shell's
// logic sets and tests read.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

struct ViewRect {
  float x = 0, y = 0, width = 0, height = 0;
};

class ShellView {
 public:
  explicit ShellView(std::string name) : m_Name(std::move(name)) {}
  virtual ~ShellView() {
    if (m_Superview != nullptr) m_Superview->RemoveSubview(this);
    for (ShellView* view : m_Subviews) view->m_Superview = nullptr;
  }
  ShellView(const ShellView&) = delete;
  ShellView& operator=(const ShellView&) = delete;

  const std::string& GetName() const { return m_Name; }
  ViewRect bounds;
  float contentScaleFactor = 1.0f;
  float transformAngle = 0.0f;  // rotation of the view's transform, radians; 0 is identity
  bool multipleTouchEnabled = false;
  bool exclusiveTouch = false;
  bool hidden = false;
  std::string imageName;  // image views: the image shown

  // A view has at most one superview: adding it here takes it out of its previous one.
  void AddSubview(ShellView* view) {
    if (view->m_Superview != nullptr) view->m_Superview->RemoveSubview(view);
    m_Subviews.push_back(view);
    view->m_Superview = this;
  }
  void RemoveSubview(ShellView* view) {
    m_Subviews.erase(std::remove(m_Subviews.begin(), m_Subviews.end(), view), m_Subviews.end());
    if (view->m_Superview == this) view->m_Superview = nullptr;
  }
  void BringToFront(ShellView* view) {
    RemoveSubview(view);
    AddSubview(view);
  }
  ShellView* GetSuperview() const { return m_Superview; }
  bool HasSubview(const ShellView* view) const {
    return std::find(m_Subviews.begin(), m_Subviews.end(), view) != m_Subviews.end();
  }
  const std::vector<ShellView*>& GetSubviews() const { return m_Subviews; }

 private:
  std::string m_Name;
  std::vector<ShellView*> m_Subviews;
  ShellView* m_Superview = nullptr;
};

// The window: a view that can be key and visible.
class ShellWindow : public ShellView {
 public:
  ShellWindow() : ShellView("window") {}
  bool keyAndVisible = false;
};

// The status bar: hidden, or a strip of thickness points along the top edge of the interface
// orientation. Its frame is in screen coordinates: full width by thickness in the portrait
// orientations (1, 2), thickness by full height in the landscape ones (3, 4); hidden, it is
// empty.
struct StatusBarModel {
  bool hidden = true;
  float thickness = 20.0f;
  ViewRect Frame(int orientation, float screenWidthPoints, float screenHeightPoints) const {
    if (hidden) return ViewRect{};
    if (orientation == 3 || orientation == 4) return ViewRect{0, 0, thickness, screenHeightPoints};
    return ViewRect{0, 0, screenWidthPoints, thickness};
  }
};

StatusBarModel& GetStatusBar();
