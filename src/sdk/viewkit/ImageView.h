// An image view (its picture scaled to fill its bounds) and the platform's activity indicator
// (styles 0 large white, 1 white, 2 grey; spinning while animating, hidden when stopped unless
// told otherwise).
#pragma once

#include <memory>
#include <string>

#include "viewkit/View.h"

namespace viewkit {

class ImageView : public View {
 public:
  explicit ImageView(std::shared_ptr<Bitmap> picture = nullptr);
  explicit ImageView(const Rect& frame) : View(frame) {}
  std::string ClassName() const override { return "ImageView"; }

  std::shared_ptr<Bitmap> image;
  void drawRect(Canvas& canvas, const Rect& rect) override;
  Size sizeThatFits(Size size) const override;
  void DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const override;
};

enum ActivityIndicatorStyle {
  kActivityIndicatorWhiteLarge = 0,
  kActivityIndicatorWhite = 1,
  kActivityIndicatorGray = 2,
};

class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(int style = kActivityIndicatorWhite);
  ActivityIndicatorView(const Rect& frame, int style);
  std::string ClassName() const override { return "ActivityIndicatorView"; }

  int style() const { return m_Style; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return m_Animating; }
  bool hidesWhenStopped = true;

  void drawRect(Canvas& canvas, const Rect& rect) override;
  Size sizeThatFits(Size size) const override;  // 37 × 37 large, else 20 × 20
  void DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const override;

 private:
  int m_Style;
  bool m_Animating = false;
};

}  // namespace viewkit
