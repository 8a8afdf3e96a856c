// The assets of a data description: shaders, textures, pictures, unit models, cubemaps,
// materials, audio clips, text assets, fonts and animation clips (DataAuthoring).
#include "MakeDataInternal.h"

namespace MakeDataInternal {

// An asset in file's asset file; a level reads it before its scene objects.
Object* DataAuthoring::CreateAsset(AuthoredFile& file, int classID) {
  Object* object = Create(*file.assets, classID);
  if (object != nullptr && file.assets->preload != nullptr)
    file.assets->preload->m_Assets.push_back(PPtr<Object>(object));
  return object;
}

// A shader asset from shader text; named by the text's shader name.
bool DataAuthoring::AddShader(AuthoredFile& file, const std::string& text, std::string* error) {
  auto* shader = static_cast<Shader*>(CreateAsset(file, Shader::kClassID));
  if (shader == nullptr) return Fail(error, "cannot make shader objects");
  shader->Reset();
  if (!shader->SetScriptText(text)) return Fail(error, "the shader text does not parse");
  if (m_Shaders.count(shader->GetName()) != 0)
    return Fail(error, std::string("shader \"") + shader->GetName() + "\" twice");
  m_Shaders[shader->GetName()] = shader;
  NameAsset(shader->GetName(), shader);
  // The first level's shaders are read with it before anything asks for a shader by name:
  // the name map lists them.
  if (m_ScriptMapper != nullptr && file.assets == m_FirstLevelAssets)
    m_ScriptMapper->AddShader(shader);
  return true;
}

// A readable, mipmapped Texture2D of a PNG or JPEG picture.
bool DataAuthoring::AddTexture(AuthoredFile& file, const std::string& name,
                               const std::string& bytes, std::string* error) {
  auto* texture = static_cast<Texture2D*>(CreateAsset(file, Texture2D::kClassID));
  if (texture == nullptr) return Fail(error, "cannot make texture objects");
  texture->Reset();
  texture->SetName(name.c_str());
  // Authoring has no device: the picture only has to fit a texture.
  const int deviceLimit = gGraphicsCaps.maxTextureSize;
  if (!IsGfxDevice()) gGraphicsCaps.maxTextureSize = 4096;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const bool decoded = DecodePNGIntoTexture(*texture, data, bytes.size()) ||
                       DecodeJPEGIntoTexture(*texture, data, bytes.size());
  gGraphicsCaps.maxTextureSize = deviceLimit;
  if (!decoded) return Fail(error, "not a PNG or JPEG picture");
  texture->RebuildMipMap();
  m_Textures[name] = texture;
  NameAsset(name, texture);
  return true;
}

// A readable, mipmapped Texture2D of a painted picture.
bool DataAuthoring::AddPictureTexture(AuthoredFile& file, const std::string& name,
                                      const Picture& picture, std::string* error) {
  auto* texture = static_cast<Texture2D*>(CreateAsset(file, Texture2D::kClassID));
  if (texture == nullptr) return Fail(error, "cannot make texture objects");
  texture->Reset();
  texture->SetName(name.c_str());
  if (!texture->InitTexture(picture.width, picture.height, kTexFormatRGBA32,
                            Texture2D::kInitMipMap))
    return Fail(error, "cannot make a texture of " + std::to_string(picture.width) + "x" +
                           std::to_string(picture.height));
  std::memcpy(texture->GetRawImageData(), picture.rgba.data(), picture.rgba.size());
  texture->RebuildMipMap();
  m_Textures[name] = texture;
  NameAsset(name, texture);
  return true;
}

// A unit model (UnitModelAuthoring.h) under an object: the body child with its skinned mesh
// renderer and the bones below it, made where the object is (a prefab's in its assets, inactive).
bool DataAuthoring::AddUnitModel(AuthoredFile& file, const std::vector<std::string>& tokens,
                                 std::string* error) {
  Transform* owner = FindTransform(file, tokens[1]);
  if (owner == nullptr) return Fail(error, "unknown object " + tokens[1]);
  auto material = m_Materials.find(tokens[3]);
  if (material == m_Materials.end()) return Fail(error, "unknown material " + tokens[3]);
  float height = 2.0f;
  std::string bodyName = "Body";
  for (size_t i = 4; i < tokens.size(); ++i) {
    if (tokens[i].rfind("height=", 0) == 0 && ParseFloat(tokens[i].substr(7), &height) &&
        height > 0) {
    } else if (tokens[i].rfind("body=", 0) == 0 && tokens[i].size() > 5) {
      bodyName = tokens[i].substr(5);
    } else {
      return Fail(error, "bad unitmodel setting " + tokens[i]);
    }
  }
  UnitModelPlan plan;
  if (!PlanUnitModel(tokens[2], height, &plan))
    return Fail(error, "unknown unit model kind " + tokens[2]);
  const bool prefab = FindPrefab(file, tokens[1]) == owner;
  auto makeChild = [&](const std::string& name, const Vector3f& at, Transform* parent) {
    Transform* child = prefab ? AddPrefab(file, name, at) : AddSceneObject(file, name, at);
    child->SetParent(parent);
    return child;
  };
  Transform* body = makeChild(bodyName, Vector3f(0, 0, 0), owner);
  std::vector<Transform*> bones;
  std::vector<PPtr<Transform>> bonePointers;
  for (const UnitBone& bone : plan.bones) {
    Transform* parent = bone.parent < 0 ? body : bones[static_cast<size_t>(bone.parent)];
    bones.push_back(makeChild(bone.name, bone.localPosition, parent));
    bonePointers.push_back(PPtr<Transform>(bones.back()));
  }
  auto* mesh = static_cast<Mesh*>(CreateAsset(file, Mesh::kClassID));
  if (mesh == nullptr) return Fail(error, "cannot make mesh objects");
  AuthorUnitMesh(tokens[1] + " " + tokens[2], plan, *mesh);
  auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(
      AddQuietComponent(file, *body, SkinnedMeshRenderer::kClassID));
  if (renderer == nullptr) return Fail(error, "cannot make skinned mesh renderer objects");
  renderer->SetMaterialCount(1);
  renderer->SetMaterialPPtr(0, PPtr<Korva::Material>(material->second));
  renderer->SetSharedMesh(PPtr<Mesh>(mesh));
  renderer->SetBones(bonePointers);
  renderer->SetUpdateWhenOffscreen(true);
  return true;
}

// A readable, mipmapped Cubemap with a square PNG picture on each of its six faces.
bool DataAuthoring::AddCubemap(AuthoredFile& file, const std::string& name,
                               const std::string& bytes, std::string* error) {
  auto* cubemap = static_cast<Cubemap*>(CreateAsset(file, Cubemap::kClassID));
  if (cubemap == nullptr) return Fail(error, "cannot make cubemap objects");
  cubemap->Reset();
  cubemap->SetName(name.c_str());
  // The picture decodes into the first face; the others are copies of it.
  auto target = [cubemap](int width, int height, int format, ImageView* view) {
    if (width != height || !cubemap->InitTexture(width, height, format, Texture2D::kInitMipMap))
      return false;
    *view = ImageView(width, height, width * GetBytesPerPixel(format), format,
                      cubemap->GetRawImageData());
    return true;
  };
  if (!DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), target))
    return Fail(error, "not a PNG picture with square power-of-two sides");
  uint8_t* faces = cubemap->GetRawImageData();
  const size_t face = static_cast<size_t>(cubemap->GetCompleteImageSize());
  for (int i = 1; i < cubemap->GetImageCount(); ++i) std::memcpy(faces + i * face, faces, face);
  cubemap->RebuildMipMap();
  m_Textures[name] = cubemap;
  NameAsset(name, cubemap);
  return true;
}

