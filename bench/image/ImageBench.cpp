// Pixel conversion, bilinear scaling and the block decoders against same-run references:
// pixman for conversion and scaling, libsquish for DXT decoding, libpng and libjpeg driven
// directly for the codecs. PVRTC has no reference (no library decodes it here): Mtexel/s only.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <pixman.h>
#include <png.h>
#include <squish.h>

#include <cstring>
#include <random>
#include <vector>

#include "image/Image.h"
#include "image/ImageCodecs.h"
#include "image/TextureFormat.h"

namespace {

// Side in pixels of every square image here except the scaling ones. It is a multiple of 4, so
// block formats split evenly: 512 / 4 gives 128 x 128 blocks.
constexpr int kSide = 512;

// The fixed default seed gives the "ours" run and its reference the same bytes, so both do the
// same work. Each 32-bit draw is cut to its low 8 bits.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// The engine formats name channels in byte order, while pixman names them from the top bits of a
// native word, so on a little-endian machine the names read reversed: bytes A, R, G, B form the
// word b8g8r8a8. RGB565 is one 16-bit word in both. Anything unlisted falls to the RGBA32 mapping,
// so a new format in ConvertArgs needs its own case here.
pixman_format_code_t Pixman(int format) {
  switch (format) {
    case kTexFormatRGB24:
      return PIXMAN_b8g8r8;
    case kTexFormatARGB32:
      return PIXMAN_b8g8r8a8;
    case kTexFormatRGB565:
      return PIXMAN_r5g6b5;
    case kTexFormatBGRA32:
      return PIXMAN_a8r8g8b8;
    default:
      return PIXMAN_a8b8g8r8;
  }
}

// Format pairs the uploads and pixel reads convert between.
void ConvertArgs(benchmark::internal::Benchmark* b) {
  // Each pair is source then target, read back as range(0) and range(1).
  b->Args({kTexFormatARGB32, kTexFormatRGBA32})
      ->Args({kTexFormatBGRA32, kTexFormatRGBA32})
      ->Args({kTexFormatRGB24, kTexFormatRGBA32})
      ->Args({kTexFormatRGBA32, kTexFormatRGB565});
}

void BM_Convert_ours(benchmark::State& state) {
  const int from = static_cast<int>(state.range(0)), to = static_cast<int>(state.range(1));
  // Both buffers are sized for 4 bytes per pixel, the widest format in the pairs; RGB24 and RGB565
  // images leave the end unused.
  std::vector<uint8_t> src = RandomBytes(kSide * kSide * 4), dst(kSide * kSide * 4);
  ImageView source(kSide, kSide, ComputeRowBytes(kSide, from), from, src.data());
  ImageView target(kSide, kSide, ComputeRowBytes(kSide, to), to, dst.data());
  for (auto _ : state) {
    target.BlitImage(source);
    // Marks the output as used, so the compiler cannot drop the pixel writes as dead.
    benchmark::DoNotOptimize(dst.data());
  }
  // Items are pixels, so the reported rate is texels per second. The iteration count is 64-bit and
  // comes first, which keeps the whole product in 64 bits.
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_Convert_reference(benchmark::State& state) {
  const int from = static_cast<int>(state.range(0)), to = static_cast<int>(state.range(1));
  std::vector<uint8_t> src = RandomBytes(kSide * kSide * 4), dst(kSide * kSide * 4);
  // pixman works directly on the caller's memory, so the vectors must outlive the images. It takes
  // the stride in bytes but wants a multiple of 4; 512 RGB24 pixels take 1536 bytes, which fits.
  pixman_image_t* s =
      pixman_image_create_bits(Pixman(from), kSide, kSide, reinterpret_cast<uint32_t*>(src.data()),
                               ComputeRowBytes(kSide, from));
  pixman_image_t* d =
      pixman_image_create_bits(Pixman(to), kSide, kSide, reinterpret_cast<uint32_t*>(dst.data()),
                               ComputeRowBytes(kSide, to));
  for (auto _ : state) {
    // OP_SRC replaces the target instead of blending over it, so the random alpha values do not
    // affect the result and the call is a plain format conversion. There is no mask, and the zeros
    // are the source, mask and target offsets.
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kSide, kSide);
    benchmark::DoNotOptimize(dst.data());
  }
  // Drops the only reference to each image; the pixel memory stays with the vectors.
  pixman_image_unref(s);
  pixman_image_unref(d);
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_Convert_ours)->Name("BM_Convert/ours")->Apply(ConvertArgs);
BENCHMARK(BM_Convert_reference)->Name("BM_Convert/reference")->Apply(ConvertArgs);

// Bilinear scaling of RGBA32: the NPOT upload's 1000 x 600 -> 1024 x 1024 and a mip step.
void ScaleArgs(benchmark::internal::Benchmark* b) {
  // Source width and height, then target width and height. The first case enlarges both axes by
  // different factors, the second halves both.
  b->Args({1000, 600, 1024, 1024})->Args({1024, 1024, 512, 512});
}

void BM_Scale_ours(benchmark::State& state) {
  const int sw = static_cast<int>(state.range(0)), sh = static_cast<int>(state.range(1));
  const int dw = static_cast<int>(state.range(2)), dh = static_cast<int>(state.range(3));
  std::vector<uint8_t> src = RandomBytes(static_cast<size_t>(sw) * sh * 4);
  std::vector<uint8_t> dst(static_cast<size_t>(dw) * dh * 4);
  ImageView source(sw, sh, sw * 4, kTexFormatRGBA32, src.data());
  ImageView target(dw, dh, dw * 4, kTexFormatRGBA32, dst.data());
  for (auto _ : state) {
    target.BlitImage(source, kImageBlitBilinearScale);
    benchmark::DoNotOptimize(dst.data());
  }
  // Counts target pixels, not source pixels: the 1000 x 600 case scores 1024 * 1024 = 1,048,576
  // per iteration.
  state.SetItemsProcessed(state.iterations() * dw * dh);
}

void BM_Scale_reference(benchmark::State& state) {
  const int sw = static_cast<int>(state.range(0)), sh = static_cast<int>(state.range(1));
  const int dw = static_cast<int>(state.range(2)), dh = static_cast<int>(state.range(3));
  std::vector<uint8_t> src = RandomBytes(static_cast<size_t>(sw) * sh * 4);
  std::vector<uint8_t> dst(static_cast<size_t>(dw) * dh * 4);
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8b8g8r8, sw, sh,
                                               reinterpret_cast<uint32_t*>(src.data()), sw * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8b8g8r8, dw, dh,
                                               reinterpret_cast<uint32_t*>(dst.data()), dw * 4);
  pixman_transform_t t;
  // pixman's transform maps target coordinates back to the source, so the factor is source over
  // target: 1024 / 512 gives 2.0 for the halving. Values are 16.16 fixed point, and 1000 / 1024
  // becomes exactly 64000, so no rounding creeps in.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(sw) / dw),
                              pixman_double_to_fixed(static_cast<double>(sh) / dh));
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // Bilinear samples at the border reach past the source. PAD repeats the edge pixel there;
  // without it pixman would mix in transparent black.
  pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, dw, dh);
    benchmark::DoNotOptimize(dst.data());
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  state.SetItemsProcessed(state.iterations() * dw * dh);
}
BENCHMARK(BM_Scale_ours)->Name("BM_BilinearScale/ours")->Apply(ScaleArgs);
BENCHMARK(BM_Scale_reference)->Name("BM_BilinearScale/reference")->Apply(ScaleArgs);

