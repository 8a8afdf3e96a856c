// The generic table page's costs on the test theme: a reload of 50 rows (20 of them stretchy,
// each measured through a throw-away cell) laid out and drawn into the recording and the raster
// canvas, against the same cells built once and drawn without measuring; and a redraw of a
// 20-row page with three remote images a row, which finds each image in the fetch manager's
// cache, against the same draw with each picture found by one std::unordered_map lookup.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "SdkBenchHome.h"
#include "platform/PlatformServices.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/TimeSource.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQSkinnedTableViewCell.h"
#include "playerservices/ui/ZQTheming.h"
#include "viewkit/CairoCanvas.h"
#include "viewkit/RecordingCanvas.h"

namespace {

// Holds the folder and theme that the pages in this file are built on. The reset comes first, and
// the theme is installed before it is made current by name.
struct PageHome : SdkBenchFolder {
  PageHome() : SdkBenchFolder("pages") {
    if (folder.empty()) return;
    ResetPlayerServicesForTests();
    InstallTestTheme();
    ZQTheming::sharedInstance().setCurrentTheme(std::string("lantreltheme"));
  }
};

// The static is built on the first call, so the set-up runs when a page is first made and not at
// program start.
PageHome& GetPageHome() {
  static PageHome home;
  return home;
}

// 50 rows, every second or third one stretchy (20 in all).
PlatformValue FiftyRows() {
  PlatformValue items = PlatformValue::Array();
  int stretchy = 0;
  for (int i = 0; i < 50; ++i) {
    // Picks two rows of every five: 0, 1, 5, 6 and so on to 45 and 46, which makes exactly 20. The
    // cap on stretchy would matter only if the page had more rows.
    if (stretchy < 20 && i % 5 < 2) {
      ++stretchy;
      // The text length varies by row so that the measured heights can differ. Row 0 takes 20
      // characters and row 1 takes 27. Row 21 asks for 47 but gets the whole 42-character string,
      // since substr stops at the end.
      items.Append(PlatformValue::Dictionary(
          {{"type", PlatformValue::String("stretchy_row")},
           {"text", PlatformValue::String("Row " + std::to_string(i) + ": " +
                                          std::string("news from the squad that wraps over lines ")
                                              .substr(0, 20 + (i * 7) % 30))}}));
    } else {
      items.Append(PlatformValue::Dictionary({{"type", PlatformValue::String("page_row")},
                                              {"title", PlatformValue::String("Row title")},
                                              {"body", PlatformValue::String("Body text")}}));
    }
  }
  return PlatformValue::Dictionary(
      {{"groups", PlatformValue::Array({PlatformValue::Dictionary({{"items", items}})})}});
}

// Builds a page without fetching it: the dictionary goes straight into the description, before the
// controller is made from it. The theme must be current by then, hence the call to GetPageHome
// first. Callers choose the height: 4000 for 50 rows leaves 80 a row on average, and 2000 for 20
// rows leaves 100.
std::shared_ptr<ZQGenericTableViewController> MakePage(PlatformValue data, float height) {
  GetPageHome();
  auto description =
      std::make_shared<ZQUIDescription>(URL::Parse("https://localhost:1/lite/bench.cuid"), 10, 0);
  description->_mainDataDictionary = std::move(data);
  auto page = ZQGenericTableViewController::initWithUIDescription(
      description, std::make_shared<PlatformValue>(PlatformValue::Dictionary()), nullptr,
      std::nullopt, std::nullopt, false);
  // Tall enough that every row is on screen and drawn.
  page->view()->setFrame(viewkit::Rect(0, 0, 320, height));
  return page;
}

// Declared without a body, so only the two canvas types specialised below can be used. A further
// canvas needs its own specialisation.
template <class Canvas>
std::unique_ptr<Canvas> NewCanvas(viewkit::Size size);
// A recording has no pixel surface to allocate, so the size is ignored.
template <>
std::unique_ptr<viewkit::RecordingCanvas> NewCanvas(viewkit::Size) {
  return std::make_unique<viewkit::RecordingCanvas>();
}
template <>
std::unique_ptr<viewkit::CairoCanvas> NewCanvas(viewkit::Size size) {
  return std::make_unique<viewkit::CairoCanvas>(size, 1.0f);
}

// Each pass repeats the reload, the layout and the drawing, so the measuring of stretchy rows is
// paid every time. The canvas is also made inside the loop, as in the reference, so its cost falls
// on both sides.
template <class Canvas>
void BM_PageReload(benchmark::State& state) {
  std::shared_ptr<ZQGenericTableViewController> page = MakePage(FiftyRows(), 4000);
  ZQGenericTableView& table = *page->tableView();
  for (auto _ : state) {
    table.reloadData();
    table.layoutIfNeeded();
    std::unique_ptr<Canvas> canvas = NewCanvas<Canvas>(table.bounds().size);
    viewkit::RenderViewTree(table, *canvas);
  }
}

// The same rows as cells built once, stacked at heights known in advance and drawn.
template <class Canvas>
void BM_PageReloadReference(benchmark::State& state) {
  // The real table is laid out once, untimed, only to learn which cells exist and where they sit.
  std::shared_ptr<ZQGenericTableViewController> page = MakePage(FiftyRows(), 4000);
  ZQGenericTableView& table = *page->tableView();
  table.reloadData();
  table.layoutIfNeeded();
  auto root = viewkit::MakeView<viewkit::View>(table.bounds());
  // Only cells on screen are returned, so the page must be tall enough for all 50 rows; otherwise
  // the reference would draw fewer cells than the reload does.
  for (viewkit::TableViewCell* cell : table.visibleCells()) {
    auto* skinned = dynamic_cast<ZQSkinnedTableViewCell*>(cell);
    // The copy shares the original's element and skin description and takes its final frame, so
    // the loop below has nothing left to measure.
    auto copy = viewkit::MakeView<ZQSkinnedTableViewCell>(
        skinned->skinnedView()->uiElement(), skinned->skinnedView()->skinDescription(),
        skinned->reuseIdentifier(), nullptr, false, nullptr);
    copy->setFrame(cell->frame());
    root->addSubview(copy);
  }
  for (auto _ : state) {
    std::unique_ptr<Canvas> canvas = NewCanvas<Canvas>(root->bounds().size);
    viewkit::RenderViewTree(*root, *canvas);
  }
}

// 20 rows of three pictures each, every one with three remote pictures held by the fetch manager.
std::vector<std::string> ImageUrls() {
  std::vector<std::string> urls;
  // The 60 addresses are 20 rows times 3 pictures. ImagePage indexes them by row, so the two
  // counts must change together.
  for (int i = 0; i < 60; ++i)
    urls.push_back("https://localhost:1/img/friend" + std::to_string(i) + ".png");
  return urls;
}

std::shared_ptr<ZQGenericTableViewController> ImagePage() {
  GetPageHome();
  const std::vector<std::string> urls = ImageUrls();
  std::vector<uint8_t> png;
  // Encoded once, and the same bytes serve all 60 images.
  viewkit::Bitmap::Filled({44, 44}, {0.2f, 0.6f, 0.3f, 1})->EncodePNG(&png);
  ZQFetchManager& fetches = ZQFetchManager::sharedInstance();
  PlatformValue items = PlatformValue::Array();
  for (int row = 0; row < 20; ++row) {
    // Row r uses addresses 3r to 3r + 2, so row 0 takes 0 to 2 and row 19 takes 57 to 59, the last
    // in the list.
    items.Append(PlatformValue::Dictionary({{"type", PlatformValue::String("three_images_row")},
                                            {"image1", PlatformValue::String(urls[row * 3])},
                                            {"image2", PlatformValue::String(urls[row * 3 + 1])},
                                            {"image3", PlatformValue::String(urls[row * 3 + 2])}}));
  }
  for (const std::string& url : urls) {
    auto image = std::make_shared<ZQImageData>(URL::Parse(url));
    // Each image is queued like a real fetch and then completed by hand, so no server has to
    // answer. The bytes must be in place before the manager is told of success, because that call
    // handles the finished body.
    fetches.queueServerDataForFetchWithPriority(image, 400, 0);
    image->clearDelegate();
    image->_networkOpInProgress = false;
    image->_receivedData = png;
    fetches.serverDataFinishedNetworkOpWithStatus(*image, ZQNetworkOpSuccess);
  }
  return MakePage(
      PlatformValue::Dictionary(
          {{"groups", PlatformValue::Array({PlatformValue::Dictionary({{"items", items}})})}}),
      2000);
}

// Reload and layout are done before the loop, so a pass covers drawing alone, with its image
// lookups.
void BM_PageImageRedraw(benchmark::State& state) {
  std::shared_ptr<ZQGenericTableViewController> page = ImagePage();
  ZQGenericTableView& table = *page->tableView();
  table.reloadData();
  table.layoutIfNeeded();
  size_t images = 0;
  for (auto _ : state) {
    // A new canvas for each pass keeps the records of earlier draws from piling up and inflating
    // the image count.
    viewkit::RecordingCanvas canvas;
    viewkit::RenderViewTree(table, canvas);
    // The count is taken inside the timed body, and the last pass's value is the one reported.
    images = canvas.OfKind(viewkit::DrawRecord::kImage).size();
  }
  state.counters["images_per_redraw"] = static_cast<double>(images);
}

// The same draw records with each remote picture found by one unordered_map lookup.
void BM_PageImageRedrawReference(benchmark::State& state) {
  // One real draw is recorded first, and the loop replays its records in order. That leaves the
  // drawing calls and picture lookups, without the walk through the view tree.
  std::shared_ptr<ZQGenericTableViewController> page = ImagePage();
  ZQGenericTableView& table = *page->tableView();
  table.reloadData();
  table.layoutIfNeeded();
  viewkit::RecordingCanvas records;
  viewkit::RenderViewTree(table, records);
  std::unordered_map<std::string, std::shared_ptr<viewkit::Bitmap>> pictures;
  // The bitmaps are made in advance with the same size and colour as the cached PNG, so no
  // decoding enters the timed loop.
  for (const std::string& url : ImageUrls())
    pictures[url] = viewkit::Bitmap::Filled({44, 44}, {0.2f, 0.6f, 0.3f, 1});
  ZQTheming& theming = ZQTheming::sharedInstance();
  for (auto _ : state) {
    viewkit::RecordingCanvas canvas;
    for (const viewkit::DrawRecord& r : records.Records()) {
      if (r.kind == viewkit::DrawRecord::kImage) {
        // Only the remote addresses are in the map. An image record with any other source falls
        // through to the theme's own lookup, and one that yields no picture is not drawn.
        auto it = pictures.find(r.source);
        std::shared_ptr<viewkit::Bitmap> picture =
            it != pictures.end() ? it->second : theming.getImageFromPath(r.source);
        if (picture != nullptr) canvas.DrawImage(*picture, r.rect);
      } else if (r.kind == viewkit::DrawRecord::kText) {
        // The font is rebuilt from the recorded size alone, so every text is replayed in the bold
        // system face.
        canvas.DrawText(r.text, r.rect, viewkit::Font::BoldSystem(r.fontSize), r.alignment,
                        r.lineBreakMode);
      } else {
        // Every remaining kind of record is replayed as a filled rectangle in its recorded colour.
        canvas.SetFillColor(r.color);
        canvas.FillRect(r.rect);
      }
    }
  }
}

}  // namespace

// Each reload benchmark runs on both canvases. The recording canvas shows the cost of cells and
// layout without pixels, and the Cairo canvas adds the rasterising.
BENCHMARK(BM_PageReload<viewkit::RecordingCanvas>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageReloadReference<viewkit::RecordingCanvas>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageReload<viewkit::CairoCanvas>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageReloadReference<viewkit::CairoCanvas>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageImageRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageImageRedrawReference)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
