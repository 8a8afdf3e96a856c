/*
 * Keeps laid-out texts and their meshes alive between requests, so a repeated text is neither laid
 * out nor uploaded again. Get hashes the request and looks for a match; failing that, it runs the
 * layout, builds the mesh and enters the new object in both Cache and Index. Cache owns the
 * entries and Index only finds them, so both must change together. A hit in Get and every Draw
 * stamp the current frame, from which GarbageCollect tells what has gone unused. Pointers from Get
 * end with GarbageCollect or CleanupAll, so callers must not hold them across either.
 */
#include "imgui/TextMeshGenerator2.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/Logging.h"
#include "gfx/MeshSubsetDrawing.h"
#include "input/TimeManager.h"
#include "mesh/Mesh.h"
#include "text/Font.h"
#include "text/TextGenerator.h"

namespace {

std::vector<TextMeshGenerator2*>& Cache() {
  static std::vector<TextMeshGenerator2*> cache;
  return cache;
}

// The entries by a hash of everything in the key but the alignment, each list in creation
// order: a lookup finds the same first match as a walk of the cache, the any-alignment request
// included, without comparing every live text.
std::unordered_map<uint64_t, std::vector<TextMeshGenerator2*>>& Index() {
  static std::unordered_map<uint64_t, std::vector<TextMeshGenerator2*>> index;
  return index;
}

uint64_t KeyHash(int fontID, float wrapWidth, float tabSize, const uint16_t* text, int length,
                 int fontSize, int fontStyle) {
  // FNV-1a over the settings and the code units.
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](uint64_t value) {
    h ^= value;
    h *= 1099511628211ull;
  };
  // The floats are mixed by their bits, so wrap widths 100 and 100.4 stay apart, which a
  // conversion to integers would lose.
  uint32_t wrapBits, tabBits;
  std::memcpy(&wrapBits, &wrapWidth, 4);
  std::memcpy(&tabBits, &tabSize, 4);
  mix(static_cast<uint32_t>(fontID));
  mix(wrapBits);
  mix(tabBits);
  mix(static_cast<uint32_t>(fontSize));
  mix(static_cast<uint32_t>(fontStyle));
  mix(static_cast<uint32_t>(length));
  for (int i = 0; i < length; ++i) mix(text[i]);
  return h;
}

// The entry must be listed under this hash, because erase needs the iterator of a found element. A
// list that becomes empty is removed, or the map would keep a key for every text ever shown.
void Unindex(TextMeshGenerator2* entry, uint64_t hash) {
  auto found = Index().find(hash);
  if (found == Index().end()) return;
  std::vector<TextMeshGenerator2*>& list = found->second;
  list.erase(std::find(list.begin(), list.end(), entry));
  if (list.empty()) Index().erase(found);
}

int CurrentFrame() {
  const TimeManager* time = GetTimeManagerPtr();
  return time != nullptr ? time->GetFrameCount() : 0;
}

}  // namespace

TextMeshGenerator2* TextMeshGenerator2::Get(const uint16_t* text, int length, Font* font,
                                            int alignment, float wrapWidth, float tabSize,
                                            int fontSize, int fontStyle) {
  // Entries hold glyph quads of their font: a changed font empties the cache.
  static const bool listening = (AddFontChangedCallback(&TextMeshGenerator2::CleanupAll), true);
  (void)listening;
  if (font == nullptr) font = GetBuiltinFont();
  if (font == nullptr) return nullptr;
  // A null text or negative length is treated as an empty text, which still gets an entry and a
  // layout one line high.
  if (length < 0 || text == nullptr) length = 0;
  // Overrides only exist for dynamic fonts; the layout warns when it drops them.
  const int size = font->IsDynamic() ? fontSize : 0;
  const int style = font->IsDynamic() ? fontStyle : 0;
  const int fontID = font->GetInstanceID();
  const uint64_t hash = KeyHash(fontID, wrapWidth, tabSize, text, length, size, style);
  auto listed = Index().find(hash);
  if (listed != Index().end())
    for (TextMeshGenerator2* entry : listed->second)
      if (entry->Matches(fontID, alignment, wrapWidth, tabSize, text, length, size, style)) {
        entry->m_LastUsedFrame = CurrentFrame();
        return entry;
      }
  auto* entry = new TextMeshGenerator2();
  entry->m_Hash = hash;
  entry->m_WrapWidth = wrapWidth;
  // A request for any alignment that finds nothing is stored as 0, so a later request for
  // alignment 0 shares the entry.
  entry->m_Alignment = alignment == kAnyAlignment ? 0 : alignment;
  entry->m_TabSize = tabSize;
  entry->m_FontID = fontID;
  entry->m_FontSize = size;
  entry->m_FontStyle = style;
  // The entry keeps its own copy, because Matches compares against it after the caller's buffer
  // may be gone.
  entry->m_Text.CopyFrom(text, length);
  // Layout gets the caller's fontSize and fontStyle, not the filtered size and style of the key;
  // otherwise it could not see a dropped override.
  entry->m_Layout.Layout(entry->m_Text.text, length, *font, entry->m_Alignment, wrapWidth, tabSize,
                         fontSize, fontStyle);
  entry->BuildMesh();
  Cache().push_back(entry);
  Index()[hash].push_back(entry);
  return entry;
}

