// Packs several textures into one atlas texture and reports where each one went, in normalized
// atlas coordinates. Compressed DXT sources stay compressed when nothing had to be scaled.
#pragma once

#include <cstdint>
#include <memory>

#include "math/Rectf.h"

// The texture format ids the packer chooses between (the texture format table holds them all).
enum AtlasTextureFormat : int {
  kAtlasFormatRGBA32 = 4,
  kAtlasFormatARGB32 = 5,
  kAtlasFormatDXT1 = 10,
  kAtlasFormatDXT5 = 12,
};

// What the packer needs of a texture, both of its sources and of the atlas it fills. Pixel
// memory is one image: level 0 followed by its smaller mip levels, row 0 the bottom row.
class AtlasTexture {
 public:
  virtual ~AtlasTexture() = default;

  virtual int GetDataWidth() const = 0;
  virtual int GetDataHeight() const = 0;
  virtual int GetTextureFormat() const = 0;
  virtual bool HasMipMap() const = 0;
  virtual int CountMipmaps() const = 0;  // 1 without mip maps, else the levels of the full chain
  virtual const char* GetName() const = 0;
  virtual uint8_t* GetRawImageData() = 0;  // null when the pixels are not in memory

  // Draws image 0, scaled, into width x height RGBA32 pixels (4 * width * height bytes).
  virtual bool ExtractImage(int width, int height, uint8_t* rgba32) = 0;

  // Atlas side. flags bit 0: mip chain; value 4: keep the existing device textures.
  virtual bool InitTexture(int width, int height, int format, int flags, int imageCount) = 0;
  virtual void RebuildMipMap() = 0;
  virtual void SetIsReadable(bool readable) = 0;
  virtual void SetIsUnreloadable(bool unreloadable) = 0;
  virtual void AwakeFromLoad(int loadMode) = 0;
};

// A node of the packing tree: a leaf is free or holds one texture; an inner node has two
// children splitting its rectangle. Coordinates are texels from texel (0, 0) of the atlas.
struct AtlasNode {
  std::unique_ptr<AtlasNode> left, right;
  float x = 0, y = 0, width = 0, height = 0;
  bool used = false;

  // The node that takes a width x height texture with padding, or null. In block mode cells
  // start on multiples of 4 texels.
  AtlasNode* Insert(float w, float h, float padding, bool blockMode);
};

// Packs count textures (repeats share a rectangle, a null entry gets (0, 0, 0, 0)) into atlas,
// writing one rectangle per input. With upload the atlas is finished and uploaded. False when
// they do not fit even after 100 rounds of scaling down; rects are then not written.
bool PackTextures(AtlasTexture* atlas, int maxAtlasSize, int count, AtlasTexture* const* textures,
                  Rectf* rects, int padding, bool upload, bool makeNoLongerReadable);

// The packer for distinct, non-null textures; used by PackTextures.
bool PackAtlas(AtlasTexture* atlas, int maxSize, int count, AtlasTexture* const* textures,
               Rectf* rects, int padding, int initFlags);

// The smallest power of two >= value; 0 gives 0.
uint32_t NextPowerOfTwo(uint32_t value);
