// The built-in resources file of a data description: the primitive meshes, the default material
// and the built-in game skin (DataAuthoring).
#include "MakeDataInternal.h"

namespace MakeDataInternal {

// The built-in shaders written from here: what primitives draw with (lit by vertex lights,
// tinted by its colour), the halos' additive camera-facing discs, the lens flares' additive
// elements, the image filters' plain copy and the default particle's alpha blend.
constexpr std::pair<const char*, const char*> kBuiltinShaders[] = {
    {"Normal-Diffuse.shader",
     "Shader \"Diffuse\" {\n"
     "  Properties {\n"
     "    _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
     "    _MainTex (\"Base (RGB)\", 2D) = \"white\" {}\n"
     "  }\n"
     "  SubShader {\n"
     "    Tags { \"RenderType\" = \"Opaque\" }\n"
     "    Pass {\n"
     "      Tags { \"LightMode\" = \"Vertex\" }\n"
     "      Material { Diffuse [_Color] Ambient [_Color] }\n"
     "      Lighting On\n"
     "      SetTexture [_MainTex] { combine texture * primary }\n"
     "    }\n"
     "  }\n"
     "}\n"},
    {"Internal-Halo.shader",
     "Shader \"Hidden/Internal-Halo\" {\n"
     "  SubShader {\n"
     "    Tags { \"RenderType\" = \"Overlay\" }\n"
     "    Pass {\n"
     "      ZWrite Off Cull Off Blend One One\n"
     "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color "
     "Bind \"TexCoord\", texcoord }\n"
     "      SetTexture [_HaloFalloff] { combine texture * primary }\n"
     "    }\n"
     "  }\n"
     "}\n"},
    {"Internal-Flare.shader",
     "Shader \"Hidden/Internal-Flare\" {\n"
     "  SubShader {\n"
     "    Tags { \"RenderType\" = \"Overlay\" }\n"
     "    Pass {\n"
     "      ZWrite Off ZTest Always Cull Off Fog { Mode Off } Blend One One\n"
     "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color "
     "Bind \"TexCoord\", texcoord }\n"
     "      SetTexture [_FlareTexture] { combine texture * primary, texture * primary }\n"
     "    }\n"
     "  }\n"
     "}\n"},
    {"Internal-BlitCopy.shader",
     "Shader \"Hidden/BlitCopy\" {\n"
     "  Properties { _MainTex (\"Texture\", any) = \"\" {} }\n"
     "  SubShader {\n"
     "    Pass {\n"
     "      ZTest Always Cull Off ZWrite Off Fog { Mode Off }\n"
     "      BindChannels { Bind \"Vertex\", vertex Bind \"TexCoord\", texcoord }\n"
     "      SetTexture [_MainTex] { combine texture }\n"
     "    }\n"
     "  }\n"
     "}\n"},
    {"Particle Alpha Blend.shader",
     "Shader \"Particles/Alpha Blended\" {\n"
     "  Properties {\n"
     "    _TintColor (\"Tint Color\", Color) = (0.5, 0.5, 0.5, 0.5)\n"
     "    _MainTex (\"Particle Texture\", 2D) = \"white\" {}\n"
     "  }\n"
     "  SubShader {\n"
     "    Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\" "
     "\"RenderType\" = \"Transparent\" }\n"
     "    Pass {\n"
     "      Lighting Off Cull Off ZWrite Off Fog { Color (0, 0, 0, 0) }\n"
     "      Blend SrcAlpha OneMinusSrcAlpha\n"
     "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color "
     "Bind \"TexCoord\", texcoord }\n"
     "      SetTexture [_MainTex] { constantColor [_TintColor] "
     "combine constant * primary double }\n"
     "      SetTexture [_MainTex] { combine texture * previous }\n"
     "    }\n"
     "  }\n"
     "}\n"},
};

// The built-in resources file: the primitive meshes and the default material with its
// shader, at their local ids, under the path the engine asks for them by.
bool DataAuthoring::AddBuiltinResources(std::string* error) {
  if (m_HasBuiltinResources) return Fail(error, "builtin-resources twice");
  m_HasBuiltinResources = true;
  AuthoredFile& file = AddFile(kBuiltinResourcesFilePath, "korva default resources");
  m_BuiltinFile = &file;
  for (const BuiltinResourceRow& row : GetBuiltinResourceRows("Mesh")) {
    // "New-Sphere.fbx" and "Sphere.fbx" are both the sphere.
    std::string shape = row.name;
    if (shape.rfind("New-", 0) == 0) shape = shape.substr(4);
    const std::string name = shape.substr(0, shape.find('.'));
    for (char& c : shape) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    shape = shape.substr(0, shape.find('.'));
    file.nextLocalID = row.fileID;
    auto* mesh = static_cast<Mesh*>(Create(file, Mesh::kClassID));
    if (mesh == nullptr) return Fail(error, "cannot make mesh objects");
    if (!AuthorMeshShape(name, shape, false, *mesh, error)) return false;
  }
  std::map<std::string, Shader*> shaders;
  auto addShader = [&](const char* name, const char* text) {
    file.nextLocalID = BuiltinFileID("Shader", name);
    auto* shader = static_cast<Shader*>(Create(file, Shader::kClassID));
    if (shader == nullptr) return Fail(error, "cannot make shader objects");
    shader->Reset();
    if (!shader->SetScriptText(text)) return Fail(error, std::string(name) + " does not parse");
    shaders[name] = shader;
    return true;
  };
  for (const auto& [name, text] : kBuiltinShaders)
    if (!addShader(name, text)) return false;
  // The engine's own texts of the shaders it otherwise parses at run time.
  if (!addShader("Font.shader", kFontShaderText) ||
      !addShader("Internal-GUITexture.shader", kGUITextureShaderText))
    return false;
  // The immediate-mode GUI's shaders, which clip by the GUI clip texture.
  for (const GUIShaderText& gui : kGUIShaderTexts)
    if (!addShader(gui.name, gui.text)) return false;
  auto addMaterial = [&](const char* name, const char* objectName, const char* shader) {
    file.nextLocalID = BuiltinFileID("Material", name);
    auto* material = dynamic_cast<Korva::Material*>(Create(file, Korva::Material::kClassID));
    if (material != nullptr) {
      material->Reset();
      material->SetName(objectName);
      material->SetShader(shaders[shader]);
    }
    return material;
  };
  auto addTexture = [&](const char* name) {
    file.nextLocalID = BuiltinFileID("Texture2D", name);
    auto* texture = dynamic_cast<Texture2D*>(Create(file, Texture2D::kClassID));
    if (texture != nullptr) texture->Reset();
    return texture;
  };
  Korva::Material* diffuse =
      addMaterial("Default-Diffuse.mat", "Default-Diffuse", "Normal-Diffuse.shader");
  // The text font: the baked face's atlas, glyphs and material, under the names scripts and
  // text components ask for (a program whose Font class is a stand-in writes none).
  Texture2D* fontTexture = nullptr;
  Korva::Material* fontMaterial = nullptr;
  Font* font = nullptr;
  const bool withFont = HasRealClass<Font>();
  if (withFont) {
    fontTexture = addTexture("Arial.ttf");
    fontMaterial = addMaterial("Arial.ttf", "Font Material", "Font.shader");
    file.nextLocalID = BuiltinFileID("Font", "Arial.ttf");
    font = dynamic_cast<Font*>(Create(file, Font::kClassID));
  }
  // Soft round falloffs: the default spot-light cookie and the default particle.
  Texture2D* soft = addTexture("Soft.psd");
  Texture2D* particle = addTexture("Default-Particle.psd");
  Korva::Material* particleMaterial =
      addMaterial("Default-Particle.mat", "Default-Particle", "Particle Alpha Blend.shader");
  if (diffuse == nullptr || soft == nullptr || particle == nullptr || particleMaterial == nullptr ||
      (withFont && (fontTexture == nullptr || fontMaterial == nullptr || font == nullptr)))
    return Fail(error, "cannot make the built-in resources");
  // Authoring has no device: the textures only have to fit one.
  const int deviceLimit = gGraphicsCaps.maxTextureSize;
  if (!IsGfxDevice()) gGraphicsCaps.maxTextureSize = 4096;
  if (withFont) FillBakedFont(*font, *fontTexture, fontMaterial);
  FillSoftDisc(*soft, kTexFormatAlpha8, "Soft");
  FillSoftDisc(*particle, kTexFormatRGBA32, "Default-Particle");
  gGraphicsCaps.maxTextureSize = deviceLimit;
  particleMaterial->GetSavedProperties()
      .m_TexEnvs[FastPropertyName(ShaderLab::PropertyName("_MainTex"))]
      .m_Texture = PPtr<Texture>(particle);
  return true;
}

// The built-in game skin of the built-in resources: its nine-patch pictures and the skin, a
// script object of the engine's GUISkin class with the fields of skin/GameSkin.txt. The skin
// needs the engine assembly; without a managed folder (or without levels, which hold the
// script manager) only the pictures are written.
bool DataAuthoring::AddBuiltinSkin(std::string* error) {
  if (!m_HasBuiltinResources) return true;
  AuthoredFile* file = m_BuiltinFile;
  std::vector<std::pair<std::string, std::string>> fields;
  std::map<std::string, Texture2D*> pictures;
  std::istringstream lines(GetGameSkinDescription());
  std::string line;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    return Fail(error, "GameSkin.txt line " + std::to_string(lineNumber) + ": " + why);
  };
  while (std::getline(lines, line)) {
    ++lineNumber;
    std::vector<std::string> tokens;
    if (!Tokenize(line, &tokens)) return fail("unterminated quote");
    if (tokens.empty() || tokens[0][0] == '#') continue;
    if (tokens[0] == "picture" && tokens.size() == 6) {
      int size = 0, ring = 0;
      ColorRGBA32 edge, fill;
      if (!ParseIntIn(tokens[2], 2, 256, &size) || !ParseIntIn(tokens[3], 0, size / 2, &ring) ||
          !ParseColor32(tokens[4], &edge) || !ParseColor32(tokens[5], &fill))
        return fail("bad picture");
      file->nextLocalID = BuiltinFileID("Texture2D", tokens[1].c_str());
      if (file->nextLocalID == 0) return fail("no built-in texture " + tokens[1]);
      auto* texture = dynamic_cast<Texture2D*>(Create(*file, Texture2D::kClassID));
      if (texture == nullptr) return fail("cannot make texture objects");
      texture->Reset();
      FillNinePatch(*texture, tokens[1], size, ring, edge, fill);
      pictures[tokens[1]] = texture;
    } else if (tokens[0] == "field" && tokens.size() >= 2) {
      // The value runs to the end of the line: picture names hold spaces.
      fields.emplace_back(line.substr(line.find("field") + 6), "");
    } else if (tokens[0] == "offsets" && tokens.size() == 6) {
      const char* edges[] = {"m_Left", "m_Right", "m_Top", "m_Bottom"};
      for (int i = 0; i < 4; ++i)
        fields.emplace_back(tokens[1] + "." + edges[i] + "=" + tokens[2 + i], "");
    } else {
      return fail("cannot read \"" + line + "\"");
    }
  }
  if (m_MonoManager == nullptr || m_ManagedFolder.empty()) return true;
  if (!StartScripts(error)) return false;
  MonoClass* klass = m_MonoManager->GetEngineClass("GUISkin", true);
  if (klass == nullptr) return Fail(error, "the engine assembly has no GUISkin");
  file->nextLocalID = BuiltinFileID("MonoScript", "GUISkin");
  auto* script = dynamic_cast<MonoScript*>(Create(*file, MonoScript::kClassID));
  file->nextLocalID = BuiltinFileID("MonoBehaviour", "GameSkin/GameSkin.guiskin");
  auto* skin = dynamic_cast<MonoBehaviour*>(Create(*file, MonoBehaviour::kClassID));
  if (script == nullptr || skin == nullptr) return Fail(error, "cannot make the game skin");
  script->Reset();
  script->Init(mono_class_get_name(klass), mono_class_get_namespace(klass), kEngineAssembly);
  script->SetName(mono_class_get_name(klass));
  script->ResolveScriptClass();
  skin->Reset();
  skin->SetName("GameSkin");
  skin->SetScript(PPtr<MonoScript>(script));
  if (skin->GetInstance() == nullptr) return Fail(error, "cannot make the game skin's instance");
  const ScriptReferenceResolver resolve = [&pictures](const std::string& name, MonoClass*,
                                                      std::string* why) -> Object* {
    auto found = pictures.find(name);
    if (found == pictures.end()) *why = "no skin picture " + name;
    return found != pictures.end() ? found->second : nullptr;
  };
  for (const auto& field : fields) {
    std::string why;
    if (!SetScriptField(*skin, field.first, resolve, &why))
      return Fail(error, "GameSkin.txt: " + field.first + ": " + why);
  }
  // The skin's script names the engine assembly, which every program with scripts lists: a
  // description without assemblies keeps listing none and ships no Managed folder.
  if (m_AssemblyNames.empty()) {
    m_MonoManager->SetAssemblyNames({});
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(m_Staging) / "Managed", ignored);
  }
  return true;
}

