// Photo upload preparation on a camera-sized picture (3264 × 2448): cropped square, resized to
// 114 × 114 and encoded as JPEG at quality 0.8 through the page services, against libjpeg alone
// decoding the same picture with its DCT scaling (1/8), cutting the square out and encoding.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdint>
#include <vector>

#include "image/ImageCodecs.h"
#include "playerservices/ui/ZQOverlayPageServices.h"
#include "viewkit/Bitmap.h"

namespace {

constexpr int kWidth = 3264, kHeight = 2448;

// A picture with detail (a gradient with stripes), as RGB rows and as the JPEG the camera made.
struct CameraPicture {
  CameraPicture() {
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
        p[0] = static_cast<uint8_t>(x * 255 / kWidth);
        p[1] = static_cast<uint8_t>(y * 255 / kHeight);
        p[2] = static_cast<uint8_t>(((x / 16 + y / 16) & 1) ? 220 : 40);
      }
    EncodeJPEG(rgb.data(), kWidth, kHeight, 92, &jpeg);
    bitmap = viewkit::Bitmap::Decode(jpeg);
  }
  std::vector<uint8_t> jpeg;
  std::shared_ptr<viewkit::Bitmap> bitmap;
};

const CameraPicture& Picture() {
  static CameraPicture picture;
  return picture;
}

void BM_PhotoUploadPreparation(benchmark::State& state) {
  const CameraPicture& picture = Picture();
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> jpeg = ZQOverlayPageServices::uploadBytesForImage(picture.bitmap);
    bytes = jpeg.size();
    benchmark::DoNotOptimize(jpeg.data());
  }
  state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PhotoUploadPreparation)->Unit(benchmark::kMillisecond);

// The reference: decode at 1/8 (408 × 306), take the centred 306 square, pick 114 × 114 of its
// pixels and encode at 80.
void BM_LibjpegScaledDecodeAndEncode(benchmark::State& state) {
  const CameraPicture& picture = Picture();
  std::vector<uint8_t> scaled, square(114 * 114 * 3), out;
  for (auto _ : state) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, picture.jpeg.data(), static_cast<unsigned long>(picture.jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    scaled.resize(static_cast<size_t>(w) * h * 3);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = &scaled[static_cast<size_t>(info.output_scanline) * w * 3];
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    const int side = w < h ? w : h, x0 = (w - side) / 2, y0 = (h - side) / 2;
    for (int y = 0; y < 114; ++y)
      for (int x = 0; x < 114; ++x) {
        const uint8_t* from =
            &scaled[(static_cast<size_t>(y0 + y * side / 114) * w + x0 + x * side / 114) * 3];
        uint8_t* to = &square[(static_cast<size_t>(y) * 114 + x) * 3];
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
      }
    EncodeJPEG(square.data(), 114, 114, 80, &out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_LibjpegScaledDecodeAndEncode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
