/*
 * Answers glyph, advance, kerning and line-spacing queries for a font. A glyph query turns the
 * code into an index with ConvertCharacter; a grid font then computes the cell, while other fonts
 * pass through CheckOverrides and FindCharacter. The lookup tables are derived from the stored
 * fields by AwakeFromLoad, so after a change to m_CharacterRects RebuildTables must run before
 * queries see it. Loading ends by refreshing text meshes and running the registered callbacks,
 * unless bit 0 of the mode is set.
 */
#include "text/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Logging.h"
#include "shaders/Material.h"
#include "textures/Texture2D.h"

namespace {

void (*gRefreshTextMeshes)() = nullptr;

// A function-local static exists from its first use, so callbacks can be added even during static
// initialisation.
std::vector<void (*)()>& FontChangedCallbacks() {
  static std::vector<void (*)()> callbacks;
  return callbacks;
}

// The process-wide use stamp of glyph records; this program never advances it.
int gUseStamp = 0;

// The order of m_CharacterMap. Insertion and search must both use it, or the binary searches miss
// records.
bool CharacterLess(const CharacterInfo& a, const CharacterInfo& b) {
  if (a.index != b.index) return a.index < b.index;
  if (a.size != b.size) return a.size < b.size;
  return a.style < b.style;
}

// The font engine of this platform: never available, never renders.
bool FontEngineAvailable() { return false; }

}  // namespace

IMPLEMENT_OBJECT_CLASS(Font, false)

void RefreshAllTextMeshes() {
  if (gRefreshTextMeshes != nullptr) gRefreshTextMeshes();
  for (void (*callback)() : FontChangedCallbacks()) callback();
}

// A callback must not add another one while it runs: push_back may reallocate the vector that
// RefreshAllTextMeshes is walking.
void AddFontChangedCallback(void (*callback)()) {
  std::vector<void (*)()>& callbacks = FontChangedCallbacks();
  if (std::find(callbacks.begin(), callbacks.end(), callback) == callbacks.end())
    callbacks.push_back(callback);
}

void SetRefreshAllTextMeshesFunction(void (*refresh)()) { gRefreshTextMeshes = refresh; }

