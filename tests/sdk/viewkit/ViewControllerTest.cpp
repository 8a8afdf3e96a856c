/*
 * Drives view controllers through loading, modal presentation and rotation, using a probe subclass
 * that writes the name of each callback it gets into a log. The tests then compare that log, and
 * the views and orientation that result, with what the calls should have left behind. Presentation
 * and dismissal run without animation, so the appearance callbacks are already in the log when the
 * calls return.
 */
#include <gtest/gtest.h>

#include "viewkit/ViewController.h"
#include "viewkit/Window.h"

using namespace viewkit;

namespace {

class Page : public ViewController {
 public:
  void loadView() override {
    log.push_back("loadView");
    setView(MakeView<View>(Rect(0, 0, 100, 100)));
  }
  void viewDidLoad() override { log.push_back("viewDidLoad"); }
  void viewWillAppear(bool) override { log.push_back("willAppear"); }
  void viewDidAppear(bool) override { log.push_back("didAppear"); }
  void viewWillDisappear(bool) override { log.push_back("willDisappear"); }
  void viewDidDisappear(bool) override { log.push_back("didDisappear"); }
  // Accepts only 1 and 3, so the rotation test has both a request that is refused and one that is
  // granted.
  bool shouldAutorotateToInterfaceOrientation(int o) override { return o == 1 || o == 3; }
  void willRotateToInterfaceOrientation(int o, double) override {
    log.push_back("will " + std::to_string(o));
  }
  void didRotateFromInterfaceOrientation(int from) override {
    log.push_back("did from " + std::to_string(from));
  }
  std::vector<std::string> log;
};

}  // namespace

TEST(ViewController, LoadsItsViewOnceOnFirstUse) {
  auto page = std::make_shared<Page>();
  EXPECT_FALSE(page->isViewLoaded());
  View* first = page->view().get();
  // The second call must return the same view, and the log below must not gain another loadView.
  EXPECT_EQ(page->view().get(), first);
  EXPECT_EQ(page->log, (std::vector<std::string>{"loadView", "viewDidLoad"}));
  EXPECT_EQ(first->viewController(), page.get());
  EXPECT_EQ(first->NextResponder(), page.get());
}

TEST(ViewController, ModalPresentationCoversTheWindowAndDismissRemovesIt) {
  auto window = MakeView<Window>(Rect(0, 0, 320, 480));
  auto root = std::make_shared<Page>();
  window->setRootViewController(root);
  auto modal = std::make_shared<Page>();
  root->presentModalViewController(modal, false);
  EXPECT_EQ(root->modalViewController(), modal.get());
  EXPECT_EQ(modal->parentViewController(), root.get());
  EXPECT_EQ(modal->view()->superview(), window.get());
  EXPECT_EQ(window->subviews().back(), modal->view());
  // loadView made this view 100 × 100; presenting it stretched it to the window's 320 × 480.
  EXPECT_EQ(modal->view()->frame(), Rect(0, 0, 320, 480));
  // The presented controller may dismiss itself; its presenter does the work.
  modal->dismissModalViewControllerAnimated(false);
  EXPECT_EQ(root->modalViewController(), nullptr);
  EXPECT_EQ(modal->view()->superview(), nullptr);
  EXPECT_EQ(modal->log, (std::vector<std::string>{"loadView", "viewDidLoad", "willAppear",
                                                  "didAppear", "willDisappear", "didDisappear"}));
}

TEST(ViewController, RotationAsksThenTellsBeforeAndAfter) {
  auto page = std::make_shared<Page>();
  auto modal = std::make_shared<Page>();
  page->presentModalViewController(modal, false);
  EXPECT_FALSE(page->RotateToInterfaceOrientation(4));
  EXPECT_TRUE(page->RotateToInterfaceOrientation(3, 0.3));
  EXPECT_EQ(page->interfaceOrientation(), 3);
  EXPECT_EQ(modal->interfaceOrientation(), 3);
  // "did from 1" also shows that the refused request for 4 left the orientation at its starting
  // value. Only the last two entries are compared, since presenting the modal may have logged
  // others before them.
  const std::vector<std::string> expected = {"will 3", "did from 1"};
  EXPECT_EQ(std::vector<std::string>(page->log.end() - 2, page->log.end()), expected);
}
