// A scroll view: its content offset is its bounds' origin, so the content moves under it;
// dragging with a finger scrolls within the content size, and the delegate hears of every
// scroll, the start and end of a drag and the end of an animated scroll (on the run loop, after
// the 0.3 s animation).
#pragma once

#include <memory>
#include <string>

#include "viewkit/View.h"

namespace viewkit {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class ScrollView : public View {
 public:
  explicit ScrollView(const Rect& frame = Rect()) : View(frame) { clipsToBounds = true; }
  std::string ClassName() const override { return "ScrollView"; }

  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset, bool animated = false);
  Size contentSize;
  bool scrollEnabled = true;
  bool bounces = true;
  bool showsVerticalScrollIndicator = true;
  int indicatorStyle = 0;                        // 0 default, 1 black, 2 white
  ScrollViewDelegate* scrollDelegate = nullptr;  // not retained
  bool isDragging() const { return m_Dragging; }
  // The largest offset the content allows (never negative).
  Point MaximumOffset() const;

  void touchesBegan(const std::vector<Touch>& touches) override;
  void touchesMoved(const std::vector<Touch>& touches) override;
  void touchesEnded(const std::vector<Touch>& touches) override;
  void touchesCancelled(const std::vector<Touch>& touches) override;
  void DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const override;

 protected:
  virtual void DidScroll() {}
  bool m_Moved = false;

 private:
  bool m_Dragging = false;
  bool m_Tracking = false;
};

}  // namespace viewkit
