/*
 * Turns a terrain's layer textures and painted weight maps into one blended base-map texture,
 * computed on the processor. AwakeFromLoad first makes sure there is a weight texture for every
 * four layers. BuildBaseMap then sets up one fixed-point walker per layer, gets the weights from
 * ReadLayerWeights and sums weighted texels pixel by pixel. The dirty flag is cleared only at the
 * end of a build, so one that stops early stays due. A build without upload must be followed by
 * RegisterBaseMap, which gives the texture its instance id before waking it.
 */
#include "terrain/SplatDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Logging.h"
#include "image/Image.h"
#include "image/TextureFormat.h"
#include "math/ColorRGBA.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainObjects.h"
#include "textures/Texture2D.h"

namespace {

constexpr int kBaseMapFormat = kTexFormatRGBA32;
constexpr int kWeightFormat = kTexFormatARGB32;
constexpr int kSplatWrapClamp = 1;

bool IsUsableResolution(int resolution) {
  // The upper limit also keeps the fixed-point arithmetic in range: 4096 << 16 is 2^28, which fits
  // 32 bits.
  return resolution >= 1 && resolution <= SplatDatabase::kMaxResolution;
}

// A layer's 16.16 fixed-point walk over its texture's chosen mip level.
struct SplatWalker {
  // The defaults describe a one-pixel texture: with zero masks and steps, every lookup lands on
  // pixel 0.
  std::vector<ColorRGBA32> pixels;
  // Positions hold whole texels in the high 16 bits and the fraction in the low 16. The masks are
  // (size << 16) - 1, so a masked position never indexes past the level. For a width of 256,
  // position 256.5 wraps to 0.5.
  int32_t xMask = 0, yMask = 0, xStep = 0, yStep = 0, xStart = 0, y = 0;
  int stride = 1;
};

// Adding 0.5 before the truncating cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t ChannelToByte(float value) {
  return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

int ChooseSplatMipLevel(int texelsPerPixel, int mipCount) {
  // log2 of 0 is minus infinity, and its conversion to int is undefined: one texel or fewer
  // under a base-map pixel reads the full-size level.
  if (texelsPerPixel <= 1) return 0;
  // Each mip level has a quarter of the texels of the one before, hence half the log2: 64 texels
  // per pixel gives 0.5 * 6 = level 3. The inner max keeps the clamp range valid when mipCount is
  // 0.
  const int level = static_cast<int>(0.5f * std::log2(static_cast<float>(texelsPerPixel)));
  return std::clamp(level, 0, std::max(mipCount - 1, 0));
}

// Only the base map is destroyed here; the weight textures are held as object references and are
// left alone.
SplatDatabase::~SplatDatabase() { DestroyTerrainTexture(m_BaseMap); }

void SplatDatabase::AwakeFromLoad(int mode) {
  // A background load already built the base map and cleared the dirty flag; going on would mark
  // it dirty again and cause a second build.
  if ((mode & kAwakeDidLoadThreaded) != 0) return;
  // Rounds up to whole textures: 5 layers give (5 + 3) / 4 = 2.
  const size_t needed = (m_Splats.size() + 3) / 4;
  // Stored data is expected to hold a weight texture per four layers; a shorter list grows so
  // that every layer has a texture to paint.
  if (m_AlphaTextures.size() < needed) m_AlphaTextures.resize(needed);
  for (size_t t = 0; t < needed; ++t) {
    if (DereferencePPtr(m_AlphaTextures[t].GetInstanceID()) != nullptr) continue;
    // Red is the weight of layer 0, so a fresh set shows the first layer at full weight everywhere
    // and the other layers at none.
    const ColorRGBAf color = t == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0);
    Texture2D* texture = CreateWeightTexture(color);
    m_AlphaTextures[t] = PPtr<Texture2D>(texture);
  }
  m_BaseMapDirty = true;
}

Texture2D* SplatDatabase::CreateWeightTexture(const ColorRGBAf& color) {
  Texture2D* texture = NewObject<Texture2D>(kMemTexture);
  if (texture == nullptr) return nullptr;
  texture->Reset();
  texture->AwakeFromLoad(kAwakeInactive);
  // An unusable stored resolution still yields a 1 x 1 texture, so the layer slot gets an object
  // to refer to.
  const int resolution = IsUsableResolution(m_AlphamapResolution) ? m_AlphamapResolution : 1;
  if (texture->InitTexture(resolution, resolution, kWeightFormat, Texture2D::kInitMipMap, 1)) {
    texture->SetWrapMode(kSplatWrapClamp);
    FillWeightTexture(*texture, color);
  }
  char name[64];
  std::snprintf(name, sizeof(name), "SplatAlpha %u", static_cast<unsigned>(m_AlphaTextures.size()));
  texture->SetName(name);
  return texture;
}

