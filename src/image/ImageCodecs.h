// JPEG and PNG decoding through libjpeg and libpng into caller-provided pixels, JPEG encoding
// of RGB rows, and PNG encoding of an image view. Decoded rows are stored bottom-up: the first
// row of the file becomes the top row (the last one in memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ImageView;

// Called once the header is read with the picture's size and the format the decoder writes;
// fills the view that receives the rows (its size and format must be those given), or returns
// false to stop the decode.
using DecodeTarget = std::function<bool(int width, int height, int format, ImageView* target)>;

// Colour and grey JPEGs as RGB24 (grey v becomes v, v, v); other component counts fail.
bool DecodeJPEG(const uint8_t* data, size_t size, const DecodeTarget& target);
// Rows of RGB24 (top row first, width × 3 bytes each) as a baseline JPEG of quality 1..100
// (libjpeg's scale). False, with out empty, for an empty picture or when the library fails.
bool EncodeJPEG(const uint8_t* rgb, int width, int height, int quality, std::vector<uint8_t>* out);
// Any PNG as ARGB32: palettes, transparency chunks and grey expanded, 16-bit samples reduced to
// 8, opaque pictures given alpha 255, gamma corrected (to 2.0) only when the file has a gamma
// chunk, interlaced files read pass by pass.
bool DecodePNG(const uint8_t* data, size_t size, const DecodeTarget& target);

// 8-bit RGB (RGB24 and RGB565 views) or RGBA (every other format), zlib level 1, top row first.
// True when the output holds bytes.
bool EncodeImageToPNG(const ImageView& image, std::vector<uint8_t>* out);
bool EncodeImageToPNGString(const ImageView& image, std::string* out);
