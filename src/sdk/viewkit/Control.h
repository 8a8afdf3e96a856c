// Controls and buttons: targets per control event, sent by touches (touch down when a finger
// lands, touch up inside or outside when it lifts) or by sendActionsForControlEvents; the
// button draws its background image, image and centred title for its state.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "viewkit/TextMetrics.h"
#include "viewkit/View.h"

namespace viewkit {

enum ControlEvent {
  kControlEventTouchDown = 1 << 0,
  kControlEventTouchUpInside = 1 << 6,
  kControlEventTouchUpOutside = 1 << 7,
  kControlEventValueChanged = 1 << 12,
};

class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;
  explicit Control(const Rect& frame = Rect()) : View(frame) {}
  std::string ClassName() const override { return "Control"; }

  void addTarget(int events, Action action);
  void removeAllTargets() { m_Targets.clear(); }
  void sendActionsForControlEvents(int events);
  bool highlighted = false;
  bool selected = false;
  bool enabled = true;

  void touchesBegan(const std::vector<Touch>& touches) override;
  void touchesEnded(const std::vector<Touch>& touches) override;
  void touchesCancelled(const std::vector<Touch>& touches) override;

 private:
  std::vector<std::pair<int, Action>> m_Targets;
};

class Button : public Control {
 public:
  explicit Button(const Rect& frame = Rect()) : Control(frame) {}
  std::string ClassName() const override { return "Button"; }

  std::string title;
  Font titleFont = Font::BoldSystem(15);
  Color titleColor = Color::White();
  std::shared_ptr<Bitmap> image;
  std::shared_ptr<Bitmap> backgroundImage;
  std::shared_ptr<Bitmap> highlightedImage;  // drawn instead of image while highlighted

  void drawRect(Canvas& canvas, const Rect& rect) override;
  Size sizeThatFits(Size size) const override;
  void DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const override;
};

}  // namespace viewkit