// A material of a shader with saved values: name=r,g,b,a (colour), name=v (float) or
// name=texture.
bool DataAuthoring::AddMaterial(AuthoredFile& file, const std::string& name,
                                const std::string& shaderName,
                                const std::vector<std::string>& values, std::string* error) {
  auto shader = m_Shaders.find(shaderName);
  if (shader == m_Shaders.end()) return Fail(error, "unknown shader " + shaderName);
  auto* material = static_cast<Korva::Material*>(CreateAsset(file, Korva::Material::kClassID));
  if (material == nullptr) return Fail(error, "cannot make material objects");
  material->Reset();
  material->SetName(name.c_str());
  material->SetShader(shader->second);
  m_Materials[name] = material;
  NameAsset(name, material);
  KorvaPropertySheet& saved = material->GetSavedProperties();
  for (const std::string& value : values) {
    const size_t equals = value.find('=');
    if (equals == std::string::npos || equals == 0)
      return Fail(error, "expected name=value, not " + value);
    const FastPropertyName property(ShaderLab::PropertyName(value.substr(0, equals).c_str()));
    const std::string text = value.substr(equals + 1);
    std::vector<float> numbers;
    auto texture = m_Textures.find(text);
    if (texture != m_Textures.end()) {
      saved.m_TexEnvs[property].m_Texture = PPtr<Texture>(texture->second);
    } else if (ParseNumbers(text, &numbers)) {
      if (numbers.size() == 1)
        saved.m_Floats[property] = numbers[0];
      else
        saved.m_Colors[property] = ColorRGBAf(numbers[0], numbers[1], numbers[2], numbers[3]);
    } else {
      return Fail(error, "unknown texture " + text);
    }
  }
  return true;
}

