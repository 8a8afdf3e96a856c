/*
 * Keeps a generated mesh in step with a text component's settings. ApplyToMesh does the work: it
 * copies the settings into a TextGenerator, has it write straight into the mesh's vertex block,
 * then sets the bounds and indices. Loading, SetText and RefreshAll lead there. The constructor
 * and destructor keep a shared list of live components, which RefreshAll walks when the font code
 * calls the function set in InitializeClass.
 */
#include "textmesh/TextMesh.h"

#include <algorithm>
#include <vector>

#include "baseclasses/MessageHandler.h"
#include "core/Logging.h"
#include "mesh/Mesh.h"
#include "meshrenderers/MeshRenderer.h"
#include "text/TextGenerator.h"

IMPLEMENT_OBJECT_CLASS(TextMesh, false)

namespace {

// Hidden and never saved, like the other run-time objects the engine makes for itself.
constexpr int kHiddenRunTimeObject = 13;
// Position and UV take 12 + 8 = 20 bytes, which has to match TextVertex, since the generator
// writes that type into the block.
constexpr UInt32 kTextChannels = kPositionMask | kUVMask;

// Every live text mesh, for the rebuild after a font reload.
std::vector<TextMesh*>& LiveTextMeshes() {
  static std::vector<TextMesh*> meshes;
  return meshes;
}

// A MeshRenderer may be added after the text was built, when LinkRenderer found none, so the link
// is made again here.
void OnDidAddComponent(Object* receiver, int, MessageData&) {
  auto& text = *static_cast<TextMesh*>(receiver);
  if (text.IsActive()) text.LinkRenderer();
}

}  // namespace

TextMesh::TextMesh(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {
  LiveTextMeshes().push_back(this);
}

TextMesh::~TextMesh() {
  auto& live = LiveTextMeshes();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // The component owns its mesh, so the mesh goes with it.
  if (m_Mesh != nullptr) DestroyObjectNow(m_Mesh);
}

void TextMesh::InitializeClass() {
  RegisterMessageCallback(kClassID, kOnDidAddComponent, &OnDidAddComponent);
  SetRefreshAllTextMeshesFunction(&TextMesh::RefreshAll);
}

void TextMesh::CleanupClass() { SetRefreshAllTextMeshesFunction(nullptr); }

void TextMesh::Reset() {
  Super::Reset();
  m_Text.clear();
  m_OffsetZ = 0.0f;
  m_CharacterSize = 1.0f;
  m_LineSpacing = 1.0f;
  m_Anchor = 0;
  m_Alignment = 0;
  m_TabSize = 4.0f;
  m_FontSize = 0;
  m_FontStyle = 0;
  m_Font = nullptr;
}

void TextMesh::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // An inactive component builds nothing on load; SetText and RefreshAll do not make this test.
  if (!IsActive()) return;
  LinkRenderer();
  ApplyToMesh();
}

Mesh* TextMesh::GetMesh() {
  if (m_Mesh == nullptr) {
    m_Mesh = NewObject<Mesh>();
    m_Mesh->Reset();
    m_Mesh->AwakeFromLoad(kAwakeCreatedAtRuntime);
    m_Mesh->SetHideFlags(kHiddenRunTimeObject);
  }
  return m_Mesh;
}

Font* TextMesh::GetFont() const {
  if (Font* font = m_Font.Dereference()) return font;
  return GetBuiltinFont();
}

// Stores the font without a rebuild: the mesh keeps its old glyphs until ApplyToMesh runs.
void TextMesh::SetFont(Font* font) { m_Font = font; }

void TextMesh::SetText(const std::string& text) {
  if (text == m_Text) return;
  m_Text = text;
  ApplyToMesh();
}

void TextMesh::LinkRenderer() {
  Korva::GameObject* gameObject = GetGameObjectPtr();
  if (gameObject == nullptr) return;
  auto* renderer =
      static_cast<MeshRenderer*>(gameObject->QueryComponentExact(MeshRenderer::kClassID));
  if (renderer != nullptr) renderer->SetSharedMesh(PPtr<Mesh>(GetMesh()));
}

void TextMesh::ApplyToMesh() {
  Mesh* mesh = GetMesh();
  TextGenerator generator;
  Font* font = GetFont();
  generator.SetFont(font);
  generator.SetText(m_Text);
  generator.offsetZ = m_OffsetZ;
  generator.alignment = m_Alignment;
  generator.anchor = m_Anchor;
  generator.lineSpacing = m_LineSpacing;
  float size = m_CharacterSize;
  if (font != nullptr && !font->IsGridFont()) size *= 0.1f;
  generator.characterSize = size;
  generator.fontSize = m_FontSize;
  generator.fontStyle = m_FontStyle;
  // The width is in scaled units, so it uses the reduced size: 4 tab units of 5 at size 0.1 give
  // 2.
  generator.tabWidth = font != nullptr ? m_TabSize * font->GetTabUnitWidth() * size : 0.0f;
  generator.pixelCorrect = false;
  generator.CacheFont();
  LinkRenderer();

  const UInt32 units = static_cast<UInt32>(generator.GetCodeUnits().size());
  mesh->Clear();
  // Room for four vertices per code unit has to exist before Generate, which writes through the
  // raw pointer and does not check the size.
  mesh->ResizeVertices(4 * units, kTextChannels);
  // The generator writes its 20-byte records straight into the interleaved vertex block.
  KORVA_ASSERT(units == 0 || mesh->GetVertexData().GetInterleavedStride() == sizeof(TextVertex));
  std::vector<uint16_t> indices(6 * static_cast<size_t>(units));
  int vertexCount = 0, indexCount = 0;
  AABB bounds;
  generator.Generate(reinterpret_cast<TextVertex*>(mesh->GetVertexData().GetDataPtr()),
                     indices.data(), vertexCount, indexCount, bounds);
  // Trims to what was written. With a font that is the full 4 * units; without one Generate
  // reports 0 and the mesh ends up empty.
  mesh->ResizeVertices(static_cast<UInt32>(vertexCount), kTextChannels);
  mesh->SetBounds(bounds);
  mesh->SetSubMeshCount(1);
  mesh->SetIndexData(indices.data(), static_cast<UInt32>(indexCount), 0, 2, false, true);
  mesh->MarkChanged(mesh->GetAvailableChannels(), true);
}

void TextMesh::RefreshAll() {
  // A rebuild may not add or remove text meshes, but copy the list all the same.
  const std::vector<TextMesh*> live = LiveTextMeshes();
  for (TextMesh* text : live) text->ApplyToMesh();
}