void SplatDatabase::FillWeightTexture(Texture2D& texture, const ColorRGBAf& color) {
  ImageView image;
  if (!texture.GetImageReference(&image, 0, 0)) {
    LogError("Unable to retrieve image reference", m_Owner ? m_Owner->GetInstanceID() : 0);
    return;
  }
  // The bytes are written straight into the image, so their order must match kWeightFormat: alpha
  // first, then red, green, blue.
  const uint8_t argb[4] = {ChannelToByte(color.a), ChannelToByte(color.r), ChannelToByte(color.g),
                           ChannelToByte(color.b)};
  for (int y = 0; y < image.GetHeight(); ++y) {
    uint8_t* row = image.GetRowPtr(y);
    for (int x = 0; x < image.GetWidth(); ++x) std::memcpy(row + 4 * x, argb, 4);
  }
  texture.UpdateImageData();
}

// Layer i lives in texture i / 4, channel i % 4, in r, g, b, a order; layer 5 is the green channel
// of texture 1. With no layers or an unusable resolution, out is left untouched, so callers should
// pass a cleared buffer.
void SplatDatabase::ReadLayerWeights(uint8_t* out) const {
  const int layers = static_cast<int>(m_Splats.size());
  if (layers == 0 || !IsUsableResolution(m_AlphamapResolution)) return;
  const int resolution = m_AlphamapResolution;
  const size_t pixels = static_cast<size_t>(resolution) * resolution;
  std::memset(out, 0, pixels * layers);
  std::vector<ColorRGBA32> scratch(pixels);
  const SInt32 context = m_Owner ? m_Owner->GetInstanceID() : 0;
  for (size_t t = 0; t < m_AlphaTextures.size() && static_cast<int>(4 * t) < layers; ++t) {
    // The last texture may be only partly used: with 6 layers, texture 1 supplies 2 channels.
    const int channels = std::min(4, layers - static_cast<int>(4 * t));
    Texture2D* texture = ResolveTexture2D(m_AlphaTextures[t].GetInstanceID());
    bool read = false;
    if (texture == nullptr) {
      char message[64];
      std::snprintf(message, sizeof(message), "splatdatabase alphamap %d is null",
                    static_cast<int>(t));
      LogError(message, context);
    } else if (texture->GetDataWidth() != resolution || texture->GetDataHeight() != resolution) {
      // Reading a texture of another size whole would overrun the scratch buffer; its
      // layers count as unpainted.
      LogError("Splat alphamap " + std::to_string(t) + " is " +
                   std::to_string(texture->GetDataWidth()) + " x " +
                   std::to_string(texture->GetDataHeight()) +
                   " pixels, not the alphamap "
                   "resolution " +
                   std::to_string(resolution) + "; its weights read as zero",
               context);
    } else {
      read = texture->GetPixels32(0, scratch.data());
    }
    // The scratch buffer is shared by all textures, so without this a failed read would reuse the
    // previous texture's weights.
    if (!read) std::fill(scratch.begin(), scratch.end(), ColorRGBA32());
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(scratch.data());
    for (size_t p = 0; p < pixels; ++p)
      for (int j = 0; j < channels; ++j) out[p * layers + 4 * t + j] = bytes[4 * p + j];
  }
}