// An audio clip of a WAV or Ogg Vorbis file's bytes (the audio kit decodes them), 2D unless
// "3d".
bool DataAuthoring::AddAudioClip(AuthoredFile& file, const std::string& name,
                                 const std::string& bytes, bool is3D, std::string* error) {
  if (!(bytes.size() > 12 && bytes.compare(0, 4, "RIFF") == 0 &&
        bytes.compare(8, 4, "WAVE") == 0) &&
      !(bytes.size() > 4 && bytes.compare(0, 4, "OggS") == 0))
    return Fail(error, "not a WAV or Ogg file");
  auto* clip = static_cast<AudioClip*>(CreateAsset(file, AudioClip::kClassID));
  if (clip == nullptr) return Fail(error, "cannot make audio clip objects");
  clip->Reset();
  clip->SetName(name.c_str());
  clip->Set3D(is3D);
  clip->GetAudioData().assign(reinterpret_cast<const UInt8*>(bytes.data()),
                              reinterpret_cast<const UInt8*>(bytes.data()) + bytes.size());
  NameAsset(name, clip);
  return true;
}

// A text asset of a file's bytes.
bool DataAuthoring::AddTextAsset(AuthoredFile& file, const std::string& name,
                                 const std::string& bytes, std::string* error) {
  auto* asset = static_cast<TextAsset*>(CreateAsset(file, TextAsset::kClassID));
  if (asset == nullptr) return Fail(error, "cannot make text asset objects");
  asset->Reset();
  asset->SetName(name.c_str());
  asset->SetScriptText(bytes, true);
  NameAsset(name, asset);
  return true;
}

// "font Name Texture Material columns=16 rows=16 start=32 spacing=0.1 kerning=1": a grid
// bitmap font, one character per cell in code order from start, top row first.
bool DataAuthoring::AddFont(AuthoredFile& file, const std::string& name,
                            const std::string& textureName, const std::string& materialName,
                            const std::vector<std::string>& options, std::string* error) {
  auto* texture = FindAsset<Texture>(textureName);
  if (texture == nullptr) return Fail(error, "unknown texture " + textureName);
  auto* material = FindAsset<Korva::Material>(materialName);
  if (material == nullptr) return Fail(error, "unknown material " + materialName);
  auto* font = static_cast<Font*>(CreateAsset(file, Font::kClassID));
  if (font == nullptr) return Fail(error, "cannot make font objects");
  font->Reset();
  font->SetName(name.c_str());
  font->m_Texture = PPtr<Texture>(texture);
  font->m_DefaultMaterial = PPtr<Korva::Material>(material);
  font->m_GridFont = true;
  for (const std::string& option : options) {
    const size_t equals = option.find('=');
    const std::string key = option.substr(0, equals == std::string::npos ? option.size() : equals);
    const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
    int n = 0;
    float f = 0;
    if (key == "columns" && ParseIntIn(value, 1, 256, &n))
      font->m_FontCountX = n;
    else if (key == "rows" && ParseIntIn(value, 1, 256, &n))
      font->m_FontCountY = n;
    else if (key == "start" && ParseIntIn(value, 0, 255, &n))
      font->m_AsciiStartOffset = n;
    else if (key == "spacing" && ParseFloat(value, &f))
      font->m_LineSpacing = f;
    else if (key == "kerning" && ParseFloat(value, &f))
      font->m_Kerning = f;
    else
      return Fail(error, "bad font setting " + option);
  }
  NameAsset(name, font);
  return true;
}

