/*
 * Checks labels, text fields, image views and activity indicators by their measured sizes, by what
 * they draw on a recording canvas and by the callbacks they make. The text field test needs the
 * most around it: a window to route the tap that starts editing, a delegate that logs calls in
 * order, and the notification hub that carries the keyboard notices. That hub is shared, so the
 * test empties it before and after use.
 */
#include <gtest/gtest.h>

#include "platform/linux/NotificationHub.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/RecordingCanvas.h"
#include "viewkit/TextField.h"
#include "viewkit/ViewTreeDump.h"
#include "viewkit/Window.h"

using namespace viewkit;

TEST(Label, SizeToFitMeasuresOneLineOrWrappedLines) {
  auto label = MakeView<Label>(Rect(0, 0, 100, 10));
  label->text = "Hello world";
  label->font = Font::BoldSystem(14);
  label->sizeToFit();
  // The expected size is rounded up to whole points, so the fitted label is not a fraction too
  // small for its text.
  EXPECT_FLOAT_EQ(label->bounds().size.width,
                  std::ceil(TextMetrics::Width("Hello world", Font::BoldSystem(14))));
  EXPECT_FLOAT_EQ(label->bounds().size.height, std::ceil(Font::BoldSystem(14).LineHeight()));
  // Unlimited lines wrap at the width: "one two three four" in a narrow label takes 4 lines.
  label->numberOfLines = 0;
  label->text = "one two three four";
  // The width holds "three" with two points to spare, so no two of the words share a line and four
  // words make four lines.
  const float narrow = TextMetrics::Width("three", label->font) + 2;
  label->setFrame(Rect(0, 0, narrow, 10));
  // The height of 0 passed in does not limit the answer; the result is still four lines high.
  const Size size = label->sizeThatFits({narrow, 0});
  EXPECT_FLOAT_EQ(size.height, std::ceil(4 * label->font.LineHeight()));
  // A line limit caps the height.
  label->numberOfLines = 2;
  EXPECT_FLOAT_EQ(label->sizeThatFits({narrow, 0}).height, std::ceil(2 * label->font.LineHeight()));
}

TEST(Label, ShrinksToItsMinimumFontSizeOnlyWhenTold) {
  auto label = MakeView<Label>(Rect(0, 0, 100, 20));
  label->text = "A rather long title";
  label->font = Font::BoldSystem(16);
  label->minimumFontSize = 8;
  RecordingCanvas canvas;
  // The minimum size is already set here, yet the text is drawn at 16: without the adjust flag the
  // minimum has no effect.
  label->drawRect(canvas, label->bounds());
  ASSERT_EQ(canvas.OfKind(DrawRecord::kText).size(), 1u);
  EXPECT_EQ(canvas.OfKind(DrawRecord::kText)[0].fontSize, 16);
  label->adjustsFontSizeToFitWidth = true;
  canvas.Clear();
  label->drawRect(canvas, label->bounds());
  const DrawRecord text = canvas.OfKind(DrawRecord::kText)[0];
  EXPECT_LT(text.fontSize, 16);
  EXPECT_GE(text.fontSize, 8);
  EXPECT_EQ(text.minimumFontSize, 8);
  // The record holds the size that was chosen, so measuring again at that size proves that the
  // text fits the 100-point label.
  EXPECT_LE(TextMetrics::Width(label->text, Font::BoldSystem(text.fontSize)), 100.0f);
}

namespace {

// Logs the calls in order and refuses one input, "!", so that a test can see a change being turned
// down.
class FieldDelegate : public TextFieldDelegate {
 public:
  void textFieldDidBeginEditing(TextField&) override { log.push_back("begin"); }
  void textFieldDidEndEditing(TextField& f) override { log.push_back("end " + f.text); }
  bool textFieldShouldReturn(TextField& f) override {
    // Logged before giving up first responder, because that call leads to textFieldDidEndEditing,
    // whose "end" entry must come after "return".
    log.push_back("return");
    f.resignFirstResponder();
    return true;
  }
  bool textFieldShouldChangeCharacters(TextField& f, TextRange range,
                                       const std::string& text) override {
    // The field still holds its old text at this moment: typing "ab" into an empty field logs
    // "change 0+0 'ab' of ''".
    log.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length) +
                  " '" + text + "' of '" + f.text + "'");
    return text != "!";
  }
  std::vector<std::string> log;
};

}  // namespace

