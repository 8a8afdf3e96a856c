// The interface's drawing costs on the test theme: a skinned tab strip and a 20-row page drawn
// into the recording and the raster canvas (pictures decoded from disk on every draw, as the
// theme loads them) against the same draw calls replayed with pictures decoded once, and
// against libpng decoding those pictures once each; 50 stretchy rows measured through a
// throw-away cell each against the text layout alone; the fixture theme extracted file by file
// through the theme against `unzip -o` of the same archive.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "SdkBenchHome.h"
#include "image/Image.h"
#include "image/ImageCodecs.h"
#include "platform/PlatformServices.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/TimeSource.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ui/ZQSkinnedTableViewCell.h"
#include "playerservices/ui/ZQSkinnedView.h"
#include "playerservices/ui/ZQTheming.h"
#include "viewkit/CairoCanvas.h"
#include "viewkit/RecordingCanvas.h"

namespace {

// Builds skinned views from inline JSON and a fixture theme, then times drawing them, measuring
// rows and extracting the theme's files. A function-local static home holds the folder, the theme
// setup and the form data that the benchmarks share, so the first caller pays for it before its
// timed loop. The drawing benchmarks get their view from one factory. The reference runs first
// capture that view's draw records and decoded pictures, so their loops repeat only the drawing or
// only the decoding. The extraction benchmark empties the theme's root folder, and it is
// registered after those that draw.
std::string Archive() {
  return std::string(KORVA_BINARY_DIR) + "/fixtures/themes/lantreltheme.lantreltheme";
}

struct Home : SdkBenchFolder {
  Home() : SdkBenchFolder("skins") {
    // With no folder the setup stops here: the services are not reset and no theme is installed or
    // selected.
    if (folder.empty()) return;
    ResetPlayerServicesForTests();
    InstallTestTheme();
    ZQTheming::sharedInstance().setCurrentTheme(std::string("lantreltheme"));
  }
  // Views and cells are handed the address of this value, so it lives in the static home and not
  // in the function that makes them.
  PlatformValue form = PlatformValue::Dictionary();
};

// Constructed on the first call and kept until exit. Every benchmark that needs the theme must
// come through here before it uses the theming instance.
Home& GetHome() {
  static Home home;
  return home;
}

std::shared_ptr<viewkit::View> Make(int which) {
  Home& home = GetHome();
  ZQTheming& theming = ZQTheming::sharedInstance();
  // 0 is the tab strip and any other value the page. The numbers come from the registered Arg
  // values and also index kNames, so the three must keep the same order.
  if (which == 0) {
    auto strip = viewkit::MakeView<ZQSkinnedView>(
        std::make_shared<PlatformValue>(*ZQJSONRead(
            R"({"type": "globalnav_portrait", "hometitle": "Home", "giftingtitle": "Gifts",
                "challengestitle": "Challenges", "giftingtab": 3, "depressedbutton": "hometab"})")),
        theming.getSkinDescription("globalnav_portrait"), viewkit::Rect(0, 0, 320, 49), &home.form,
        false);
    strip->_badgesEnabled = true;
    return strip;
  }
  // The height is 20 rows of 60: the last row, number 19, starts at 19 * 60 = 1140 and ends at
  // 1200.
  auto page = viewkit::MakeView<viewkit::View>(viewkit::Rect(0, 0, 320, 1200));
  for (int row = 0; row < 20; ++row) {
    auto view = viewkit::MakeView<ZQSkinnedView>(
        std::make_shared<PlatformValue>(*ZQJSONRead(
            R"({"type": "page_row", "title": "Row title", "body": "Two lines of body text for the row", "count": 2})")),
        theming.getSkinDescription("page_row"), viewkit::Rect(0, row * 60.0f, 320, 60), &home.form,
        false);
    view->_badgesEnabled = true;
    page->addSubview(view);
  }
  return page;
}

// The draw calls of one pass, replayed with pictures decoded once: the drawing alone.
struct Replay {
  // Draws the view once into the recorder, then loads each distinct picture source once. A source
  // drawn by all 20 rows therefore gives 20 records but one map entry. A load that returns null is
  // stored as well, so it is not tried again.
  explicit Replay(viewkit::View& view) {
    viewkit::RenderViewTree(view, records);
    ZQTheming& theming = ZQTheming::sharedInstance();
    for (const viewkit::DrawRecord& r : records.Records())
      if (r.kind == viewkit::DrawRecord::kImage && pictures.count(r.source) == 0)
        pictures[r.source] = theming.doGetImageFromPath(r.source, true);
  }
  // Walks the records in their drawn order, so overlapping calls land as in the real pass. A
  // record that is neither text nor an image with a loaded picture only sets the fill colour.
  void Into(viewkit::Canvas& canvas) {
    for (const viewkit::DrawRecord& r : records.Records()) {
      canvas.SetFillColor(r.color);
      if (r.kind == viewkit::DrawRecord::kImage && pictures[r.source] != nullptr)
        canvas.DrawImage(*pictures[r.source], r.rect);
      else if (r.kind == viewkit::DrawRecord::kText)
        canvas.DrawText(r.text, r.rect, viewkit::Font::BoldSystem(r.fontSize), r.alignment,
                        r.lineBreakMode);
    }
  }
  viewkit::RecordingCanvas records;
  std::map<std::string, ZQImage> pictures;
};

// Labels indexed by the benchmark argument, in the order that Make uses.
const char* const kNames[] = {"tabstrip", "page20"};

void BM_SkinDrawRecording(benchmark::State& state) {
  std::shared_ptr<viewkit::View> view = Make(static_cast<int>(state.range(0)));
  // decodedBytes is a running total on the shared instance, so it is sampled after the view is
  // built, and only growth during the loop counts. Growth of 40,000 bytes over 20 iterations is
  // reported as 2,000 per draw.
  const size_t before = ZQTheming::sharedInstance().decodedBytes();
  for (auto _ : state) {
    // A new canvas for each iteration: a shared one would carry the records of earlier draws into
    // the next.
    viewkit::RecordingCanvas canvas;
    viewkit::RenderViewTree(*view, canvas);
    benchmark::DoNotOptimize(canvas.Records().size());
  }
  state.counters["png_bytes_per_draw"] =
      static_cast<double>(ZQTheming::sharedInstance().decodedBytes() - before) /
      static_cast<double>(state.iterations());
  state.SetLabel(kNames[state.range(0)]);
}

void BM_SkinDrawCairo(benchmark::State& state) {
  std::shared_ptr<viewkit::View> view = Make(static_cast<int>(state.range(0)));
  const size_t before = ZQTheming::sharedInstance().decodedBytes();
  for (auto _ : state) {
    // The canvas is made inside the timed loop, as in the replay benchmark, so both carry the same
    // setup cost and their difference comes from the drawing and the picture loading.
    viewkit::CairoCanvas canvas(view->bounds().size, 2.0f);
    viewkit::RenderViewTree(*view, canvas);
  }
  state.counters["png_bytes_per_draw"] =
      static_cast<double>(ZQTheming::sharedInstance().decodedBytes() - before) /
      static_cast<double>(state.iterations());
  state.SetLabel(kNames[state.range(0)]);
}

void BM_SkinDrawCairoReplay(benchmark::State& state) {
  std::shared_ptr<viewkit::View> view = Make(static_cast<int>(state.range(0)));
  // Built before the loop, which keeps the recording pass and the picture loading out of the
  // measured time.
  Replay replay(*view);
  for (auto _ : state) {
    viewkit::CairoCanvas canvas(view->bounds().size, 2.0f);
    replay.Into(canvas);
  }
}

void BM_SkinDrawDecodeOnce(benchmark::State& state) {
  std::shared_ptr<viewkit::View> view = Make(static_cast<int>(state.range(0)));
  // Used here only for its list of distinct picture sources; its draw records are not replayed.
  Replay replay(*view);
  // The encoded bytes are fetched before timing starts, so the loop measures decoding without file
  // access. A source that yields no data is left out.
  std::vector<std::vector<uint8_t>> files;
  for (const auto& [source, picture] : replay.pictures)
    if (auto bytes = ZQTheming::sharedInstance().getDataFromThemeForFilePath(source, true))
      files.push_back(*bytes);
  for (auto _ : state)
    for (const std::vector<uint8_t>& bytes : files) {
      // The callback learns the size and format from the decoder, allocates the image and points
      // the target view at its pixels. The owner is declared outside the callback because the
      // pixels must stay alive until DecodePNG returns.
      std::unique_ptr<Image> image;
      DecodePNG(bytes.data(), bytes.size(), [&image](int w, int h, int format, ImageView* target) {
        image = std::make_unique<Image>(w, h, format);
        *target = *image;
        return true;
      });
    }
}

// Gives the same strings on every call, so both row benchmarks measure equal text. The cut length
// runs from 20 to 59: row 0 keeps 20 characters and row 3 keeps 20 + 21 = 41. The sentence has 53
// characters, so row 5, which asks for 55, gets it whole.
std::vector<std::string> StretchyTexts() {
  std::vector<std::string> texts;
  for (int i = 0; i < 50; ++i)
    texts.push_back("Row " + std::to_string(i) + ": " +
                    std::string("a message from the squad that wraps over a few lines ")
                        .substr(0, 20 + (i * 7) % 40));
  return texts;
}

void BM_StretchyRowsCells(benchmark::State& state) {
  Home& home = GetHome();
  const std::vector<std::string> texts = StretchyTexts();
  // Looked up once outside the loop, so the timing covers the element, the cell and its height but
  // not the skin lookup.
  ZQSkin skin = ZQTheming::sharedInstance().getSkinDescription("stretchy_row");
  for (auto _ : state) {
    float total = 0;
    for (const std::string& text : texts) {
      auto element = std::make_shared<PlatformValue>(
          PlatformValue::Dictionary({{"type", PlatformValue::String("stretchy_row")},
                                     {"text", PlatformValue::String(text)}}));
      // Each row gets a cell of its own that is dropped right after its height is read, so no
      // measurement is reused between rows.
      auto cell = viewkit::MakeView<ZQSkinnedTableViewCell>(element, skin, "stretchy_row",
                                                            &home.form, false, nullptr);
      total += cell->determineHeightForRow();
    }
    benchmark::DoNotOptimize(total);
  }
}

// Sums the heights of the same strings without making elements, cells or skins. What the cell
// benchmark takes beyond this is the cost of the cells.
void BM_StretchyRowsLayout(benchmark::State& state) {
  const std::vector<std::string> texts = StretchyTexts();
  for (auto _ : state) {
    float total = 0;
    for (const std::string& text : texts)
      total += viewkit::TextMetrics::SizeOfText(text, viewkit::Font::BoldSystem(13), {300, 0},
                                                viewkit::kLineBreakWordWrap)
                   .height;
    benchmark::DoNotOptimize(total);
  }
}

std::vector<std::string> ThemeFiles() {
  std::vector<std::string> files;
  // Unpacked into a folder of its own, so that making the list does not put files where the theme
  // extracts them. The -o flag lets a repeated call overwrite the earlier listing without a
  // prompt.
  const std::string root = GetHome().folder + "/listing";
  std::system(("unzip -o -qq '" + Archive() + "' -d '" + root + "'").c_str());
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/lantreltheme"))
    if (entry.is_regular_file())
      files.push_back(std::filesystem::relative(entry.path(), root + "/lantreltheme").string());
  return files;
}

void BM_ThemeExtractOurs(benchmark::State& state) {
  GetHome();
  const std::vector<std::string> files = ThemeFiles();
  for (auto _ : state) {
    state.PauseTiming();
    // With the clock stopped, the instance is released and the theme's root folder emptied, so
    // each iteration has to extract again instead of finding the files of the previous one.
    ZQTheming::releaseSharedInstance();
    ZQTheming::deleteFilesInFolder(ZQTheming::sharedInstance().themeRootPath());
    state.ResumeTiming();
    // Fetched again in each iteration, because a reference from before the release must not be
    // used. Selecting the theme is part of the measured time.
    ZQTheming& theming = ZQTheming::sharedInstance();
    theming.setCurrentTheme(std::string("lantreltheme"));
    for (const std::string& file : files)
      benchmark::DoNotOptimize(theming.getDataFromThemeForFilePath(file, true));
  }
  state.counters["files"] = static_cast<double>(files.size());
}

void BM_ThemeExtractUnzip(benchmark::State& state) {
  const std::string out = GetHome().folder + "/unzipped";
  const std::string command = "unzip -o -qq '" + Archive() + "' -d '" + out + "'";
  for (auto _ : state) {
    state.PauseTiming();
    // Removed with the clock stopped, so unzip creates its files each time instead of overwriting
    // them.
    std::filesystem::remove_all(out);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("unzip failed");
  }
}

}  // namespace

BENCHMARK(BM_SkinDrawCairo)
    ->Name("BM_SkinDrawCairo/ours")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinDrawCairoReplay)
    ->Name("BM_SkinDrawCairo/decoded_once")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinDrawDecodeOnce)
    ->Name("BM_SkinDrawCairo/libpng_decode_once")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinDrawRecording)
    ->Name("BM_SkinDrawRecording/ours")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
// The same decode function is registered a second time under the recording group's name, which
// gives that group its own reference line.
BENCHMARK(BM_SkinDrawDecodeOnce)
    ->Name("BM_SkinDrawRecording/libpng_decode_once")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchyRowsCells)->Name("BM_StretchyRows/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchyRowsLayout)
    ->Name("BM_StretchyRows/layout_alone")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThemeExtractOurs)
    ->Name("BM_ThemeExtract/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Wall time is needed here: unzip runs in a child process, whose CPU time is not in the benchmark
// thread's own. The extraction above uses it too, so the two figures compare.
BENCHMARK(BM_ThemeExtractUnzip)
    ->Name("BM_ThemeExtract/unzip")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