// The table has its 256 slots from the start, because FindCharacter indexes it without checking
// its size.
Font::Font(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_AsciiTable(256) {}

Font::~Font() = default;

// Restores the layout fields only; glyph records, kerning pairs, texture and m_GridFont are not
// touched here.
void Font::Reset() {
  Super::Reset();
  m_Kerning = 1.0f;
  m_LineSpacing = 0.1f;
  m_AsciiStartOffset = 0;
  m_FontCountX = 16;
  m_FontCountY = 16;
  m_ConvertCase = 0;
}

namespace {

// The cell of a character code: the stored start offset is outside input, so the difference is
// taken wide and held to the int range (a cell that far out is no glyph of any table).
int CellOfCode(int64_t code, int startOffset) {
  const int64_t cell = code - static_cast<int64_t>(startOffset);
  return static_cast<int>(std::clamp<int64_t>(cell, INT32_MIN, INT32_MAX));
}

}  // namespace

// Mode 1 raises ASCII letters to upper case and mode 2 lowers them; both look at the low byte
// only. With mode 1 and start offset 32, code 97 becomes 65 and then index 33.
int Font::ConvertCharacter(uint16_t code) const {
  if (m_ConvertCase == 1 || m_ConvertCase == 2) {
    int c = static_cast<int8_t>(code & 0xFF);
    if (m_ConvertCase == 1 && c >= 97 && c <= 122) c -= 32;
    if (m_ConvertCase == 2 && c >= 65 && c <= 90) c += 32;
    return CellOfCode(c, m_AsciiStartOffset);
  }
  return CellOfCode(code, m_AsciiStartOffset);
}

void Font::CheckOverrides(int& size, int& style) {
  // The nominal size is the same as no override, so it becomes 0, the size under which stored
  // glyphs are filed. With m_FontSize 16, a request for 16 passes silently, while 24 on a
  // non-dynamic font logs an error and falls back to 0.
  if (size == m_FontSize) size = 0;
  if (!IsDynamic() && (size != 0 || style != 0)) {
    LogError("Font size and style overrides are only supported for dynamic fonts.",
             GetInstanceID());
    size = style = 0;
  }
}

// Without overrides, indices 0 to 255 give a slot even if no glyph fills it, so a non-null result
// does not prove that the glyph exists. A negative index turns into a huge unsigned value and goes
// to the map search.
const CharacterInfo* Font::FindCharacter(int index, int size, int style) const {
  const unsigned u = static_cast<unsigned>(index);
  if (u <= 255 && size == 0 && style == 0) return &m_AsciiTable[u];
  CharacterInfo key;
  key.index = u;
  key.size = size;
  key.style = style;
  auto it = std::lower_bound(m_CharacterMap.begin(), m_CharacterMap.end(), key, CharacterLess);
  if (it == m_CharacterMap.end() || CharacterLess(key, *it)) return nullptr;
  return &*it;
}

void Font::GetCharacterRenderInfo(uint16_t code, int size, int style, Rectf& vert, Rectf& uv,
                                  bool& flipped) {
  const int index = ConvertCharacter(code);
  flipped = false;
  if (m_GridFont) {
    if (!ValidGrid()) {
      vert = uv = Rectf(0, 0, 0, 0);
      return;
    }
    vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
    const unsigned u = static_cast<unsigned>(index);
    const int column = static_cast<int16_t>(u % static_cast<unsigned>(m_FontCountX));
    const int row = static_cast<int16_t>(u / static_cast<unsigned>(m_FontCountX));
    const float cx = static_cast<float>(m_FontCountX), cy = static_cast<float>(m_FontCountY);
    // Row 0 is the top of the texture while v counts from the bottom, hence the subtraction. In a
    // 16 by 16 grid index 33 is column 1, row 2: u is 1/16 = 0.0625 and v is 1 - 2/16 - 1/16 =
    // 0.8125.
    uv = Rectf(static_cast<float>(column) / cx, 1.0f - static_cast<float>(row) / cy - 1.0f / cy,
               1.0f / cx, 1.0f / cy);
    return;
  }
  CheckOverrides(size, style);
  if (const CharacterInfo* info = FindCharacter(index, size, style)) {
    vert = info->vert;
    uv = info->uv;
    flipped = info->flipped;
  } else {
    vert = uv = Rectf(0, 0, 0, 0);
  }
}

// m_Kerning scales every advance. A grid cell is one unit wide unless it has its own factor:
// factor 0.5 with m_Kerning 2 gives 1. In other fonts a missing glyph has width 0.
float Font::GetCharacterWidth(uint16_t code, int size, int style) {
  const int index = ConvertCharacter(code);
  if (m_GridFont) {
    auto it = std::lower_bound(m_CellKerning.begin(), m_CellKerning.end(), index,
                               [](const std::pair<int, float>& e, int i) { return e.first < i; });
    if (it != m_CellKerning.end() && it->first == index) return it->second * m_Kerning;
    return m_Kerning;
  }
  CheckOverrides(size, style);
  const CharacterInfo* info = FindCharacter(index, size, style);
  return info != nullptr ? info->width * m_Kerning : 0.0f;
}

// Grid fonts measure the tab's own cell (code 9), other fonts the space (code 32).
float Font::GetTabUnitWidth() { return GetCharacterWidth(m_GridFont ? 9 : 32); }

bool Font::HasCharacter(uint16_t code, int size, int style) {
  const int index = ConvertCharacter(code);
  // The unsigned comparison also rejects negative indices: -1 becomes 4294967295, beyond the cell
  // count.
  if (m_GridFont)
    return ValidGrid() && static_cast<unsigned>(index) < static_cast<unsigned>(m_FontCountX) *
                                                             static_cast<unsigned>(m_FontCountY);
  CheckOverrides(size, style);
  const unsigned u = static_cast<unsigned>(index);
  if (u <= 255 && size == 0 && style == 0) {
    CharacterInfo& slot = m_AsciiTable[u];
    // Width 0 marks an empty slot, since FindCharacter would return the slot either way. A stored
    // glyph of zero width in this range therefore counts as missing.
    if (slot.width == 0.0f) return false;
    slot.lastUsedStamp = gUseStamp;
    return true;
  }
  auto* info = const_cast<CharacterInfo*>(FindCharacter(index, size, style));
  if (info == nullptr) return false;
  info->lastUsedStamp = gUseStamp;
  return true;
}

// The search needs m_KerningPairs sorted by (left, right), which SetKerningValues provides.
const Font::KerningPair* Font::FindKerningPair(uint16_t left, uint16_t right) const {
  auto it = std::lower_bound(
      m_KerningPairs.begin(), m_KerningPairs.end(), KerningKey(left, right),
      [](const KerningPair& p, const KerningKey& k) { return KerningKey(p.left, p.right) < k; });
  if (it == m_KerningPairs.end() || it->left != left || it->right != right) return nullptr;
  return &*it;
}

void Font::SetKerningValues(const KerningMap& pairs) {
  m_KerningPairs.clear();
  m_KerningPairs.reserve(pairs.size());
  // A std::map is walked in ascending key order, so the vector comes out sorted without a separate
  // sort.
  for (const auto& [key, offset] : pairs) m_KerningPairs.push_back({key.first, key.second, offset});
}

float Font::GetLineSpacing(int size) const {
  // Scales in proportion to the nominal size: spacing 20 at font size 16 gives 30 for size 24. If
  // either size is 0 there is no ratio, and the stored spacing is returned.
  if (size != 0 && m_FontSize != 0)
    return m_LineSpacing * static_cast<float>(size) / static_cast<float>(m_FontSize);
  return m_LineSpacing;
}

float Font::GetGridPixelScale() {
  if (!m_GridFont) return 1.0f;
  Texture* texture = m_Texture.Dereference();
  if (texture == nullptr) {
    if (Korva::Material* material = m_DefaultMaterial.Dereference())
      texture = material->GetTexture(ShaderLab::PropertyName("_MainTex"));
  }
  if (texture == nullptr) {
    LogError("Unable to find texture for font", GetInstanceID());
    return 1.0f;
  }
  // A grid wider than its texture in pixels has no pixel scale: keep the cells as they are.
  if (m_FontCountX <= 0) return 1.0f;
  // A texture 256 pixels wide with 16 columns has 16-pixel cells, so the scale is 1/16 = 0.0625.
  // The integer division drops any remainder.
  const int cellWidth = texture->GetDataWidth() / m_FontCountX;
  if (cellWidth <= 0) return 1.0f;
  return 1.0f / static_cast<float>(cellWidth);
}

// The tables hold copies of the records, and a rebuild invalidates pointers that FindCharacter
// returned earlier.
void Font::RebuildTables() {
  m_AsciiTable.assign(256, CharacterInfo());
  m_CharacterMap.clear();
  for (size_t i = 0; i < m_CharacterRects.size(); ++i) {
    CharacterInfo& record = m_CharacterRects[i];
    // A record without an index takes its position, so the third one becomes index 2. This is
    // written back to m_CharacterRects and counts as set from then on.
    if (record.index == 0xFFFFFFFFu) record.index = static_cast<unsigned>(i);
    if (record.index > 255 || record.size != 0 || record.style != 0) {
      auto it =
          std::lower_bound(m_CharacterMap.begin(), m_CharacterMap.end(), record, CharacterLess);
      // For duplicates the map keeps the first record, whereas the 256-slot table below keeps the
      // last.
      if (it == m_CharacterMap.end() || CharacterLess(record, *it))
        m_CharacterMap.insert(it, record);
    } else {
      m_AsciiTable[record.index] = record;
    }
  }
}

bool Font::ResetCachedTexture() {
  // Glyphs and lookups are dropped before anything can fail, so they are gone even when false is
  // returned.
  m_CharacterRects.clear();
  RebuildTables();
  if (m_CacheWidth > kMaxCacheSize || m_CacheHeight > kMaxCacheSize) {
    LogError(
        "Failed to generate dynamic font texture, because all the needed characters do not fit "
        "onto a single texture. Try using less text or a smaller font size.",
        GetInstanceID());
    // Held to the limit so that a later call passes the size test; exactly 4096 is allowed.
    m_CacheWidth = m_CacheHeight = kMaxCacheSize;
    return false;
  }
  auto* texture = dynamic_cast<Texture2D*>(m_Texture.Dereference());
  if (texture == nullptr) return false;
  if (texture->GetDataWidth() != m_CacheWidth || texture->GetDataHeight() != m_CacheHeight) {
    if (!texture->Resize(m_CacheWidth, m_CacheHeight, 1, false)) return false;
  }
  // Clears one byte per pixel. The width is widened to size_t first, so the product is not
  // computed in int.
  if (uint8_t* pixels = texture->GetRawImageData())
    std::fill(pixels, pixels + static_cast<size_t>(m_CacheWidth) * m_CacheHeight, 0);
  texture->UpdateImageData();
  return true;
}

bool Font::CacheFontForText(const uint16_t* codes, int count, int size, int style) {
  if (!IsDynamic()) return true;
  // ResetCachedTexture does not create a texture, so a dynamic font that has none fails here.
  if (m_Texture.Dereference() == nullptr && !ResetCachedTexture()) return false;
  // No engine on this platform can add a glyph, so nothing is ever re-packed.
  if (!FontEngineAvailable()) return true;
  for (int i = 0; i < count; ++i) HasCharacter(codes[i], size, style);
  return true;
}

int Font::FontSizeFromStored(float stored) const {
  // Every float in (-2^31, 2^31) truncates to an int.
  if (std::isfinite(stored) && stored > -2147483648.0f && stored < 2147483648.0f)
    return static_cast<int>(stored);
  char value[32];
  std::snprintf(value, sizeof(value), "%g", static_cast<double>(stored));
  LogError("Font '" + std::string(GetName()) + "' has a stored font size of " + value +
               ", which is not a valid size; 0 is used",
           GetInstanceID());
  return 0;
}

void Font::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  m_CellKerning.clear();
  for (const auto& [code, factor] : m_PerCharacterKerning) {
    // Kerning is stored by character code but looked up by cell, so the start offset is taken off
    // here as in ConvertCharacter: code 65 with offset 32 is cell 33.
    const int cell = CellOfCode(code, m_AsciiStartOffset);
    auto it = std::lower_bound(m_CellKerning.begin(), m_CellKerning.end(), cell,
                               [](const std::pair<int, float>& e, int c) { return e.first < c; });
    // Inserting at the lower bound keeps the list sorted for GetCharacterWidth; of two entries for
    // one cell the first wins.
    if (it == m_CellKerning.end() || it->first != cell) m_CellKerning.insert(it, {cell, factor});
  }
  RebuildTables();
  if (m_GridFont && !ValidGrid())
    LogError("Font has no grid cells: its grid font counts must be above 0", GetInstanceID());
  if (IsDynamic()) {
    if (m_FontNames.empty()) {
      LogError("Font does not contain font names!", GetInstanceID());
      m_FontNames.push_back("Arial");
    }
    LogError("Dynamic Font Rendering is not supported on this platform!", GetInstanceID());
    // Empties the tables just rebuilt, so a dynamic font ends loading with no glyphs.
    ResetCachedTexture();
  }
  // Runs last, so that text laid out again reads the finished tables.
  if ((mode & 1) == 0) RefreshAllTextMeshes();
}