TEST(TextField, DelegateCallbacksFirstResponderAndKeyboardNotices) {
  GetNotificationHub().RemoveAllForTests();
  std::vector<std::string> notices;
  GetNotificationHub().AddObserver(
      &notices, "", nullptr, [&notices](const Notification& n) { notices.push_back(n.name); });
  auto window = MakeView<Window>(Rect(0, 0, 320, 480));
  auto field = MakeView<TextField>(Rect(10, 10, 200, 30));
  window->addSubview(field);
  FieldDelegate delegate;
  field->delegate = &delegate;
  field->keyboardType = 7;
  field->TypeText("ignored");  // not editing yet
  // The point lies inside the field, which spans x from 10 to 210 and y from 10 to 40, so the tap
  // starts editing.
  window->Tap({20, 20});
  EXPECT_TRUE(field->isFirstResponder());
  field->TypeText("ab");
  field->TypeText("!");  // refused by the delegate
  // Deleting also asks the delegate, as a change of the last character to nothing: location 1,
  // length 1 in "ab".
  field->DeleteBackward();
  field->PressReturn();
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(field->text, "a");
  EXPECT_EQ(delegate.log,
            (std::vector<std::string>{"begin", "change 0+0 'ab' of ''", "change 2+0 '!' of 'ab'",
                                      "change 1+1 '' of 'ab'", "return", "end a"}));
  EXPECT_EQ(notices, (std::vector<std::string>{kKeyboardWillShowNotification,
                                               kKeyboardWillHideNotification}));
  // Secure entry draws bullets and the dump hides the text.
  field->secureTextEntry = true;
  RecordingCanvas canvas;
  field->drawRect(canvas, field->bounds());
  // One bullet stands for the one letter left in the field; the three bytes are its UTF-8 form.
  EXPECT_EQ(canvas.OfKind(DrawRecord::kText)[0].text, "\xE2\x80\xA2");
  EXPECT_NE(DumpViewTree(*field).find("\"text\": \"*\""), std::string::npos);
  // The observer writes to the local list of notices by reference, so it must be removed before
  // that list goes out of scope.
  GetNotificationHub().RemoveAllForTests();
}

TEST(ImageViews, ImageViewSizesToItsPictureAndIndicatorToItsStyle) {
  auto picture = Bitmap::Filled({26, 22}, Color::White(), 2.0f);
  picture->sourceName = "badge@2x.png";
  auto imageView = MakeView<ImageView>(picture);
  // The view takes the picture's size in points, so a scale of 2 does not change the 26 by 22.
  EXPECT_EQ(imageView->bounds().size, (Size{26, 22}));
  RecordingCanvas canvas;
  imageView->drawRect(canvas, imageView->bounds());
  EXPECT_EQ(canvas.Lines(), (std::vector<std::string>{"image badge@2x.png {{0, 0}, {26, 22}}"}));

  auto large = MakeView<ActivityIndicatorView>(kActivityIndicatorWhiteLarge);
  auto small = MakeView<ActivityIndicatorView>(kActivityIndicatorGray);
  EXPECT_EQ(large->bounds().size, (Size{37, 37}));
  EXPECT_EQ(small->bounds().size, (Size{20, 20}));
  // A new indicator is not animating and hides when stopped, so it starts out hidden.
  EXPECT_TRUE(large->hidden);
  large->startAnimating();
  EXPECT_TRUE(large->isAnimating());
  EXPECT_FALSE(large->hidden);
  large->stopAnimating();
  EXPECT_TRUE(large->hidden);
  // With this flag off, stopping leaves the indicator in sight.
  large->hidesWhenStopped = false;
  large->startAnimating();
  large->stopAnimating();
  EXPECT_FALSE(large->hidden);
}
