// Software decoders of the compressed texture formats: PVRTC at 2 and 4 bits per pixel, the
// S3TC block formats DXT1/DXT3/DXT5 and ETC1. Each writes RGBA32 texels, rows of width x 4
// bytes, row 0 first as the compressed data stores it.
#pragma once

#include <cstdint>

// width and height are powers of two; the image is decoded over at least 2x2 blocks and the
// lower-left width x height texels are written.
void DecompressPVRTC(const uint8_t* source, int width, int height, bool twoBitsPerPixel,
                     uint8_t* rgba);

// One 4x4 block of DXT1 (8 bytes), DXT3 or DXT5 (16 bytes) or ETC1 (8 bytes) into 16 RGBA32
// texels, row by row.
void DecompressDXT1Block(const uint8_t* block, uint8_t* rgba16);
void DecompressDXT3Block(const uint8_t* block, uint8_t* rgba16);
void DecompressDXT5Block(const uint8_t* block, uint8_t* rgba16);
void DecompressETC1Block(const uint8_t* block, uint8_t* rgba16);

// A whole image of 4x4 blocks (format 10, 11, 12 or 34), any size; partial edge blocks write
// only their texels inside the image.
void DecompressBlockFormat(int format, const uint8_t* source, int width, int height, uint8_t* rgba);
