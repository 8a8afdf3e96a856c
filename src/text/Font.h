// Font (class 128): the bitmap-font asset. It maps character codes to a glyph quad and a
// texture rectangle, gives advance widths, line spacing and pair kerning, for grid fonts (a
// regular grid of cells in code order) and per-character fonts (a table of glyph records).
// Dynamic fonts go through the platform's font engine, which here never rasterises.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "baseclasses/EditorExtension.h"
#include "baseclasses/PPtr.h"
#include "math/Rectf.h"

class Texture;
namespace Korva {
class Material;
}

// One glyph record: the stored index, texture rectangle, quad and advance, and the run-time
// size, style, use stamp and transposed flag.
struct CharacterInfo {
  unsigned int index = 0xFFFFFFFFu;  // 0xFFFFFFFF: not set
  Rectf uv;
  Rectf vert;
  float width = 0.0f;
  int size = 0;
  int style = 0;
  int lastUsedStamp = 0;
  bool flipped = false;

  static const char* GetTypeString() { return "CharacterInfo"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    transfer.TransferWithTypeString(index, "index", "unsigned int");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(width, "width");
  }
};

class Font : public NamedObject {
  DECLARE_OBJECT_CLASS(Font, NamedObject, 128)
 public:
  static constexpr int kDynamicFont = -2;
  static constexpr int kMaxCacheSize = 4096;

  struct KerningPair {
    uint16_t left, right;
    float offset;
  };
  typedef std::pair<uint16_t, uint16_t> KerningKey;
  typedef std::map<KerningKey, float> KerningMap;

  Font(MemoryLabel label, ObjectCreationMode mode);
  ~Font() override;

  void AwakeFromLoad(int mode) override;
  void Reset() override;

  // The cell index of a code (signed: codes below the start offset give a negative index,
  // which every unsigned test treats as a very large one).
  int ConvertCharacter(uint16_t code) const;
  void GetCharacterRenderInfo(uint16_t code, int size, int style, Rectf& vert, Rectf& uv,
                              bool& flipped);
  float GetCharacterWidth(uint16_t code, int size = 0, int style = 0);
  float GetTabUnitWidth();
  bool HasCharacter(uint16_t code, int size = 0, int style = 0);
  // The pair's kerning entry, or null.
  const KerningPair* FindKerningPair(uint16_t left, uint16_t right) const;
  bool HasKerningPairs() const { return !m_KerningPairs.empty(); }
  float GetLineSpacing(int size = 0) const;
  float GetGridPixelScale();
  bool CacheFontForText(const uint16_t* codes, int count, int size = 0, int style = 0);
  bool ResetCachedTexture();

  bool IsGridFont() const { return m_GridFont; }
  bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
  int GetFontSize() const { return m_FontSize; }

  // Rebuilds the lookups from the stored tables (the load hook does this too).
  void RebuildTables();
  void SetKerningValues(const KerningMap& pairs);

  int m_AsciiStartOffset = 0;
  int m_FontCountX = 16;
  int m_FontCountY = 16;
  float m_Kerning = 1.0f;
  float m_LineSpacing = 0.1f;
  std::vector<std::pair<int, float>> m_PerCharacterKerning;
  int m_ConvertCase = 0;
  PPtr<Korva::Material> m_DefaultMaterial;
  std::vector<CharacterInfo> m_CharacterRects;
  PPtr<Texture> m_Texture;
  bool m_GridFont = true;
  std::vector<char> m_FontData;
  int m_FontSize = 0;
  float m_Ascent = 0.0f;
  unsigned int m_DefaultStyle = 0;
  std::vector<std::string> m_FontNames;
  int m_CacheWidth = 256;
  int m_CacheHeight = 256;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);
  // The stored size (a float) as the integer it is held in; a value that is not finite or does
  // not fit is refused with an error and reads as 0 (no nominal size).
  int FontSizeFromStored(float stored) const;

 private:
  // Drops overrides a non-dynamic font cannot honour (with the message); false when the
  // lookup has no overrides left.
  void CheckOverrides(int& size, int& style);
  const CharacterInfo* FindCharacter(int index, int size, int style) const;
  bool ValidGrid() const { return m_FontCountX > 0 && m_FontCountY > 0; }

  std::vector<std::pair<int, float>> m_CellKerning;  // by cell index
  std::vector<CharacterInfo> m_AsciiTable;           // 256 slots
  std::vector<CharacterInfo> m_CharacterMap;         // by (index, size, style)
  std::vector<KerningPair> m_KerningPairs;           // by (left, right)
};

template <class TransferFunction>
void Font::Transfer(TransferFunction& transfer) {
  transfer.SetVersion(3);
  Super::Transfer(transfer);
  transfer.TransferWithTypeString(m_AsciiStartOffset, "m_AsciiStartOffset", "int");
  transfer.TransferWithTypeString(m_FontCountX, "m_FontCountX", "int");
  transfer.TransferWithTypeString(m_FontCountY, "m_FontCountY", "int");
  transfer.Transfer(m_Kerning, "m_Kerning");
  transfer.Transfer(m_LineSpacing, "m_LineSpacing");
  transfer.Transfer(m_PerCharacterKerning, "m_PerCharacterKerning", 0x40000);
  transfer.TransferWithTypeString(m_ConvertCase, "m_ConvertCase", "int");
  transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
  if (m_ConvertCase == kDynamicFont && !transfer.IsTypeTreeTransfer()) {
    // A dynamic font rebuilds its glyphs at run time: stored ones are dropped.
    std::vector<CharacterInfo> dropped;
    transfer.Transfer(dropped, "m_CharacterRects", 1);
  } else {
    transfer.Transfer(m_CharacterRects, "m_CharacterRects", 1);
  }
  transfer.Transfer(m_Texture, "m_Texture", 1);
  // Stored as a map; its sorted entries are exactly the in-memory table.
  std::vector<std::pair<KerningKey, float>> kerning;
  if (!transfer.IsReading())
    for (const KerningPair& pair : m_KerningPairs)
      kerning.push_back({KerningKey(pair.left, pair.right), pair.offset});
  transfer.TransferWithTypeString(kerning, "m_KerningValues", "map", 1);
  if (transfer.IsReading()) SetKerningValues(KerningMap(kerning.begin(), kerning.end()));
  transfer.Transfer(m_GridFont, "m_GridFont", 1);
  transfer.Align();
  transfer.Transfer(m_FontData, "m_FontData", 1);
  transfer.Align();
  float fontSize = static_cast<float>(m_FontSize);
  transfer.Transfer(fontSize, "m_FontSize", 1);
  if (transfer.IsReading()) m_FontSize = FontSizeFromStored(fontSize);
  transfer.Transfer(m_Ascent, "m_Ascent", 1);
  transfer.TransferWithTypeString(m_DefaultStyle, "m_DefaultStyle", "unsigned int", 1);
  transfer.Transfer(m_FontNames, "m_FontNames", 1);
}

// Asks every live text mesh to rebuild (after a font changed).
void RefreshAllTextMeshes();
// The text meshes' rebuild, installed by whoever owns them.
void SetRefreshAllTextMeshesFunction(void (*refresh)());
// Further work after a font changed (caches of laid-out text), run after the rebuild in the
// order added; adding one twice runs it once.
void AddFontChangedCallback(void (*callback)());