// A square picture of a frame ring pixels wide around a filled middle, unfiltered so that
// its frame keeps its texels when the middle stretches; each corner's outermost texel is
// darker, so a drawn corner shows which texels it came from.
void DataAuthoring::FillNinePatch(Texture2D& texture, const std::string& name, int size, int ring,
                                  const ColorRGBA32& edge, const ColorRGBA32& fill) {
  const int deviceLimit = gGraphicsCaps.maxTextureSize;
  if (!IsGfxDevice()) gGraphicsCaps.maxTextureSize = 4096;
  texture.SetName(name.c_str());
  texture.InitTexture(size, size, kTexFormatRGBA32, 0);
  texture.GetSettings().m_FilterMode = 0;  // point
  gGraphicsCaps.maxTextureSize = deviceLimit;
  uint8_t* pixels = texture.GetRawImageData();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool frame = x < ring || y < ring || x >= size - ring || y >= size - ring;
      ColorRGBA32 c = frame ? edge : fill;
      const bool corner = (x == 0 || x == size - 1) && (y == 0 || y == size - 1);
      if (corner)
        c = ColorRGBA32(static_cast<uint8_t>(c.r / 2), static_cast<uint8_t>(c.g / 2),
                        static_cast<uint8_t>(c.b / 2), c.a);
      uint8_t* p = pixels + (static_cast<size_t>(y) * size + x) * 4;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
}