// "animclip Name wrap=default|once|loop|pingpong|clampforever [like=Clip]": an animation clip
// whose curves the key lines fill; like= starts it with a copy of an earlier clip's curves (and
// its wrap mode unless wrap= is given), for a clip the units play under another name.
bool DataAuthoring::AddAnimationClip(AuthoredFile& file, const std::string& name,
                                     const std::vector<std::string>& options, std::string* error) {
  int wrap = kWrapDefault;
  bool wrapGiven = false;
  AnimationClip* like = nullptr;
  for (const std::string& option : options) {
    if (option.rfind("like=", 0) == 0) {
      like = FindClip(option.substr(5));
      if (like == nullptr) return Fail(error, "unknown animation clip " + option.substr(5));
    } else if (option.rfind("wrap=", 0) != 0 || !ParseWrapMode(option.substr(5), &wrap)) {
      return Fail(
          error,
          "expected wrap=default|once|loop|pingpong|clampforever or like=Clip, not " + option);
    } else {
      wrapGiven = true;
    }
  }
  // A level may name a clip as an earlier file does (the screens' own figure's cheer); the
  // lines after it mean its own.
  auto earlier = m_Clips.find(name);
  if (earlier != m_Clips.end() && earlier->second.first == &file)
    return Fail(error, "animation clip " + name + " twice");
  auto* clip = static_cast<AnimationClip*>(CreateAsset(file, AnimationClip::kClassID));
  if (clip == nullptr) return Fail(error, "cannot make animation clip objects");
  clip->Reset();
  clip->SetName(name.c_str());
  if (like != nullptr) {
    clip->GetRotationCurves() = like->GetRotationCurves();
    clip->GetPositionCurves() = like->GetPositionCurves();
    clip->GetScaleCurves() = like->GetScaleCurves();
    clip->GetFloatCurves() = like->GetFloatCurves();
    if (!wrapGiven) wrap = like->GetWrapMode();
    clip->ClearCachedRange();
  }
  clip->SetWrapMode(wrap);
  NameAsset(name, clip);
  m_Clips[name] = {&file, clip};
  return true;
}

// "key Clip path position|scale|rotation time x,y,z" (rotation in degrees) or "key Clip path
// float Class attribute time value": one key of a transform's or a component property's
// curve, of the object at path below the animated one ("" for itself), smoothed.
bool DataAuthoring::AddAnimationKey(const std::vector<std::string>& tokens, std::string* error) {
  auto* clip = FindClip(tokens[1]);
  if (clip == nullptr) return Fail(error, "unknown animation clip " + tokens[1]);
  const std::string& path = tokens[2];
  const std::string& kind = tokens[3];
  const bool isFloat = kind == "float";
  if (tokens.size() != (isFloat ? 8u : 6u))
    return Fail(error, isFloat ? "expected key Clip path float Class attribute time value"
                               : "expected key Clip path position|scale|rotation time x,y,z");
  float time = 0;
  if (!ParseFloat(tokens[isFloat ? 6 : 4], &time) || time < 0)
    return Fail(error, "bad key time " + tokens[isFloat ? 6 : 4]);
  if (isFloat) {
    const int classID = Object::StringToClassID(tokens[4]);
    float value = 0;
    if (classID < 0) return Fail(error, "no class " + tokens[4]);
    if (!ParseFloat(tokens[7], &value)) return Fail(error, "bad key value " + tokens[7]);
    AnimationClip::FloatCurves& curves = clip->GetFloatCurves();
    auto curve = std::find_if(curves.begin(), curves.end(), [&](const FloatCurve& c) {
      return c.path == path && c.attribute == tokens[5] && c.classID == classID;
    });
    if (curve == curves.end()) {
      curves.emplace_back();
      curve = curves.end() - 1;
      curve->path = path;
      curve->attribute = tokens[5];
      curve->classID = classID;
    }
    if (curve->curve.AddKeyAndSmooth(time, value) < 0)
      return Fail(error, "a key at that time twice");
    return true;
  }
  Vector3f v;
  if (!ParseVector(tokens[5], &v)) return Fail(error, "expected x,y,z, not " + tokens[5]);
  if (kind == "rotation") {
    AnimationClip::QuaternionCurves& curves = clip->GetRotationCurves();
    auto curve = std::find_if(curves.begin(), curves.end(),
                              [&](const QuaternionCurve& c) { return c.path == path; });
    if (curve == curves.end()) {
      curves.emplace_back();
      curve = curves.end() - 1;
      curve->path = path;
    }
    const float toRadians = 3.14159265358979323846f / 180.0f;
    if (curve->curve.AddKeyAndSmooth(time, EulerToQuaternion(v * toRadians)) < 0)
      return Fail(error, "a key at that time twice");
    return true;
  }
  if (kind != "position" && kind != "scale")
    return Fail(error, "expected position, scale, rotation or float, not " + kind);
  AnimationClip::Vector3Curves& curves =
      kind == "position" ? clip->GetPositionCurves() : clip->GetScaleCurves();
  auto curve = std::find_if(curves.begin(), curves.end(),
                            [&](const Vector3Curve& c) { return c.path == path; });
  if (curve == curves.end()) {
    curves.emplace_back();
    curve = curves.end() - 1;
    curve->path = path;
  }
  if (curve->curve.AddKeyAndSmooth(time, v) < 0) return Fail(error, "a key at that time twice");
  return true;
}

AnimationClip* DataAuthoring::FindClip(const std::string& name) const {
  auto clip = m_Clips.find(name);
  return clip != m_Clips.end() ? clip->second.second : nullptr;
}

}  // namespace MakeDataInternal
