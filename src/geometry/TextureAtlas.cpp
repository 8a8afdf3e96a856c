/*
 * Packs textures into one atlas and reports where each landed, in fractions of the atlas size.
 * PackTextures drops nulls and repeats, calls PackAtlas, then finishes and uploads the atlas if
 * asked. PackAtlas picks a format and places the items in a tree of AtlasNode cells, growing the
 * atlas and then shrinking the items until they fit; only then does it create the texture. Pixels
 * are copied as whole DXT blocks when the sources allow it, otherwise as ARGB32, scaled where
 * needed.
 */
#include "geometry/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Logging.h"
#include "gfx/GraphicsCaps.h"
#include "image/Image.h"
#include "image/TextureFormat.h"

namespace {

// Atlas modes: the atlas format chosen for the sources.
enum AtlasMode { kModeARGB32 = 0, kModeDXT1 = 1, kModeDXT5 = 2 };

bool IsAnyCompressedFormat(int format) {
  return (format >= 10 && format <= 20) || (format >= 30 && format <= 36) ||
         (format >= 38 && format <= 40);
}

// Byte size of one level in the formats an atlas can have.
size_t LevelSize(int width, int height, int format) {
  // Partial blocks count whole: 5x5 pixels in DXT1 take 2 x 2 blocks of 8 bytes, 32 in all.
  if (format == kAtlasFormatDXT1) return size_t((width + 3) / 4) * size_t((height + 3) / 4) * 8;
  if (format == kAtlasFormatDXT5) return size_t((width + 3) / 4) * size_t((height + 3) / 4) * 16;
  return size_t(width) * size_t(height) * 4;
}

// Halves each side down to 1: 4x4 in ARGB32 with 3 levels takes 64 + 16 + 4 = 84 bytes. PackAtlas
// clears this many, so it must match the texture's own layout.
size_t ChainSize(int width, int height, int format, int levels) {
  size_t size = 0;
  for (int level = 0; level < levels; ++level) {
    size += LevelSize(width, height, format);
    width = std::max(width / 2, 1);
    height = std::max(height / 2, 1);
  }
  return size;
}

// One source on its way through PackAtlas. Sorting reorders the items, so index leads back to the
// caller's rectangle. The node belongs to PackAtlas's tree and dies with it.
struct PackItem {
  AtlasTexture* texture;
  int index;          // position in the caller's list
  int width, height;  // packed size
  AtlasNode* node;
};

// Copies a source level's 4x4 blocks into the atlas, block row by block row; a DXT1 block in
// a DXT5 atlas gets an opaque alpha block in front.
void CopyBlocks(const uint8_t* source, int sourceWidth, int sourceHeight, int sourceFormat,
                uint8_t* destination, int atlasWidth, int atlasFormat) {
  const int sourceBlockBytes = sourceFormat == kAtlasFormatDXT1 ? 8 : 16;
  const int atlasBlockBytes = atlasFormat == kAtlasFormatDXT1 ? 8 : 16;
  const int blocksWide = (sourceWidth + 3) / 4, blocksHigh = (sourceHeight + 3) / 4;
  const size_t atlasRowBytes = size_t(atlasWidth / 4) * atlasBlockBytes;
  for (int row = 0; row < blocksHigh; ++row) {
    const uint8_t* from = source + size_t(row) * blocksWide * sourceBlockBytes;
    uint8_t* to = destination + row * atlasRowBytes;
    if (sourceFormat == atlasFormat) {
      std::memcpy(to, from, size_t(blocksWide) * sourceBlockBytes);
      continue;
    }
    // Only DXT1 into DXT5 gets here: a single DXT5 source makes PackAtlas leave DXT1 mode, so DXT5
    // blocks never meet a DXT1 atlas.
    for (int block = 0; block < blocksWide; ++block) {
      static const uint8_t kOpaqueAlpha[8] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
      std::memcpy(to + block * 16, kOpaqueAlpha, 8);
      std::memcpy(to + block * 16 + 8, from + block * 8, 8);
    }
  }
}

void CopyCompressedSources(AtlasTexture* atlas, int atlasFormat, std::vector<PackItem>& items) {
  uint8_t* atlasData = atlas->GetRawImageData();
  const int atlasLevels = atlas->CountMipmaps();
  for (PackItem& item : items) {
    AtlasTexture* texture = item.texture;
    const uint8_t* sourceLevel = texture->GetRawImageData();
    // An unreadable source costs only its own cell, which keeps the zeros from PackAtlas; the
    // others are still copied and packing still succeeds.
    if (sourceLevel == nullptr) {
      std::string message = std::string("Could not read texture data for texture '") +
                            texture->GetName() +
                            "'. Make sure that Read/Write access is enabled in the texture "
                            "importer advanced settings\n";
      LogAt(kLogModeError, message, LogSite{"Runtime/Geometry/TextureAtlas", __LINE__});
      continue;
    }
    const int sourceFormat = texture->GetTextureFormat();
    const int levels = std::min(texture->HasMipMap() ? texture->CountMipmaps() : 1, atlasLevels);
    int x = int(item.node->x), y = int(item.node->y);
    int nodeWidth = int(item.node->width), nodeHeight = int(item.node->height);
    int sourceWidth = texture->GetDataWidth(), sourceHeight = texture->GetDataHeight();
    int atlasWidth = atlas->GetDataWidth(), atlasHeight = atlas->GetDataHeight();
    uint8_t* atlasLevel = atlasData;
    const size_t atlasBlockBytes = atlasFormat == kAtlasFormatDXT1 ? 8 : 16;
    for (int level = 0; level < levels; ++level) {
      // Block mode rounds cuts up to 4, so x and y are multiples of 4. The index counts blocks: x
      // 8, y 4 in an atlas 64 wide gives 2 + 64 / 4 = 18.
      uint8_t* destination =
          atlasLevel + atlasBlockBytes * size_t(x / 4 + (atlasWidth * (y / 4)) / 4);
      CopyBlocks(sourceLevel, sourceWidth, sourceHeight, sourceFormat, destination, atlasWidth,
                 atlasFormat);
      sourceLevel += LevelSize(sourceWidth, sourceHeight, sourceFormat);
      atlasLevel += LevelSize(atlasWidth, atlasHeight, atlasFormat);
      // Stops at 4, not 1, because smaller levels still take one whole block.
      sourceWidth = std::max(sourceWidth / 2, 4);
      sourceHeight = std::max(sourceHeight / 2, 4);
      atlasWidth = std::max(atlasWidth / 2, 4);
      atlasHeight = std::max(atlasHeight / 2, 4);
      x /= 2;
      y /= 2;
      // Blocks can't move by part of a block, so copying ends once the cell leaves the 4-pixel
      // grid: x 8 becomes 4 on level 1 and 2 on level 2, so two levels are copied.
      if (x % 4 != 0 || y % 4 != 0) break;
      nodeWidth /= 2;
      nodeHeight /= 2;
      if (nodeWidth < 4 || nodeHeight < 4) break;
    }
  }
}

// Copies width x height pixels to (x, y) of an ARGB32 level, clipped to clipWidth x clipHeight
// (the node's cell, already cut to the level). Source pixels are RGBA32 or ARGB32 rows.
void CopyPixels(const uint8_t* source, bool sourceIsRGBA, int width, int height, uint8_t* level,
                int levelWidth, int x, int y, int clipWidth, int clipHeight) {
  const int columns = std::min(width, clipWidth), rows = std::min(height, clipHeight);
  if (columns <= 0 || rows <= 0) return;
  const ImageView from(columns, rows, width * 4, sourceIsRGBA ? kTexFormatRGBA32 : kTexFormatARGB32,
                       const_cast<uint8_t*>(source));
  const ImageView atlas(levelWidth, y + rows, levelWidth * 4, kTexFormatARGB32, level);
  GetSubImageView(atlas, x, y, columns, rows).BlitImage(from);
}

void CopyImageSources(AtlasTexture* atlas, std::vector<PackItem>& items) {
  uint8_t* atlasData = atlas->GetRawImageData();
  const int atlasLevels = atlas->CountMipmaps();
  std::vector<uint8_t> scratch;
  for (PackItem& item : items) {
    AtlasTexture* texture = item.texture;
    const int levels = std::min(texture->HasMipMap() ? texture->CountMipmaps() : 1, atlasLevels);
    int x = int(item.node->x), y = int(item.node->y);
    int nodeWidth = int(item.node->width), nodeHeight = int(item.node->height);
    int packedWidth = item.width, packedHeight = item.height;
    int atlasWidth = atlas->GetDataWidth(), atlasHeight = atlas->GetDataHeight();
    int sourceWidth = texture->GetDataWidth(), sourceHeight = texture->GetDataHeight();
    uint8_t* atlasLevel = atlasData;
    const uint8_t* sourceLevel = texture->GetRawImageData();
    for (int level = 0; level < levels; ++level) {
      // Halving can round a cell onto the edge: x 8 in an atlas 9 wide becomes 4 in a level 4
      // wide, leaving 0 columns, which CopyPixels skips.
      const int clipWidth = std::max(0, std::min(nodeWidth, atlasWidth - x));
      const int clipHeight = std::max(0, std::min(nodeHeight, atlasHeight - y));
      // A level that already has the packed size and the atlas's layout is copied as it is;
      // anything else (other formats, or a texture that had to shrink) is drawn scaled.
      if (sourceLevel != nullptr && texture->GetTextureFormat() == kAtlasFormatARGB32 &&
          sourceWidth == packedWidth && sourceHeight == packedHeight) {
        CopyPixels(sourceLevel, false, packedWidth, packedHeight, atlasLevel, atlasWidth, x, y,
                   clipWidth, clipHeight);
      } else {
        scratch.assign(size_t(packedWidth) * packedHeight * 4, 0);
        // If the extraction fails, this level of the cell keeps the zeros PackAtlas wrote.
        if (texture->ExtractImage(packedWidth, packedHeight, scratch.data()))
          CopyPixels(scratch.data(), true, packedWidth, packedHeight, atlasLevel, atlasWidth, x, y,
                     clipWidth, clipHeight);
      }
      if (sourceLevel != nullptr)
        sourceLevel += LevelSize(sourceWidth, sourceHeight, kAtlasFormatARGB32);
      atlasLevel += LevelSize(atlasWidth, atlasHeight, kAtlasFormatARGB32);
      sourceWidth = std::max(sourceWidth / 2, 1);
      sourceHeight = std::max(sourceHeight / 2, 1);
      atlasWidth = std::max(atlasWidth / 2, 1);
      atlasHeight = std::max(atlasHeight / 2, 1);
      packedWidth = std::max(packedWidth / 2, 1);
      packedHeight = std::max(packedHeight / 2, 1);
      x /= 2;
      y /= 2;
      nodeWidth = std::max(nodeWidth / 2, 1);
      nodeHeight = std::max(nodeHeight / 2, 1);
    }
  }
}

}  // namespace

