/*
 * Decodes JPEG and PNG data from memory into pixels that a callback supplies, and encodes RGB rows
 * as JPEG and image views as PNG into byte vectors. An entry point checks its arguments, creates
 * the library's objects and calls a helper that holds the setjmp; the helper returns false when a
 * library error jumps back, so the entry point can release those objects on either outcome. The
 * decoders read the header and set up the output layout first, then ask the callback for a view,
 * and start on the rows once its size is confirmed. Files store the top row first and views the
 * bottom row first, so the row order is turned round wherever a view is involved.
 */
#include "image/ImageCodecs.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "image/Image.h"
#include "image/TextureFormat.h"

namespace {

// ---- JPEG ----

struct JPEGError {
  // Has to stay the first member: OnJPEGError receives a pointer to this manager and casts it to
  // the enclosing struct to reach the jump buffer.
  jpeg_error_mgr manager;
  // Filled by setjmp in the helper that runs the library, and valid only until that helper
  // returns.
  jmp_buf jump;
};

// Takes the place of the library's error_exit, which must not return and by default ends the
// process.
void OnJPEGError(j_common_ptr info) {
  (*info->err->output_message)(info);  // the library's own message, then back to the caller
  // The waiting setjmp returns a second time, now with 1, and its function reports failure.
  std::longjmp(reinterpret_cast<JPEGError*>(info->err)->jump, 1);
}

// The part of a JPEG decode between setjmp and the library's jumps; no object with a
// destructor lives in this frame.
bool RunJPEGDecode(jpeg_decompress_struct* info, const DecodeTarget& target) {
  // With TRUE a stream that holds tables but no picture is an error, so a normal return means
  // there is a size to read.
  jpeg_read_header(info, TRUE);
  // Set before the dimensions are calculated, because output_components follows from the output
  // colour space.
  if (info->num_components == 3) info->out_color_space = JCS_RGB;
  // The target decides on the size before decompression starts: starting takes the memory of
  // the whole picture and, for a progressive file, decodes every scan, which a few bytes that
  // declare a huge picture would otherwise cost even when the target refuses it.
  jpeg_calc_output_dimensions(info);
  const int width = static_cast<int>(info->output_width);
  const int height = static_cast<int>(info->output_height);
  const int components = info->output_components;
  // The row buffer's size is computed below as a 32-bit product, so a wider row is refused here,
  // before the multiplication could wrap.
  if (static_cast<uint64_t>(info->output_width) * static_cast<uint64_t>(components) >
      std::numeric_limits<uint32_t>::max())
    return false;
  // The copy loop handles three samples or one; a four-component picture, for example, stops here
  // before the target is asked for memory.
  if (components != 3 && components != 1) return false;
  ImageView view;
  // Rows are written by the file's dimensions, so a view of another size would send the writes
  // outside its pixels.
  if (!target(width, height, kTexFormatRGB24, &view) || !view.IsValid() ||
      view.GetWidth() != width || view.GetHeight() != height)
    return false;
  jpeg_start_decompress(info);
  // Starting computes the output dimensions again; the view was sized from the earlier values, so
  // they have to agree.
  if (static_cast<int>(info->output_width) != width ||
      static_cast<int>(info->output_height) != height || info->output_components != components)
    return false;
  // One row from the library's per-image pool, which is released with the decoder, also after an
  // error has jumped out of this function.
  JSAMPARRAY line = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                               info->output_width * components, 1);
  // The scanline counter advances inside jpeg_read_scanlines while row runs down: in a picture of
  // height 3, scanlines 0, 1, 2 land in view rows 2, 1, 0.
  for (int row = height - 1; info->output_scanline < info->output_height; --row) {
    jpeg_read_scanlines(info, line, 1);
    uint8_t* out = view.GetRowPtr(row);
    const uint8_t* in = line[0];
    if (components == 3) {
      std::memcpy(out, in, static_cast<size_t>(width) * 3);
    } else {
      for (int x = 0; x < width; ++x) out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = in[x];
    }
  }
  // An error raised here still fails the decode, although the rows are already in the target.
  jpeg_finish_decompress(info);
  return true;
}

