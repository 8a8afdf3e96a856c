// Decoding JPEG and PNG bytes (downloads, photos, player pictures) straight into a Texture2D:
// JPEG gives RGB24, PNG ARGB32, anything else the 8x8 question-mark placeholder; then the mip
// chain is rebuilt and the texture uploaded.
#pragma once

#include <cstddef>
#include <cstdint>

class Texture2D;

// Always true: the texture ends with the decoded picture or the placeholder. compress is not
// honoured (the OpenGL ES devices cannot compress on load); markNonReadable frees the pixels
// after the upload.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress,
                          bool markNonReadable);
// True when the data was decoded into the texture. A picture larger than the device's largest
// texture side or than kMaxDecodedTexels is refused before any pixel memory is taken.
bool DecodeJPEGIntoTexture(Texture2D& texture, const uint8_t* data, size_t size);
bool DecodePNGIntoTexture(Texture2D& texture, const uint8_t* data, size_t size);

// The most texels a decoded picture may have (a 4096 x 4096 picture).
constexpr int64_t kMaxDecodedTexels = 4096LL * 4096;
// The placeholder's 192 RGB24 bytes, row 0 (the bottom row) first.
extern const uint8_t kQuestionMarkPlaceholder[192];