// Spreads the highest set bit of value - 1 into the bits below and adds 1: 5 gives 4, then 7, then
// 8. Subtracting first keeps 8 at 8. Zero wraps round to 0, which PackAtlas raises to 1.
uint32_t NextPowerOfTwo(uint32_t value) {
  value -= 1;
  value |= value >> 1;
  value |= value >> 2;
  value |= value >> 4;
  value |= value >> 8;
  value |= value >> 16;
  return value + 1;
}

// Returns a cell for a w x h item, or null when none fits; a node with children only passes the
// request on. For 64x32 in an empty 128x128 root without padding, the height has more to spare, so
// a 128x32 strip is cut off; that is then cut to 64 wide and taken.
AtlasNode* AtlasNode::Insert(float w, float h, float padding, bool blockMode) {
  if (left != nullptr) {
    AtlasNode* node = left->Insert(w, h, padding, blockMode);
    return node != nullptr ? node : right->Insert(w, h, padding, blockMode);
  }
  if (used || w > width - padding || h > height - padding) return nullptr;
  const float dw = width - w, dh = height - h;
  // Takes a leaf whose slack isn't worth another cut; in block mode, under 4 pixels can't hold a
  // block.
  if ((dw <= 2 * padding && dh <= 2 * padding) || (blockMode && dw < 4 && dh < 4)) {
    used = true;
    return this;
  }
  left = std::make_unique<AtlasNode>();
  right = std::make_unique<AtlasNode>();
  if (dw > dh) {
    int cut = int(w + padding);
    // Rounds up so that the right cell starts on the 4-pixel grid: 30 + 1 gives 32.
    if (blockMode) cut = (cut + 3) & ~3;
    left->x = x, left->y = y, left->width = w + padding, left->height = height;
    right->x = x + cut, right->y = y, right->width = width - cut, right->height = height;
  } else {
    int cut = int(h + padding);
    if (blockMode) cut = (cut + 3) & ~3;
    left->x = x, left->y = y, left->width = width, left->height = h + padding;
    right->x = x, right->y = y + cut, right->width = width, right->height = height - cut;
  }
  return left->Insert(w, h, padding, blockMode);
}