// The library's errors jump back here; nothing in this frame changes after setjmp.
bool DecodeJPEGInsideJump(jpeg_decompress_struct* info, JPEGError* error, const uint8_t* data,
                          size_t size, const DecodeTarget& target) {
  if (setjmp(error->jump) != 0) return false;
  // The library reads straight from data, which therefore has to outlive the decode.
  jpeg_mem_src(info, data, static_cast<unsigned long>(size));
  return RunJPEGDecode(info, target);
}

// Compression of rows of RGB24, top row first, into a buffer the library grows; the buffer is
// the library's (freed by the caller) and nothing in this frame changes after setjmp.
bool EncodeJPEGInsideJump(jpeg_compress_struct* info, JPEGError* error, const uint8_t* rgb,
                          int width, int height, int quality, unsigned char** buffer,
                          unsigned long* size) {
  if (setjmp(error->jump) != 0) return false;
  jpeg_mem_dest(info, buffer, size);
  info->image_width = static_cast<JDIMENSION>(width);
  info->image_height = static_cast<JDIMENSION>(height);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  // Needs in_color_space already set, since the defaults for the file's colour space are chosen
  // from it.
  jpeg_set_defaults(info);
  // Follows jpeg_set_defaults, which would otherwise put its own quality back; TRUE keeps the
  // quantisation values within the baseline limit of 255.
  jpeg_set_quality(info, quality, TRUE);
  jpeg_start_compress(info, TRUE);
  while (info->next_scanline < info->image_height) {
    // Rows are packed without padding: at width 10, scanline 2 starts at byte 60. The cast
    // satisfies the library's non-const row type.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(info->next_scanline) *
                                                  static_cast<size_t>(width) * 3);
    jpeg_write_scanlines(info, &row, 1);
  }
  // Flushes the remaining data and stores the final buffer address and length through the pointers
  // given to jpeg_mem_dest.
  jpeg_finish_compress(info);
  return true;
}

// ---- PNG ----

struct PNGSource {
  // The next unread byte of the caller's memory, advanced by ReadPNGBytes.
  const uint8_t* data;
  // How many bytes remain from data onwards.
  size_t left;
};

// Must deliver exactly count bytes; when fewer are left, png_error leaves by a jump and nothing is
// copied.
void ReadPNGBytes(png_structp png, png_bytep out, png_size_t count) {
  PNGSource* source = static_cast<PNGSource*>(png_get_io_ptr(png));
  if (count > source->left) png_error(png, "Read past the end of the PNG data");
  std::memcpy(out, source->data, count);
  source->data += count;
  source->left -= count;
}

// Drops decode warnings, which libpng would print if it were given no handler.
void IgnorePNGWarning(png_structp, png_const_charp) {}

bool RunPNGDecode(png_structp png, png_infop info, const DecodeTarget& target,
                  png_bytep** rowsOut) {
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  // The transformations from here to the gamma step together bring the file's pixel layouts to
  // four bytes: alpha, red, green, blue.
  png_set_strip_16(png);
  png_set_packing(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (transparency) png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  // Moves an existing alpha in front of the colours; pictures without one get 255 in the same
  // place from the filler below.
  png_set_swap_alpha(png);
  if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency)
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
  double fileGamma = 0;
  // A file gamma of 0.5 times 2.0 is 1, which leaves the samples as they are.
  if (png_get_gAMA(png, info, &fileGamma)) png_set_gamma(png, 2.0, fileGamma);
  png_set_interlace_handling(png);
  // Applies the requested transformations to info, so the row size tested next is that of the
  // output and not of the file.
  png_read_update_info(png, info);
  // Sizes must fit the int parameters of the target, and a row must be four bytes a texel, as the
  // view's format requires.
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || png_get_rowbytes(png, info) != width * 4)
    return false;

  ImageView view;
  if (!target(static_cast<int>(width), static_cast<int>(height), kTexFormatARGB32, &view) ||
      !view.IsValid() || view.GetWidth() != static_cast<int>(width) ||
      view.GetHeight() != static_cast<int>(height))
    return false;
  // Handed to the caller at once through rowsOut, so that DecodePNG can free the table even if
  // reading the image ends in a jump.
  png_bytep* rows = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * height));
  *rowsOut = rows;
  // Points the file's first row at the view's last: with height 3, rows[0] is view row 2.
  for (png_uint_32 i = 0; i < height; ++i)
    rows[i] = view.GetRowPtr(static_cast<int>(height - 1 - i));
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