// DXT decoding of a 512 x 512 image.
void DXTArgs(benchmark::internal::Benchmark* b) { b->Arg(kTexFormatDXT1)->Arg(kTexFormatDXT5); }
// Compresses the same noise for both decoders, outside their timed loops. A format other than DXT1
// is treated as DXT5.
std::vector<uint8_t> DXTBlocks(int format) {
  const int flags = format == kTexFormatDXT1 ? squish::kDxt1 : squish::kDxt5;
  std::vector<uint8_t> rgba = RandomBytes(kSide * kSide * 4);
  // DXT1 stores 8 bytes per 4 x 4 block and DXT5 stores 16, so the 16,384 blocks take 131,072 or
  // 262,144 bytes.
  std::vector<uint8_t> blocks(
      static_cast<size_t>(squish::GetStorageRequirements(kSide, kSide, flags)));
  // Range fit is squish's quick, coarser method, which is enough because only decoding is timed.
  squish::CompressImage(rgba.data(), kSide, kSide, blocks.data(), flags | squish::kColourRangeFit);
  return blocks;
}
void BM_DXT_ours(benchmark::State& state) {
  const int format = static_cast<int>(state.range(0));
  const std::vector<uint8_t> blocks = DXTBlocks(format);
  std::vector<uint8_t> out(kSide * kSide * 4);
  for (auto _ : state) {
    DecompressNativeTextureFormat(format, kSide, kSide, blocks.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
void BM_DXT_reference(benchmark::State& state) {
  const int format = static_cast<int>(state.range(0));
  const std::vector<uint8_t> blocks = DXTBlocks(format);
  std::vector<uint8_t> out(kSide * kSide * 4);
  // Must agree with the choice in DXTBlocks: the blocks carry no format tag, so a mismatch would
  // misread them.
  const int flags = format == kTexFormatDXT1 ? squish::kDxt1 : squish::kDxt5;
  for (auto _ : state) {
    squish::DecompressImage(out.data(), kSide, kSide, blocks.data(), flags);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_DXT_ours)->Name("BM_DXTDecode/ours")->Apply(DXTArgs);
BENCHMARK(BM_DXT_reference)->Name("BM_DXTDecode/reference")->Apply(DXTArgs);

void BM_PVRTC_ours(benchmark::State& state) {
  const int format = static_cast<int>(state.range(0));
  // Random bytes stand in for compressed data, with no encoder involved; the length follows the
  // format, as the two PVRTC rates differ.
  const std::vector<uint8_t> data =
      RandomBytes(static_cast<size_t>(ComputeImageSize(kSide, kSide, format)));
  std::vector<uint8_t> out(kSide * kSide * 4);
  for (auto _ : state) {
    DecompressNativeTextureFormat(format, kSide, kSide, data.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PVRTC_ours)
    ->Name("BM_PVRTCDecode/ours")
    ->Arg(kTexFormatPVRTC4_RGBA)
    ->Arg(kTexFormatPVRTC2_RGBA);

// A smooth 512 x 512 picture as PNG (level 1) and as JPEG (quality 90).
std::vector<uint8_t> Picture(bool png) {
  Image image(kSide, kSide, kTexFormatRGB24);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Asks for each row's address instead of assuming rows lie back to back.
      uint8_t* t = image.GetRowPtr(y) + x * 3;
      // Red and green are ramps that wrap at 256, so the picture is four equal 256 x 256 tiles. At
      // x = 300, y = 5 the bytes are 44, 5 and 41.
      t[0] = static_cast<uint8_t>(x), t[1] = static_cast<uint8_t>(y),
      t[2] = static_cast<uint8_t>((x ^ y) & 0xFF);
    }
  std::vector<uint8_t> bytes;
  if (png) {
    EncodeImageToPNG(image, &bytes);
    return bytes;
  }
  jpeg_compress_struct c;
  jpeg_error_mgr error;
  // The error manager must be in place before the create call, which may already report through
  // it.
  c.err = jpeg_std_error(&error);
  jpeg_create_compress(&c);
  // A null pointer and zero size make jpeg_mem_dest allocate the buffer itself and enlarge it as
  // needed.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = kSide;
  c.image_height = kSide;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // Defaults depend on the input colour space, so that is set first; the quality comes after,
  // since the defaults would overwrite it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = image.GetRowPtr(static_cast<int>(c.next_scanline));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  // The pointer and size are final only after jpeg_finish_compress. Destroying the compressor does
  // not release this buffer, hence the separate free.
  bytes.assign(out, out + size);
  jpeg_destroy_compress(&c);
  free(out);
  return bytes;
}

void BM_DecodeJPEG_ours(benchmark::State& state) {
  const std::vector<uint8_t> jpeg = Picture(false);
  Image image(kSide, kSide, kTexFormatRGB24);
  // The decoder calls this to get its destination. It ignores the three integers and supplies the
  // same image each time, allocated before the loop.
  auto target = [&image](int, int, int, ImageView* view) {
    *view = image;
    return true;
  };
  for (auto _ : state) benchmark::DoNotOptimize(DecodeJPEG(jpeg.data(), jpeg.size(), target));
  // Bytes are those of the compressed file, so this rate cannot be compared with the texel rates
  // above.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(jpeg.size()));
}
// The library alone: scanlines into a buffer, no row flipping.
void BM_DecodeJPEG_reference(benchmark::State& state) {
  const std::vector<uint8_t> jpeg = Picture(false);
  std::vector<uint8_t> pixels(kSide * kSide * 3);
  for (auto _ : state) {
    // Creating and destroying the decompressor is timed on purpose with each pass, as one whole
    // file is decoded per iteration.
    jpeg_decompress_struct d;
    jpeg_error_mgr error;
    d.err = jpeg_std_error(&error);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), jpeg.size());
    jpeg_read_header(&d, TRUE);
    // Goes between reading the header, which picks a default output space, and starting
    // decompression, which fixes it.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = &pixels[d.output_scanline * kSide * 3];
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(jpeg.size()));
}
BENCHMARK(BM_DecodeJPEG_ours)->Name("BM_DecodeJPEG/ours");
BENCHMARK(BM_DecodeJPEG_reference)->Name("BM_DecodeJPEG/reference");

void BM_DecodePNG_ours(benchmark::State& state) {
  const std::vector<uint8_t> png = Picture(true);
  // ARGB32 matches the reference's PNG_FORMAT_ARGB, so both expand the RGB file to four channels.
  Image image(kSide, kSide, kTexFormatARGB32);
  auto target = [&image](int, int, int, ImageView* view) {
    *view = image;
    return true;
  };
  for (auto _ : state) benchmark::DoNotOptimize(DecodePNG(png.data(), png.size(), target));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(png.size()));
}
// libpng's simplified reader into an ARGB buffer.
void BM_DecodePNG_reference(benchmark::State& state) {
  const std::vector<uint8_t> png = Picture(true);
  std::vector<uint8_t> pixels(kSide * kSide * 4);
  for (auto _ : state) {
    png_image image;
    // libpng requires the struct zeroed, with the version set, before the read begins.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, png.data(), png.size());
    // The begin call fills in the file's own format; overwriting it here requests the conversion.
    image.format = PNG_FORMAT_ARGB;
    // A stride of 0 means tightly packed rows, here 2048 bytes. This call also releases the
    // reader's state, so no separate free follows.
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(png.size()));
}
BENCHMARK(BM_DecodePNG_ours)->Name("BM_DecodePNG/ours");
BENCHMARK(BM_DecodePNG_reference)->Name("BM_DecodePNG/reference");

}  // namespace

BENCHMARK_MAIN();