bool PackAtlas(AtlasTexture* atlas, int maxSize, int count, AtlasTexture* const* textures,
               Rectf* rects, int padding, int initFlags) {
  if (maxSize < 8) maxSize = 8;
  std::vector<PackItem> items;
  int mode = kModeDXT1;
  bool anyMipMaps = false, anyWithoutMipMaps = false;
  for (int i = 0; i < count; ++i) {
    AtlasTexture* texture = textures[i];
    PackItem item{texture, i, texture->GetDataWidth(), texture->GetDataHeight(), nullptr};
    // Each side is halved on its own, so the shape may change: 4096x512 with a limit of 2048
    // becomes 2048x512. Blocks are copied unscaled, hence ARGB32.
    while (item.width > maxSize && item.width > 4) {
      item.width >>= 1;
      mode = kModeARGB32;
    }
    while (item.height > maxSize && item.height > 4) {
      item.height >>= 1;
      mode = kModeARGB32;
    }
    const int format = texture->GetTextureFormat();
    // The mode can go from DXT1 to DXT5 and from either to ARGB32, but never back, so the order of
    // the sources doesn't matter.
    if (format != kAtlasFormatDXT1 && format != kAtlasFormatDXT5)
      mode = kModeARGB32;
    else if (format == kAtlasFormatDXT5 && mode == kModeDXT1)
      mode = kModeDXT5;
    if (texture->HasMipMap())
      anyMipMaps = true;
    else
      anyWithoutMipMaps = true;
    items.push_back(item);
  }
  // Sources without mips fill level 0 only, so a mixed set needs a rebuilt chain, which
  // PackTextures makes just for uncompressed atlases.
  if (anyMipMaps && anyWithoutMipMaps) mode = kModeARGB32;

  // Large items go first, while big cells are still free; 64-bit products avoid overflow.
  std::sort(items.begin(), items.end(), [](const PackItem& a, const PackItem& b) {
    return int64_t(a.width) * a.height > int64_t(b.width) * b.height;
  });

  // The first guess at the size uses area alone, not padding or shape: 10000 pixels give width 128
  // from the root 100, then height 128 from 10000 / 128 = 78.
  uint64_t area = 0;
  for (const PackItem& item : items)
    area += uint64_t(std::max(item.width, 0)) * std::max(item.height, 0);
  // Sides of at least 1: textures without area must not stall the doubling below.
  int width = std::max<int>(
      1, std::min<int64_t>(maxSize, NextPowerOfTwo(uint32_t(std::floor(std::sqrt(double(area)))))));
  int height = std::max<int>(
      1, std::min<int64_t>(maxSize, NextPowerOfTwo(uint32_t(area / uint64_t(width)))));

  int scalingRounds = 0;
  AtlasNode root;
  for (;;) {
    // Starting afresh frees the cells of the last attempt. Success means that each item got a node
    // in this tree.
    root = AtlasNode();
    root.width = float(width);
    root.height = float(height);
    bool placed = true;
    for (PackItem& item : items) {
      item.node =
          root.Insert(float(item.width), float(item.height), float(padding), mode != kModeARGB32);
      if (item.node == nullptr) {
        placed = false;
        break;
      }
    }
    if (placed) break;
    // Growing comes first. Once both sides are at the limit, items shrink to 3/4 per round, 100
    // becoming 75 and then 56. Items with a side of 4 or less stay as they are, so the cap of 100
    // rounds ends a search that can't succeed.
    if (width == maxSize && height == maxSize) {
      if (scalingRounds == 100) return false;
      for (PackItem& item : items) {
        if (item.width > 4 && item.height > 4) {
          item.width = item.width * 3 / 4;
          item.height = item.height * 3 / 4;
        }
      }
      mode = kModeARGB32;
      ++scalingRounds;
    } else if (width == maxSize) {
      height = std::min(height * 2, maxSize);
    } else if (height == maxSize) {
      width = std::min(width * 2, maxSize);
    } else if (width < height) {
      width = std::min(width * 2, maxSize);
    } else {
      height = std::min(height * 2, maxSize);
    }
  }

  for (const PackItem& item : items) {
    const float x = item.node->x, y = item.node->y;
    // For example, 64 pixels at x 128 in an atlas 256 wide give x 0.5 and width 0.25; padding
    // isn't included.
    Rectf& rect = rects[item.index];
    rect.x = x / width;
    rect.y = y / height;
    rect.width = (x + item.width) / width - x / width;
    rect.height = (y + item.height) / height - y / height;
  }

  const int format = mode == kModeDXT1   ? kAtlasFormatDXT1
                     : mode == kModeDXT5 ? kAtlasFormatDXT5
                                         : kAtlasFormatARGB32;
  if (!atlas->InitTexture(width, height, format, initFlags | (anyMipMaps ? 1 : 0), 1)) return false;
  uint8_t* pixels = atlas->GetRawImageData();
  if (pixels == nullptr) return false;
  // Must come before the copies: they write only their own cells, so padding, free space and
  // levels not copied stay zero.
  std::memset(pixels, 0, ChainSize(width, height, format, atlas->CountMipmaps()));
  if (mode != kModeARGB32)
    CopyCompressedSources(atlas, format, items);
  else
    CopyImageSources(atlas, items);
  return true;
}