bool DecodePNGInsideJump(png_structp png, png_infop info, const DecodeTarget& target,
                         png_bytep** rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  return RunPNGDecode(png, info, target, rows);
}

void AppendPNGBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// There is nothing to flush in a vector, but a null callback would make libpng flush the output
// pointer as a stdio file.
void FlushNothing(png_structp) {}

bool EncodePNGInsideJump(png_structp png, png_infop info, const ImageView& copy, int colorType,
                         std::vector<uint8_t>* out) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, out, &AppendPNGBytes, &FlushNothing);
  png_set_compression_level(png, 1);
  // colorType must match the format of copy, because rows are passed on without conversion.
  png_set_IHDR(png, info, static_cast<png_uint_32>(copy.GetWidth()),
               static_cast<png_uint_32>(copy.GetHeight()), 8, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int row = copy.GetHeight() - 1; row >= 0; --row) png_write_row(png, copy.GetRowPtr(row));
  png_write_end(png, info);
  return true;
}

}  // namespace

bool DecodeJPEG(const uint8_t* data, size_t size, const DecodeTarget& target) {
  if (data == nullptr || size == 0) return false;
  jpeg_decompress_struct info;
  JPEGError error;
  // jpeg_std_error fills in every handler, so error_exit is replaced after it, and both come
  // before the create call, which already uses info.err.
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = &OnJPEGError;
  jpeg_create_decompress(&info);
  const bool ok = DecodeJPEGInsideJump(&info, &error, data, size, target);
  jpeg_destroy_decompress(&info);
  return ok;
}

bool EncodeJPEG(const uint8_t* rgb, int width, int height, int quality, std::vector<uint8_t>* out) {
  out->clear();
  // 65500 is the largest side libjpeg accepts.
  if (rgb == nullptr || width <= 0 || height <= 0 || width > 65500 || height > 65500) return false;
  quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
  jpeg_compress_struct info;
  JPEGError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = &OnJPEGError;
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = EncodeJPEGInsideJump(&info, &error, rgb, width, height, quality, &buffer, &size);
  jpeg_destroy_compress(&info);
  if (ok && buffer != nullptr) out->assign(buffer, buffer + size);
  std::free(buffer);
  return ok && !out->empty();
}

bool DecodePNG(const uint8_t* data, size_t size, const DecodeTarget& target) {
  // The length test comes first so that the signature check has eight bytes to read. They are not
  // consumed: the source below starts at data again.
  if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, &IgnorePNGWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  PNGSource source{data, size};
  png_set_read_fn(png, &source, &ReadPNGBytes);
  png_bytep* rows = nullptr;
  const bool ok = info != nullptr && DecodePNGInsideJump(png, info, target, &rows);
  // The table came from png_malloc and needs png to be freed, so this precedes the destroy call.
  if (rows != nullptr) png_free(png, rows);
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  return ok;
}

bool EncodeImageToPNG(const ImageView& image, std::vector<uint8_t>* out) {
  if (!image.IsValid()) return false;
  const bool rgb = image.GetFormat() == kTexFormatRGB24 || image.GetFormat() == kTexFormatRGB565;
  // Brings the view to a layout that PNG rows can hold. The copy lives in this frame, outside the
  // one with setjmp, so its destructor runs after a library error too.
  Image copy(image.GetWidth(), image.GetHeight(), rgb ? kTexFormatRGB24 : kTexFormatRGBA32);
  copy.BlitImage(image, kImageBlitConvert);
  // Encoded bytes are appended to what out already holds.
  out->reserve(out->size() + 4096);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  const bool ok =
      info != nullptr &&
      EncodePNGInsideJump(png, info, copy, rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, out);
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return ok && !out->empty();
}

// On failure out keeps its old contents.
bool EncodeImageToPNGString(const ImageView& image, std::string* out) {
  std::vector<uint8_t> bytes;
  if (!EncodeImageToPNG(image, &bytes)) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}
