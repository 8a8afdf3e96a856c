/*
 * Builds the small fonts of the text tests and runs the generator into plain vectors. A
 * namespace-scope constant starts the object model with the class sets the fonts need. Each font
 * leaves its instance ID in the fixture, and the teardown destroys whatever those IDs still name.
 */
#include "TextTestKit.h"

#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "graphics/GraphicsClasses.h"
#include "shaders/ShadersClasses.h"
#include "text/TextClasses.h"
#include "textures/TexturesClasses.h"

namespace {

[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary([] {
  RegisterGraphicsClasses();
  RegisterTexturesClasses();
  RegisterShadersClasses();
  RegisterTextClasses();
});

}  // namespace

void TextTest::TearDown() {
  for (SInt32 id : m_Objects)
    if (Object* object = Object::LookupInstanceID(id)) DestroyObjectNow(object);
  m_Objects.clear();
}

Font& TextTest::MakeGridFont() {
  Font* font = NewObject<Font>();
  m_Objects.push_back(font->GetInstanceID());
  font->Reset();
  // Codes count from here: 'A' (65) lands in cell 33, which is row 2, column 1 of 16, hence the
  // expected texture corner (1/16, 14/16).
  font->m_AsciiStartOffset = 32;
  font->AwakeFromLoad(kAwakeFromLoad);
  return *font;
}

Font& TextTest::MakeCharacterFont(const std::vector<std::pair<int, float>>& glyphs,
                                  float lineSpacing) {
  Font* font = NewObject<Font>();
  m_Objects.push_back(font->GetInstanceID());
  font->Reset();
  font->m_GridFont = false;
  font->m_LineSpacing = lineSpacing;
  for (const auto& [code, advance] : glyphs) {
    CharacterInfo info;
    info.index = static_cast<unsigned>(code);
    info.vert = Rectf(0, 0, advance, -1);
    info.uv = Rectf(code / 256.0f, 0, 1 / 256.0f, 1);
    info.width = advance;
    font->m_CharacterRects.push_back(info);
  }
  font->AwakeFromLoad(kAwakeFromLoad);
  return *font;
}

TextTest::Output TextTest::Generate(TextGenerator& generator) {
  Output out;
  const size_t units = generator.GetCodeUnits().size();
  // Sized for the worst case and cut to the written counts below. Three spaces end with 12
  // vertices and no indices.
  out.vertices.resize(units * 4);
  out.indices.resize(units * 6);
  int vertexCount = 0, indexCount = 0;
  generator.Generate(out.vertices.data(), out.indices.data(), vertexCount, indexCount, out.bounds);
  out.vertices.resize(static_cast<size_t>(vertexCount));
  out.indices.resize(static_cast<size_t>(indexCount));
  return out;
}