// On failure the caller's rectangles stay untouched, except those of null textures, which are
// already zeroed. A list without textures skips packing but still goes through the upload step and
// succeeds.
bool PackTextures(AtlasTexture* atlas, int maxAtlasSize, int count, AtlasTexture* const* textures,
                  Rectf* rects, int padding, bool upload, bool makeNoLongerReadable) {
  if (atlas == nullptr) return false;
  const int maxSize = std::min(maxAtlasSize, gGraphicsCaps.maxTextureSize);
  std::vector<AtlasTexture*> distinct;
  std::vector<int> mapping(size_t(std::max(count, 0)), -1);
  for (int i = 0; i < count; ++i) {
    AtlasTexture* texture = textures[i];
    if (texture == nullptr) {
      rects[i] = Rectf(0, 0, 0, 0);
      continue;
    }
    // For a new texture, found is the end, and its offset is the index push_back then fills.
    // Repeats share one cell and one rectangle.
    auto found = std::find(distinct.begin(), distinct.end(), texture);
    mapping[i] = int(found - distinct.begin());
    if (found == distinct.end()) distinct.push_back(texture);
  }
  if (!distinct.empty()) {
    std::vector<Rectf> distinctRects(distinct.size());
    if (!PackAtlas(atlas, maxSize, int(distinct.size()), distinct.data(), distinctRects.data(),
                   padding, upload ? 0 : 4))
      return false;
    for (int i = 0; i < count; ++i) {
      if (mapping[i] >= 0) rects[i] = distinctRects[mapping[i]];
    }
  }
  if (upload) {
    // Mips and flags are settled before AwakeFromLoad, so that it works on the finished atlas.
    if (!IsAnyCompressedFormat(atlas->GetTextureFormat())) atlas->RebuildMipMap();
    if (makeNoLongerReadable) {
      atlas->SetIsReadable(false);
      // Like a script's Apply: a run-time atlas has no file to be read again from after a
      // device reset, so only its device copy remains.
      atlas->SetIsUnreloadable(true);
    }
    atlas->AwakeFromLoad(0);
  }
  return true;
}