void SplatDatabase::BuildBaseMap(bool upload) {
  const SInt32 context = m_Owner ? m_Owner->GetInstanceID() : 0;
  const int resolution = m_BaseMapResolution;
  if (!IsUsableResolution(resolution) || !IsUsableResolution(m_AlphamapResolution)) {
    LogError("Terrain base map resolution " + std::to_string(resolution) +
                 " or alphamap resolution " + std::to_string(m_AlphamapResolution) +
                 " is outside 1.." + std::to_string(kMaxResolution) + "; no base map is built",
             context);
    return;
  }
  // The first build creates the texture without an instance id, which lets this run on the loading
  // thread; RegisterBaseMap assigns the id later.
  if (m_BaseMap == nullptr) {
    m_BaseMap = NewUnregisteredTexture2D();
    if (m_BaseMap == nullptr) return;
    if (!m_BaseMap->InitTexture(resolution, resolution, kBaseMapFormat,
                                Texture2D::kInitMipMap | Texture2D::kInitKeepPrevious, 1))
      return;
  } else if (m_BaseMap->GetDataWidth() != resolution || m_BaseMap->GetDataHeight() != resolution ||
             m_BaseMap->GetTextureFormat() != kBaseMapFormat || !m_BaseMap->HasMipMap()) {
    // Storage is set up again only when size, format or mip presence differs; otherwise the
    // existing pixels are simply overwritten.
    if (!m_BaseMap->InitTexture(resolution, resolution, kBaseMapFormat, Texture2D::kInitMipMap, 1))
      return;
  }

  const Vector3f size = m_Owner ? m_Owner->GetHeightmap().GetSize() : Vector3f(1, 1, 1);
  const float sx = size.x, sz = size.z;
  const int layers = static_cast<int>(m_Splats.size());
  std::vector<SplatWalker> walkers(static_cast<size_t>(layers));
  bool linear = false;
  for (int i = 0; i < layers; ++i) {
    SplatWalker& walker = walkers[static_cast<size_t>(i)];
    const SplatPrototype& splat = m_Splats[static_cast<size_t>(i)];
    Texture2D* texture = ResolveTexture2D(splat.texture.GetInstanceID());
    if (texture == nullptr || texture->GetDataWidth() <= 0 || texture->GetDataHeight() <= 0) {
      char message[64];
      std::snprintf(message, sizeof(message), "Terrain splat %d is null.", i);
      LogError(message, context);
      // A missing layer blends as plain white by its weight, and the walker's zero steps and masks
      // keep it on this single pixel.
      walker.pixels.assign(1, ColorRGBA32(255, 255, 255, 255));
      continue;
    }
    if (texture->GetStoredColorSpace() != 0) linear = true;
    const int w = texture->GetDataWidth(), h = texture->GetDataHeight();
    // Number of texture repetitions across the terrain: a size of 1500 with a tile size of 15
    // gives 100.
    const float tx = sx / splat.tileSize.x, tz = sz / splat.tileSize.y;
    // Base-map pixels covered by one repetition, at least 1 so that the division below is defined.
    // At resolution 512 with 100 repetitions, 5.12 truncates to 5.
    const int px = std::max(SaturatingFloatToInt(resolution / tx), 1);
    const int pz = std::max(SaturatingFloatToInt(resolution / tz), 1);
    // Texels under one base-map pixel: a 512 x 512 texture over 5 x 5 pixels gives 262144 / 25 =
    // 10485, which selects level 6, 8 texels wide. The products are 64-bit because px and pz can
    // each saturate to the int maximum.
    const int64_t e = (static_cast<int64_t>(w) * h) / (static_cast<int64_t>(px) * pz);
    const int mip = ChooseSplatMipLevel(static_cast<int>(std::min<int64_t>(e, INT32_MAX)),
                                        texture->CountDataMipmaps());
    const int format = texture->GetTextureFormat();
    // A compressed level is stored in whole blocks, so the buffer side never drops below the block
    // size, even where the shifted size would.
    const int smallest =
        IsAnyCompressedTextureFormat(format) ? std::max(GetDecompressBlockSize(format), 1) : 1;
    const int mw = std::max(w >> mip, smallest), mh = std::max(h >> mip, smallest);
    walker.pixels.assign(static_cast<size_t>(mw) * mh, ColorRGBA32());
    if (!texture->GetPixels32(mip, walker.pixels.data())) {
      std::fill(walker.pixels.begin(), walker.pixels.end(), ColorRGBA32());
      LogError("Failed to get pixels of splat texture", context);
    }
    walker.xMask = static_cast<int32_t>((static_cast<uint32_t>(mw) << 16) - 1);
    walker.yMask = static_cast<int32_t>((static_cast<uint32_t>(mh) << 16) - 1);
    walker.stride = mw;
    // Texels advanced per base-map pixel, in 16.16. With 8 texels and 100 repetitions over 512
    // pixels this is 1.5625 texels, or 102400.
    walker.xStep = SaturatingFloatToInt(static_cast<float>(mw) * tx / resolution * 65536.0f);
    walker.yStep = SaturatingFloatToInt(static_cast<float>(mh) * tz / resolution * 65536.0f);
    // The offset is in world units, and the terrain size cancels out: an offset of 7.5 with a tile
    // size of 15 starts half a repetition in, 4 texels on an 8-texel level.
    walker.xStart =
        SaturatingFloatToInt(splat.tileOffset.x / sx * tx * static_cast<float>(mw) * 65536.0f);
    const int32_t yStart =
        SaturatingFloatToInt(splat.tileOffset.y / sz * tz * static_cast<float>(mh) * 65536.0f);
    // Half a step moves the sample to the middle of the base-map pixel. Unsigned arithmetic makes
    // overflow well defined and lets a negative offset wrap through the mask.
    walker.y = static_cast<int32_t>(
        (static_cast<uint32_t>(yStart) + static_cast<uint32_t>(walker.yStep / 2)) &
        static_cast<uint32_t>(walker.yMask));
  }
  // One layer with a non-zero stored colour space is enough to mark the whole base map.
  m_BaseMap->SetStoredColorSpaceNoApply(linear ? 1 : 0);

  uint32_t* target = reinterpret_cast<uint32_t*>(m_BaseMap->GetRawImageData());
  if (layers == 0) {
    std::memset(target, 0xFF, static_cast<size_t>(resolution) * resolution * 4);
  } else {
    const int alphaResolution = m_AlphamapResolution;
    std::vector<uint8_t> weights(static_cast<size_t>(layers) * alphaResolution * alphaResolution);
    ReadLayerWeights(weights.data());
    // Weight-map pixels per base-map pixel in 16.16: 512 over 1024 gives 32768, so each weight is
    // used for two pixels. The division rounds down, which keeps the last index below
    // alphaResolution.
    const uint32_t a = (static_cast<uint32_t>(alphaResolution) << 16) / resolution;
    const size_t weightRow = static_cast<size_t>(alphaResolution) * layers;
    uint32_t vAccum = 0;
    std::vector<uint32_t> x(static_cast<size_t>(layers));
    std::vector<size_t> rowOffset(static_cast<size_t>(layers));
    for (int r = 0; r < resolution; ++r, vAccum += a) {
      const uint8_t* weightLine = weights.data() + (vAccum >> 16) * weightRow;
      for (int j = 0; j < layers; ++j) {
        const SplatWalker& walker = walkers[static_cast<size_t>(j)];
        // Columns restart from the layer's start on every row, while walker.y carries over from
        // row to row.
        x[j] = (static_cast<uint32_t>(walker.xStart) + static_cast<uint32_t>(walker.xStep / 2)) &
               static_cast<uint32_t>(walker.xMask);
        rowOffset[j] = static_cast<size_t>(walker.stride) * (static_cast<uint32_t>(walker.y) >> 16);
      }
      uint32_t* line = target + static_cast<size_t>(r) * resolution;
      uint32_t uAccum = 0;
      for (int c = 0; c < resolution; ++c, uAccum += a) {
        const uint8_t* weight = weightLine + (uAccum >> 16) * layers;
        uint32_t sum = 0;
        for (int j = 0; j < layers; ++j) {
          const SplatWalker& walker = walkers[static_cast<size_t>(j)];
          const ColorRGBA32 texel = walker.pixels[(x[j] >> 16) + rowOffset[j]];
          const uint32_t w = weight[j];
          // Three channels are summed inside one 32-bit word without clamping. Layer weights
          // totalling at most 255 keep each channel within its byte; a single white layer at
          // weight 255 gives 254. Nothing is added for alpha.
          sum += ((texel.r * w) >> 8) | (((texel.g * w) >> 8) << 8) | (((texel.b * w) >> 8) << 16);
          x[j] = (x[j] + static_cast<uint32_t>(walker.xStep)) & static_cast<uint32_t>(walker.xMask);
        }
        line[c] = sum;
      }
      for (SplatWalker& walker : walkers)
        walker.y = static_cast<int32_t>(
            (static_cast<uint32_t>(walker.y) + static_cast<uint32_t>(walker.yStep)) &
            static_cast<uint32_t>(walker.yMask));
    }
  }
  m_BaseMap->RebuildMipMap();
  if (upload) RegisterBaseMap();
  m_BaseMapDirty = false;
}

// True means a build was attempted; if it stopped early, the flag is still set and the next call
// tries again.
bool SplatDatabase::BuildBaseMapIfDirty() {
  if (!m_BaseMapDirty) return false;
  BuildBaseMap(true);
  return true;
}

void SplatDatabase::RegisterBaseMap() {
  if (m_BaseMap == nullptr) return;
  // The id doubles as the mark of a registered texture, so registration and wrap mode are applied
  // once, while the wake-up below runs after each uploading build.
  if (m_BaseMap->GetInstanceID() == 0) {
    RegisterTerrainTexture(*m_BaseMap);
    m_BaseMap->SetWrapMode(kSplatWrapClamp);
  }
  m_BaseMap->AwakeFromLoad(kAwakeInactive);
}