bool TextMeshGenerator2::Matches(int fontID, int alignment, float wrapWidth, float tabSize,
                                 const uint16_t* text, int length, int fontSize,
                                 int fontStyle) const {
  // An equal hash does not prove an equal key, so everything is compared. The lengths are checked
  // before memcmp, which keeps it within both texts, and length 0 skips it because text may then
  // be null.
  return m_FontID == fontID && (alignment == kAnyAlignment || m_Alignment == alignment) &&
         m_WrapWidth == wrapWidth && m_TabSize == tabSize && m_Text.length == length &&
         (length == 0 || std::memcmp(m_Text.text, text, length * sizeof(uint16_t)) == 0) &&
         m_FontSize == fontSize && m_FontStyle == fontStyle;
}

void TextMeshGenerator2::BuildMesh() {
  // An existing mesh is cleared and refilled; a new one is made only when the reference leads to
  // none.
  Mesh* mesh = m_Mesh.Dereference();
  if (mesh == nullptr) {
    mesh = NewObject<Mesh>();
    mesh->Reset();
    mesh->SetHideFlags(kTextMeshHideFlags);
    mesh->SetName("TextMesh");
    m_Mesh = mesh;
  } else {
    mesh->Clear();
  }
  const std::vector<GUITextVertex>& vertices = m_Layout.GetVertices();
  const UInt32 count = static_cast<UInt32>(vertices.size());
  // The layout interleaves position and texture coordinate, while the mesh takes each channel as
  // its own array.
  std::vector<Vector3f> positions(count);
  std::vector<Vector2f> uvs(count);
  for (UInt32 i = 0; i < count; ++i) {
    positions[i] = vertices[i].position;
    uvs[i] = vertices[i].uv;
  }
  mesh->SetVertices(positions.data(), count);
  mesh->SetChannelArray(kShaderChannelTexCoord0, uvs.data(), count, "uv");
  const std::vector<uint16_t>& indices = m_Layout.GetIndices();
  mesh->SetIndexData(indices.data(), static_cast<UInt32>(indices.size()), 0, 2, false, false);
  mesh->RecalculateBounds();
}

Mesh* TextMeshGenerator2::GetMesh() const { return m_Mesh.Dereference(); }

void TextMeshGenerator2::Draw(const ChannelBindings& channels) {
  m_LastUsedFrame = CurrentFrame();
  // A text of spaces alone has vertices but no indices, so it counts as used without a draw call.
  if (Mesh* mesh = m_Mesh.Dereference())
    if (!m_Layout.GetIndices().empty()) DrawMeshSubset(channels, *mesh, 0);
}

// The entry owns its mesh, which goes with it.
TextMeshGenerator2::~TextMeshGenerator2() {
  if (Mesh* mesh = m_Mesh.Dereference()) DestroyObjectNow(mesh);
}

// Index holds the same pointers as Cache, so it is emptied too, or the next Get would compare
// against deleted entries.
void TextMeshGenerator2::CleanupAll() {
  for (TextMeshGenerator2* entry : Cache()) delete entry;
  Cache().clear();
  Index().clear();
}

void TextMeshGenerator2::GarbageCollect() {
  std::vector<TextMeshGenerator2*>& cache = Cache();
  const int frame = CurrentFrame();
  // Walking backwards keeps the remaining indices valid, since erase only shifts the elements
  // behind i. An entry last used in frame 100 goes at the first collection from frame 100 +
  // kFramesKept on.
  for (size_t i = cache.size(); i-- > 0;)
    if (frame - cache[i]->m_LastUsedFrame >= kFramesKept) {
      // Must come before the delete, since it reads the entry's hash.
      Unindex(cache[i], cache[i]->m_Hash);
      delete cache[i];
      cache.erase(cache.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

size_t TextMeshGenerator2::GetEntryCount() { return Cache().size(); }
