// The GUI's process-wide cache of laid-out texts: one entry per text and layout settings (font,
// alignment, wrap width, tab size, size and style), holding the layout with its cursor positions
// and a hidden mesh of its quads. The same request finds the same entry (the first match in
// creation order, through an index by the key less the alignment); the per-frame
// collection deletes entries not used for six frames; CleanupAll empties the cache when fonts
// change, at a level load and at shutdown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "baseclasses/PPtr.h"
#include "imgui/GUITextLayout.h"
#include "imgui/TextUtil.h"

class ChannelBindings;
class Font;
class Mesh;

class TextMeshGenerator2 {
 public:
  // Requests with this alignment match an entry of any alignment (a new one is laid out as 0).
  static constexpr int kAnyAlignment = 9;
  // Entries this many frames behind the current frame are collected.
  static constexpr int kFramesKept = 6;
  // The meshes are hidden run-time objects, never saved.
  static constexpr int kTextMeshHideFlags = 13;

  // The entry for the request, found or laid out; null without a font (a null font is the
  // built-in one). Size and style overrides of a font that is not dynamic are dropped from the
  // key, with the warning when an entry is built.
  static TextMeshGenerator2* Get(const uint16_t* text, int length, Font* font, int alignment,
                                 float wrapWidth, float tabSize, int fontSize, int fontStyle);
  // Deletes every entry and its mesh; also run when a font changes (installed by the first Get).
  static void CleanupAll();
  // The per-frame collection: from the end, every entry used kFramesKept or more frames ago.
  static void GarbageCollect();
  static size_t GetEntryCount();

  const GUITextLayout& GetLayout() const { return m_Layout; }
  Mesh* GetMesh() const;
  int GetLastUsedFrame() const { return m_LastUsedFrame; }
  // Draws the mesh (submesh 0) with the pass's channels and stamps the entry with the frame.
  void Draw(const ChannelBindings& channels);

  ~TextMeshGenerator2();

 private:
  TextMeshGenerator2() = default;
  bool Matches(int fontID, int alignment, float wrapWidth, float tabSize, const uint16_t* text,
               int length, int fontSize, int fontStyle) const;
  void BuildMesh();

  float m_WrapWidth = 0;
  int m_Alignment = 0;
  float m_TabSize = 0;
  int m_FontID = 0;
  int m_FontSize = 0;
  int m_FontStyle = 0;
  UTF16String m_Text;  // the entry's own copy
  GUITextLayout m_Layout;
  PPtr<Mesh> m_Mesh;
  int m_LastUsedFrame = 0;
  uint64_t m_Hash = 0;  // of the key without the alignment
};