// r,g,b,a in 0..255.
bool DataAuthoring::ParseColor32(const std::string& text, ColorRGBA32* color) {
  int parts[4];
  std::istringstream in(text);
  std::string part;
  for (int i = 0; i < 4; ++i) {
    if (!std::getline(in, part, ',') || !ParseIntIn(part, 0, 255, &parts[i])) return false;
  }
  *color = ColorRGBA32(static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]),
                       static_cast<uint8_t>(parts[2]), static_cast<uint8_t>(parts[3]));
  return in.peek() == EOF;
}

// A 32 x 32 disc, opaque at the centre and falling off smoothly to nothing at its rim, in
// alpha (white in colour), mipmapped.
void DataAuthoring::FillSoftDisc(Texture2D& texture, int format, const char* name) {
  constexpr int kSide = 32;
  texture.SetName(name);
  texture.InitTexture(kSide, kSide, format, Texture2D::kInitMipMap);
  const int bytes = GetBytesPerPixel(format);
  uint8_t* pixels = texture.GetRawImageData();
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float dx = (x + 0.5f) / kSide * 2.0f - 1.0f, dy = (y + 0.5f) / kSide * 2.0f - 1.0f;
      const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      const float falloff = (1.0f - r) * (1.0f - r) * (1.0f + 2.0f * r);  // smoothstep down
      uint8_t* p = pixels + (static_cast<size_t>(y) * kSide + x) * bytes;
      for (int c = 0; c + 1 < bytes; ++c) p[c] = 255;
      p[bytes - 1] = static_cast<uint8_t>(std::lround(falloff * 255.0f));
    }
  texture.RebuildMipMap();
}

SInt32 DataAuthoring::BuiltinFileID(const char* className, const std::string& name) {
  for (const BuiltinResourceRow& row : GetBuiltinResourceRows(className))
    if (name == row.name) return row.fileID;
  return 0;
}

}  // namespace MakeDataInternal
