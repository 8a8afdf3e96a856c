// Extracting a theme archive of about 4 MB entry by entry through the zip reader, against
// Info-ZIP's "unzip -o" of the same archive into the same kind of folder.
#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "playerservices/ZipArchive.h"

namespace {

// Creates a temporary folder with 40 generated files, packs them with the zip tool and lists the
// archive's entries through minizip, all once and before any timing. Both benchmarks share this
// static fixture, which removes its folder at exit. An empty archive path marks a failed setup,
// and both benchmarks then skip with an error.
struct Theme {
  Theme() {
    char pattern[] = "/var/tmp/korva-bench-zip-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder = pattern;
    std::filesystem::create_directories(folder + "/src/theme/images");
    // The fixed seed gives the same file contents on every run, so results stay comparable.
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
      // Half compressible text, half noise, like a theme's skins and pictures.
      std::string bytes(100 * 1024, 'a');
      // Overwrites the even positions and leaves 'a' at the odd ones. The total is 40 * 100 KiB =
      // 4,096,000 bytes.
      for (size_t j = 0; j < bytes.size(); j += 2) bytes[j] = static_cast<char>(random());
      std::ofstream(folder + "/src/theme/images/skin" + std::to_string(i) + ".png",
                    std::ios::binary)
          << bytes;
    }
    archive = folder + "/theme.zip";
    // Zipping from inside src makes the entry names start with "theme/" instead of the temporary
    // path.
    if (std::system(("cd '" + folder + "/src' && zip -qr '" + archive + "' theme").c_str()) != 0)
      archive.clear();
    unzFile zip = unzOpen(archive.c_str());
    for (int status = unzGoToFirstFile(zip); zip != nullptr && status == UNZ_OK;
         status = unzGoToNextFile(zip)) {
      char name[512];
      unz_file_info info;
      unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
      // zip -r stores folders too, so the list also holds "theme/" and "theme/images/".
      entries.push_back(name);
    }
    if (zip != nullptr) unzClose(zip);
  }
  ~Theme() {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  std::string folder, archive;
  std::vector<std::string> entries;
};

Theme& GetTheme() {
  static Theme theme;
  return theme;
}

void BM_ZipExtractOurs(benchmark::State& state) {
  Theme& theme = GetTheme();
  if (theme.archive.empty()) return state.SkipWithError("no archive");
  const std::string out = theme.folder + "/ours";
  for (auto _ : state) {
    // Opening is timed along with extracting, since the unzip command also opens the archive on
    // each run.
    ZipArchive zip;
    zip.UnzipOpenFile(theme.archive);
    for (const std::string& entry : theme.entries) zip.UnzipSpecifiedFile(entry, out, true);
  }
}

void BM_ZipExtractUnzip(benchmark::State& state) {
  Theme& theme = GetTheme();
  if (theme.archive.empty()) return state.SkipWithError("no archive");
  const std::string command =
      "unzip -o -qq '" + theme.archive + "' -d '" + theme.folder + "/unzip'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("unzip failed");
}

}  // namespace

BENCHMARK(BM_ZipExtractOurs)
    ->Name("BM_ZipExtract/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ZipExtractUnzip)
    ->Name("BM_ZipExtract/unzip")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
