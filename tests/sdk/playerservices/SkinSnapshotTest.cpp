// Pictures of skinned elements from the test theme, drawn by the raster canvas and compared
// with the golden PNGs beside this file by ImageMagick's `compare -fuzz`. The pictures are
// left in <build>/snapshots for a person to open; KORVA_UPDATE_GOLDENS=1 rewrites the goldens.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "SdkTestFixture.h"
#include "platform/linux/AtomicFile.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQSkinnedView.h"
#include "viewkit/CairoCanvas.h"

namespace fs = std::filesystem;

namespace {

class SkinSnapshotTest : public SdkTest {
 protected:
  SkinSnapshotTest() { StartSession(); }
  std::shared_ptr<ZQSkinnedView> Make(const std::string& skin, const std::string& element,
                                      viewkit::Rect frame) {
    return viewkit::MakeView<ZQSkinnedView>(std::make_shared<PlatformValue>(*ZQJSONRead(element)),
                                            ZQTheming::sharedInstance().getSkinDescription(skin),
                                            frame, &form, false);
  }
  // Draws the view on a dark ground at double resolution and checks it against its golden.
  void Check(viewkit::View& view, const std::string& name) {
    const std::string folder = std::string(KORVA_BINARY_DIR) + "/snapshots";
    fs::create_directories(folder);
    viewkit::CairoCanvas canvas(view.bounds().size, 2.0f);
    canvas.SetFillColor({0.08f, 0.08f, 0.1f, 1});
    canvas.FillRect(view.bounds());
    viewkit::RenderViewTree(view, canvas);
    const std::string picture = folder + "/" + name + ".png";
    ASSERT_TRUE(canvas.WritePNG(picture));
    const std::string golden =
        std::string(KORVA_SOURCE_DIR) + "/tests/sdk/playerservices/golden/" + name + ".png";
    if (std::getenv("KORVA_UPDATE_GOLDENS") != nullptr)
      fs::copy_file(picture, golden, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(fs::exists(golden)) << golden;
    // At most 0.5% of the pixels may differ by more than 8% (anti-aliasing of the text).
    const std::string command = "/usr/bin/compare -metric AE -fuzz 8% '" + picture + "' '" +
                                golden + "' null: 2> '" + picture + ".diff'";
    const int status = std::system(command.c_str());
    std::string differing;
    ReadWholeFile(picture + ".diff", &differing);
    // compare exits 0 (alike) or 1 (different) and prints the count; anything else is an error
    // whose text must not read as a count of 0.
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) <= 1)
        << name << ": " << differing;
    ASSERT_TRUE(!differing.empty() && std::isdigit(static_cast<unsigned char>(differing[0])))
        << name << ": " << differing;
    const double pixels = std::atof(differing.c_str());
    EXPECT_LE(pixels, 0.005 * canvas.Snapshot()->PixelWidth() * canvas.Snapshot()->PixelHeight())
        << name << ": " << differing;
  }
  PlatformValue form = PlatformValue::Dictionary();
};

}  // namespace

TEST_F(SkinSnapshotTest, TabStripWithAPressedTabAndBadges) {
  auto strip = Make("globalnav_portrait",
                    R"({"type": "globalnav_portrait", "hometitle": "Home", "giftingtitle": "Gifts",
                        "challengestitle": "Challenges", "giftingtab": 3, "challengestab": "12",
                        "depressedbutton": "hometab"})",
                    viewkit::Rect(0, 0, 320, 49));
  strip->_badgesEnabled = true;
  Check(*strip, "tab_strip");
}

TEST_F(SkinSnapshotTest, PageCellWithABadgeAndAPressedButton) {
  auto cell = Make("page_row",
                   R"({"type": "page_row", "title": "Weekly challenge",
                       "body": "Beat the squad's best time on the harbour mission.",
                       "count": 7, "depressedbutton": "go"})",
                   viewkit::Rect(0, 0, 320, 60));
  cell->_badgesEnabled = true;
  cell->setDepressedButton(std::string("go"));
  Check(*cell, "page_cell");
}

TEST_F(SkinSnapshotTest, GroupedPageWithABannerAndStretchyRows) {
  auto description =
      std::make_shared<ZQUIDescription>(URL::Parse("https://localhost:1/lite/home.cuid"), 10, 0);
  description->_mainDataDictionary = *ZQJSONRead(R"({"title": "Home", "uitype": "groupedtable",
      "groups": [{"title": "Today", "items": [{"type": "lite_banner"},
        {"type": "stretchy_row", "text": "First row"},
        {"type": "stretchy_row", "text": "A second row whose text runs long enough to wrap onto a second and a third line of the row"},
        {"type": "page_row", "title": "Weekly challenge", "body": "Harbour mission"}]}]})");
  auto model = std::make_shared<PlatformValue>(PlatformValue::Dictionary());
  auto page = ZQGenericTableViewController::initWithUIDescription(
      description, model, nullptr, std::nullopt, std::nullopt, false);
  page->view()->setFrame(viewkit::Rect(0, 0, 320, 360));
  page->tableView()->reloadData();
  page->tableView()->layoutIfNeeded();
  Check(*page->view(), "grouped_page");
}
