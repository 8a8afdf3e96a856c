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

  const std::string& GetName() const { return m_Name; }
  ViewRect bounds;
  float contentScaleFactor = 1.0f;
  float transformAngle = 0.0f;  // rotation of the view's transform, radians; 0 is identity
  bool multipleTouchEnabled = false;
  bool exclusiveTouch = false;
  bool hidden = false;
  std::string imageName;  // image views: the image shown

  void AddSubview(ShellView* view) {
    RemoveSubview(view);
    m_Subviews.push_back(view);
  }
  void RemoveSubview(ShellView* view) {
    m_Subviews.erase(std::remove(m_Subviews.begin(), m_Subviews.end(), view), m_Subviews.end());
  }
  void BringToFront(ShellView* view) {
    RemoveSubview(view);
    m_Subviews.push_back(view);
  }
  bool HasSubview(const ShellView* view) const {
    return std::find(m_Subviews.begin(), m_Subviews.end(), view) != m_Subviews.end();
  }
  const std::vector<ShellView*>& GetSubviews() const { return m_Subviews; }

 private:
  std::string m_Name;
  std::vector<ShellView*> m_Subviews;
};

// The window: a view that can be key and visible.
class ShellWindow : public ShellView {
 public:
  ShellWindow() : ShellView("window") {}
  bool keyAndVisible = false;
};
