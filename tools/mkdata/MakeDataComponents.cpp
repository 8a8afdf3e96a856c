// The scene objects' components of a data description: cameras, lights, particles, renderers,
// colliders, GUI and text, audio sources, terrains and animations (DataAuthoring).
#include "MakeDataInternal.h"

namespace MakeDataInternal {

// A camera clearing to a solid colour: "background=r,g,b,a" (default the camera's own).
bool DataAuthoring::AddCamera(AuthoredFile& file, Transform& transform,
                              const std::vector<std::string>& options, std::string* error) {
  // The camera joins the file before its options are read, because each option is applied straight
  // to it. An option refused further down therefore ends the call with the camera already added
  // and the earlier options in force.
  auto* camera = dynamic_cast<Camera*>(AddComponent(file, transform, Camera::kClassID));
  if (camera == nullptr) return Fail(error, "cannot make camera objects");
  // This is set before the loop so that clear=depth or clear=nothing can replace it. A background=
  // option sets only the colour and leaves the clear flags alone, so "clear=depth
  // background=0,0,0,1" still clears depth only.
  camera->SetClearFlags(Camera::kClearSolidColor);
  for (const std::string& option : options) {
    std::vector<float> numbers;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The number then begins after the prefix, here 13 characters long.
    if (option.rfind("orthographic=", 0) == 0) {
      float size = 0;
      if (!ParseFloat(option.substr(13), &size) || size <= 0)
        return Fail(error, "expected orthographic=size (above 0), not " + option);
      // The projection and its size are set together, as fov= below does for perspective. When a
      // line gives both orthographic= and fov=, the later one decides the projection.
      camera->SetOrthographic(true);
      camera->SetOrthographicSize(size);
      continue;
    }
    // Depth is the one number here with no range: zero and negative values are accepted.
    if (option.rfind("depth=", 0) == 0) {
      float depth = 0;
      if (!ParseFloat(option.substr(6), &depth)) return Fail(error, "bad camera " + option);
      camera->SetDepth(depth);
      continue;
    }
    // A perspective camera's vertical field of view in degrees, and the clip planes.
    if (option.rfind("fov=", 0) == 0) {
      float fov = 0;
      if (!ParseFloat(option.substr(4), &fov) || fov <= 0 || fov >= 180)
        return Fail(error, "expected fov=degrees (above 0, below 180), not " + option);
      camera->SetOrthographic(false);
      camera->SetFov(fov);
      continue;
    }
    if (option.rfind("near=", 0) == 0 || option.rfind("far=", 0) == 0) {
      // One branch serves both planes. The first letter tells them apart, since only "near=" and
      // "far=" can get here, and it also picks the prefix length to skip, 5 or 4.
      const bool isNear = option[0] == 'n';
      float plane = 0;
      if (!ParseFloat(option.substr(isNear ? 5 : 4), &plane) || plane <= 0)
        return Fail(error, "expected " + std::string(isNear ? "near" : "far") +
                               "=distance (above 0), not " + option);
      if (isNear)
        camera->SetNear(plane);
      else
        camera->SetFar(plane);
      continue;
    }
    // The layers the camera draws: a 32-bit mask, decimal or 0x hexadecimal.
    if (option.rfind("mask=", 0) == 0) {
      const std::string text = option.substr(5);
      char* end = nullptr;
      // Base 0 lets the text choose its own base: "0x100" and "256" both give 256. A leading 0
      // without the x means octal, so "010" gives 8.
      const unsigned long long mask = std::strtoull(text.c_str(), &end, 0);
      // strtoull accepts a minus sign and wraps the result, so "-18446744073709551615" would come
      // out as 1 and pass the size test; hence the check on the first character. The end pointer
      // catches trailing text such as "12abc". A number too big for 64 bits comes back as the
      // largest value and fails the 32-bit limit.
      if (text.empty() || *end != '\0' || text[0] == '-' || mask > 0xffffffffull)
        return Fail(error, "expected mask=layers (a 32-bit mask), not " + option);
      camera->SetCullingMask(static_cast<UInt32>(mask));
      continue;
    }
    // A camera that starts switched off, for a script to switch on when its view is wanted.
    if (option == "enabled=false") {
      camera->SetEnabled(false);
      continue;
    }
    if (option == "clear=depth" || option == "clear=nothing") {
      camera->SetClearFlags(option == "clear=depth" ? Camera::kClearDepthOnly
                                                    : Camera::kClearNothing);
      continue;
    }
    // Options matching none of the forms above end here too, so an unknown word, or
    // "enabled=true", is reported as a bad background. The prefix is tested first because
    // substr(11) would throw on an option shorter than 11 characters.
    if (option.rfind("background=", 0) != 0 || !ParseNumbers(option.substr(11), &numbers) ||
        numbers.size() != 4)
      return Fail(error, "expected background=r,g,b,a, not " + option);
    camera->SetBackgroundColor(ColorRGBAf(numbers[0], numbers[1], numbers[2], numbers[3]));
  }
  // The planes are compared only after the whole line is read, so near= and far= may come in
  // either order, and a plane that was not given is checked at the camera's own default. Comparing
  // inside the loop could refuse "near=50 far=90" when the default far plane is 40.
  if (camera->GetNear() >= camera->GetFar())
    return Fail(error, "the camera's near plane must be closer than its far plane");
  return true;
}

// A light: "directional", "point" or "spot", then color=r,g,b,a, intensity=v, range=v and
// angle=v (the spot angle in degrees), each optional.
bool DataAuthoring::AddLight(AuthoredFile& file, Transform& transform,
                             const std::vector<std::string>& options, std::string* error) {
  static const std::map<std::string, int> kKinds = {
      {"directional", kLightKindDirectional}, {"point", kLightKindPoint}, {"spot", kLightKindSpot}};
  // The kind is settled before the component is made, so a missing or unknown kind adds nothing to
  // the file. A missing first option takes the same failure path as an unknown one.
  auto kind = kKinds.find(options.empty() ? "" : options[0]);
  if (kind == kKinds.end())
    return Fail(error, "expected directional, point or spot, not " +
                           (options.empty() ? std::string("nothing") : options[0]));
  auto* light = dynamic_cast<Light*>(AddComponent(file, transform, Light::kClassID));
  if (light == nullptr) return Fail(error, "cannot make light objects");
  light->SetType(kind->second);
  // Option 0 was the kind, so the settings start at 1.
  for (size_t i = 1; i < options.size(); ++i) {
    const std::string& option = options[i];
    const size_t equals = option.find('=');
    // Without an equals sign substr takes the whole option as the name. That does no harm, as the
    // next test refuses the option before the name is used.
    const std::string name = option.substr(0, equals);
    std::vector<float> numbers;
    if (equals == std::string::npos || !ParseNumbers(option.substr(equals + 1), &numbers))
      return Fail(error, "expected name=value, not " + option);
    // The count and range of the numbers are part of each condition, so "color=1,1,1" or
    // "angle=180" matches no branch and reaches the final else. Settings are not matched against
    // the kind: a directional light accepts range= and angle= as well.
    if (name == "color" && numbers.size() == 4)
      light->SetColor(ColorRGBAf(numbers[0], numbers[1], numbers[2], numbers[3]));
    else if (name == "intensity" && numbers.size() == 1)
      light->SetIntensity(numbers[0]);
    else if (name == "range" && numbers.size() == 1 && numbers[0] > 0)
      light->SetRange(numbers[0]);
    else if (name == "angle" && numbers.size() == 1 && numbers[0] > 0 && numbers[0] < 180)
      light->SetSpotAngle(numbers[0]);
    else
      return Fail(error, "bad light setting " + option);
  }
  return true;
}

// A particle system drawn with a material above: its defaults, or rate=, speed=, lifetime=
// and size= (particles a second, units a second, seconds, units), duration= (seconds of one
// cycle) and playonawake=true|false.
bool DataAuthoring::AddParticles(AuthoredFile& file, Transform& transform,
                                 const std::string& materialName,
                                 const std::vector<std::string>& options, std::string* error) {
  // The material is looked up before any component is made, so an unknown name leaves the object
  // as it was.
  auto material = m_Materials.find(materialName);
  if (material == m_Materials.end()) return Fail(error, "unknown material " + materialName);
  // The renderer first: a particle system without one would add its own, outside the file.
  auto* renderer = dynamic_cast<ParticleSystemRenderer*>(
      AddComponent(file, transform, ParticleSystemRenderer::kClassID));
  auto* system =
      dynamic_cast<ParticleSystem*>(AddComponent(file, transform, ParticleSystem::kClassID));
  // Both pointers are tested together after both components were requested, so one of the two may
  // already be on the object when this fails.
  if (renderer == nullptr || system == nullptr)
    return Fail(error, "cannot make particle system objects");
  renderer->SetMaterialCount(1);
  renderer->SetMaterialPPtr(0, PPtr<Korva::Material>(material->second));
  InitialModule& initial = system->GetInitialModule();
  // The map holds pointers into this particular system's modules, so it is built on every call and
  // cannot be static like the tables of kinds in AddLight and AddCollider.
  const std::map<std::string, MinMaxCurve*> curves = {{"rate", &system->GetEmissionModule().rate},
                                                      {"speed", &initial.speed},
                                                      {"lifetime", &initial.lifetime},
                                                      {"size", &initial.size}};
  // This must stay a reference: the assignments to looping, playOnAwake and lengthInSec below have
  // to reach the system itself and not a copy.
  ParticleSystemReadOnlyState& settings = system->GetReadOnlyState();
  for (const std::string& option : options) {
    const size_t equals = option.find('=');
    const std::string key = option.substr(0, equals);
    // The two switches accept exactly "true" or "false". They are handled before the curve lookup
    // because their values are not numbers.
    if (equals != std::string::npos && (key == "playonawake" || key == "loop")) {
      const std::string flag = option.substr(equals + 1);
      if (flag != "true" && flag != "false") return Fail(error, "bad particles setting " + option);
      (key == "loop" ? settings.looping : settings.playOnAwake) = flag == "true";
      continue;
    }
    if (equals != std::string::npos && key == "duration") {
      float seconds = 0;
      // Written as !(seconds > 0), the test refuses zero and negatives and also NaN, for which
      // seconds <= 0 would be false.
      if (!ParseFloat(option.substr(equals + 1), &seconds) || !(seconds > 0))
        return Fail(error, "bad particles setting " + option);
      settings.lengthInSec = seconds;
      continue;
    }
    auto curve = curves.find(key);
    float value = 0;
    // The order of the tests matters: an option without an equals sign or with an unknown key
    // stops before its value is parsed. Zero is allowed for these four curves, unlike duration=,
    // which must be above zero.
    if (equals == std::string::npos || curve == curves.end() ||
        !ParseFloat(option.substr(equals + 1), &value) || value < 0)
      return Fail(error, "bad particles setting " + option);
    // The curve becomes a single constant value, replacing the default of that module. Curves that
    // are not named keep their defaults.
    curve->second->SetScalar(value);
  }
  return true;
}

// A mesh filter showing a mesh above and a mesh renderer drawing it with materials above.
bool DataAuthoring::AddMeshRenderer(AuthoredFile& file, Transform& transform,
                                    const std::string& meshName,
                                    const std::vector<std::string>& materials, std::string* error) {
  auto mesh = m_Meshes.find(meshName);
  if (mesh == m_Meshes.end()) return Fail(error, "unknown mesh " + meshName);
  // Every name is resolved into this list before a component is made, so one unknown material
  // refuses the line with nothing added.
  std::vector<Korva::Material*> found;
  for (const std::string& name : materials) {
    auto material = m_Materials.find(name);
    if (material == m_Materials.end()) return Fail(error, "unknown material " + name);
    found.push_back(material->second);
  }
  auto* filter = dynamic_cast<MeshFilter*>(AddComponent(file, transform, MeshFilter::kClassID));
  auto* renderer =
      dynamic_cast<MeshRenderer*>(AddComponent(file, transform, MeshRenderer::kClassID));
  if (filter == nullptr || renderer == nullptr)
    return Fail(error, "cannot make mesh renderer objects");
  filter->SetSharedMesh(PPtr<Mesh>(mesh->second));
  // The slot count must be set before the slots are filled. Slot i gets the i-th name of the list,
  // so the order of the names is kept, a repeated name fills two slots, and an empty list gives a
  // renderer with no material slots.
  renderer->SetMaterialCount(static_cast<int>(found.size()));
  for (size_t i = 0; i < found.size(); ++i)
    renderer->SetMaterialPPtr(static_cast<int>(i), PPtr<Korva::Material>(found[i]));
  return true;
}

// A skinned mesh renderer drawing with one material, without a mesh or bones yet: a sprite
// batching manager's object, whose manager makes both at start-up.
bool DataAuthoring::AddSkinnedMeshRenderer(AuthoredFile& file, Transform& transform,
                                           const std::string& materialName, std::string* error) {
  // As in AddMeshRenderer, the name is checked before the renderer is made.
  auto material = m_Materials.find(materialName);
  if (material == m_Materials.end()) return Fail(error, "unknown material " + materialName);
  auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(
      AddComponent(file, transform, SkinnedMeshRenderer::kClassID));
  if (renderer == nullptr) return Fail(error, "cannot make skinned mesh renderer objects");
  renderer->SetMaterialCount(1);
  renderer->SetMaterialPPtr(0, PPtr<Korva::Material>(material->second));
  return true;
}

// --- Game scene lines ---

// A component of a registered class by name, at its defaults ("GUILayer", "AudioListener").
// "component Obj Class [emit=true|false]": the emit switch is a legacy particle emitter's,
// which also takes "size=", "energy=" and "emission=" (min,max: units, seconds, particles a
// second), "velocity=x,y,z" (its own space), "random=x,y,z" and, an ellipsoid one,
// "ellipsoid=x,y,z"; a legacy particle renderer takes "material=Name"; a legacy particle
// animator takes "autodestruct=true|false" and "colors=c;c;c;c;c", its five colour keys as
// r,g,b,a in 0..255.
bool DataAuthoring::AddNamedComponent(AuthoredFile& file, Transform& transform,
                                      const std::string& className,
                                      const std::vector<std::string>& options, std::string* error) {
  // The lookup gives a negative number for an unknown name, and that is tested before the number
  // is used as a class. Only classes derived from Component pass. Transform is excluded, as the
  // object already has the one passed in, and so is MonoBehaviour.
  const int classID = Object::StringToClassID(className);
  if (classID < 0 || !Object::IsDerivedFromClassID(classID, Korva::Component::kClassID) ||
      classID == Transform::kClassID || classID == MonoBehaviour::kClassID)
    return Fail(error, "no component class " + className);
  // These flags decide which options the class accepts. An emitter is recognised by derivation, so
  // both kinds of option test further down see an ellipsoid emitter as an emitter too; the
  // ellipsoid, animator and renderer flags name one class each.
  const bool emitter = Object::IsDerivedFromClassID(classID, ParticleEmitter::kClassID);
  const bool ellipsoid = classID == EllipsoidParticleEmitter::kClassID;
  const bool animator = classID == ParticleAnimator::kClassID;
  const bool particleRenderer = className == "ParticleRenderer";
  // The options are first gathered into these locals and applied only once the component exists,
  // so a refused option adds no component. An emitter without emit= is switched on explicitly by
  // this default.
  bool emit = true;
  // -1 means that autodestruct= was not given, which leaves the animator's own setting in place; 0
  // and 1 are false and true.
  int autodestruct = -1;
  std::vector<ColorRGBA32> colors;
  std::map<std::string, std::vector<float>> ranges;
  std::map<std::string, Vector3f> vectors;
  Korva::Material* material = nullptr;
  for (const std::string& option : options) {
    const std::string key = option.substr(0, option.find('='));
    // The option is longer than its key only when it has an equals sign. For "size=1,2" the key is
    // 4 characters long and the value starts at 5, giving "1,2"; for a bare "size" the value stays
    // empty and is refused by the branch for that key.
    const std::string value = option.size() > key.size() ? option.substr(key.size() + 1) : "";
    if (emitter && (option == "emit=true" || option == "emit=false")) {
      emit = option == "emit=true";
    } else if (emitter && (key == "size" || key == "energy" || key == "emission")) {
      // Indexing creates the entry, and the presence of an entry is what later tells that the
      // option was given. A repeated option overwrites the earlier pair.
      std::vector<float>& range = ranges[key];
      const size_t comma = value.find(',');
      float low = 0, high = 0;
      // The pair splits at the first comma, and a value without a comma counts as not parsed, so a
      // single number is refused.
      const bool parsed = comma != std::string::npos && ParseFloat(value.substr(0, comma), &low) &&
                          ParseFloat(value.substr(comma + 1), &high);
      range = {low, high};
      // The accepted pairs satisfy 0 <= min <= max. Equal ends such as "2,2" are allowed and give
      // a fixed value.
      if (!parsed || low < 0 || high < low)
        return Fail(error, "expected " + key + "=min,max, not " + option);
    } else if ((emitter && (key == "velocity" || key == "random")) ||
               (ellipsoid && key == "ellipsoid")) {
      // The entry is created even when the parse fails, but the call then ends before anything
      // reads it.
      if (!ParseVector(value, &vectors[key]))
        return Fail(error, "expected " + key + "=x,y,z, not " + option);
    } else if (particleRenderer && key == "material") {
      // Only the pointer is kept here; the renderer that will use it does not exist yet.
      auto found = m_Materials.find(value);
      if (found == m_Materials.end()) return Fail(error, "unknown material " + value);
      material = found->second;
    } else if (animator && (option == "autodestruct=true" || option == "autodestruct=false")) {
      autodestruct = option == "autodestruct=true" ? 1 : 0;
    } else if (animator && option.compare(0, 7, "colors=") == 0) {
      // The list is split at semicolons. getline yields nothing after a final semicolon, so five
      // colours followed by ";" still count as five. The key declared here hides the option's key
      // inside this branch.
      std::istringstream in(option.substr(7));
      std::string key;
      ColorRGBA32 color;
      // A second colors= option replaces the first list instead of adding to it.
      colors.clear();
      while (std::getline(in, key, ';')) {
        if (!ParseColor32(key, &color)) return Fail(error, "bad colour " + key + " in " + option);
        colors.push_back(color);
      }
      // The exact count matters later, when the list is copied by index into the animator's keys:
      // more entries would run past them, and fewer would leave a mixture of new and default
      // colours.
      if (colors.size() != ParticleAnimator::kColorKeys)
        return Fail(error, "a particle animator has five colour keys, not " +
                               std::to_string(colors.size()));
    } else {
      return Fail(error, "unknown component option " + option);
    }
  }
  Korva::Component* made = AddQuietComponent(file, transform, classID);
  if (made == nullptr) return Fail(error, "cannot make " + className + " objects");
  if (emitter) {
    // The static casts in this part rest on classID: each flag was derived from the same class
    // that the component was made with.
    auto* particles = static_cast<ParticleEmitter*>(made);
    particles->SetEmit(emit);
    // The presence test comes before the indexing, because indexing a map with an absent key would
    // create an empty vector and [0] would then read outside it.
    if (ranges.count("size")) {
      particles->SetMinSize(ranges["size"][0]);
      particles->SetMaxSize(ranges["size"][1]);
    }
    if (ranges.count("energy")) {
      particles->m_MinEnergy = ranges["energy"][0];
      particles->m_MaxEnergy = ranges["energy"][1];
    }
    if (ranges.count("emission")) {
      particles->m_MinEmission = ranges["emission"][0];
      particles->m_MaxEmission = ranges["emission"][1];
    }
    // An option that was not given leaves the emitter's own value, so these fields are written
    // only for keys found in the map.
    if (vectors.count("velocity")) particles->m_LocalVelocity = vectors["velocity"];
    if (vectors.count("random")) particles->m_RndVelocity = vectors["random"];
    // The "ellipsoid" key can be in the map only if the class is EllipsoidParticleEmitter, which
    // is what makes this cast valid.
    if (vectors.count("ellipsoid"))
      static_cast<EllipsoidParticleEmitter*>(made)->m_Ellipsoid = vectors["ellipsoid"];
  }
  // A material is set only when the class is ParticleRenderer, so the component can be treated as
  // a Renderer here.
  if (material != nullptr) {
    auto* drawn = static_cast<Renderer*>(made);
    drawn->SetMaterialCount(1);
    drawn->SetMaterialPPtr(0, PPtr<Korva::Material>(material));
  }
  if (animator) {
    ParticleAnimator* keys = static_cast<ParticleAnimator*>(made);
    if (autodestruct >= 0) keys->SetAutodestruct(autodestruct == 1);
    // The list is either empty, which leaves the default colours, or exactly kColorKeys long.
    for (size_t i = 0; i < colors.size(); ++i) keys->m_ColorAnimation[i] = colors[i];
  }
  return true;
}

// "tag Name": the next user tag; "layer N Name": user layer N (8 to 31).
bool DataAuthoring::AddTag(const std::string& name, std::string* error) {
  // The check asks the tag registry and not just this description's own tags, so any name already
  // registered is refused.
  if (StringToTag(name) >= 0) return Fail(error, "tag " + name + " twice");
  // The counter moves only after the name has passed the check, so user tags get consecutive
  // numbers in the order of their lines: the first is kFirstUserTag, the second kFirstUserTag + 1.
  // Moving a tag line therefore renumbers the tags after it.
  RegisterTag(kFirstUserTag + static_cast<UInt32>(m_TagCount++), name);
  return true;
}

bool DataAuthoring::AddLayer(const std::string& number, const std::string& name,
                             std::string* error) {
  int layer = 0;
  // The lower bound keeps the layers below 8 from being renamed.
  if (!ParseIntIn(number, kFirstUserLayer, kLayerCount - 1, &layer))
    return Fail(error, "expected a user layer from 8 to 31, not " + number);
  // A layer counts as taken when it already has a name, which is how a repeated number is found
  // without a separate list. The names themselves are not compared.
  if (!LayerToString(layer).empty()) return Fail(error, "layer " + number + " twice");
  RegisterLayer(static_cast<UInt32>(layer), name);
  return true;
}

// "set Obj tag=Name layer=Name|N active=true|false".
bool DataAuthoring::SetObject(Transform& transform, const std::vector<std::string>& options,
                              std::string* error) {
  Korva::GameObject& gameObject = transform.GetGameObject();
  // Options take effect one by one from left to right, so those before a refused option have
  // already been applied.
  for (const std::string& option : options) {
    const size_t equals = option.find('=');
    // Without an equals sign the key is made empty, so a bare word such as "active" matches no
    // branch and is refused.
    const std::string key = option.substr(0, equals == std::string::npos ? 0 : equals);
    const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
    if (key == "tag") {
      // The tag must already be registered, so its tag line has to be processed before this one.
      const int tag = StringToTag(value);
      if (tag < 0) return Fail(error, "unknown tag " + value);
      gameObject.SetTag(static_cast<UInt32>(tag));
    } else if (key == "layer") {
      // The value is tried as a name first and as a number only if no layer has that name; a layer
      // named "9" would win over layer number 9. Numbers may run from 0, unlike in AddLayer, so
      // built-in layers can be chosen too.
      int layer = StringToLayer(value);
      if (layer < 0 && !ParseIntIn(value, 0, kLayerCount - 1, &layer))
        return Fail(error, "unknown layer " + value);
      gameObject.SetLayer(layer);
    } else if (key == "active" && (value == "true" || value == "false")) {
      gameObject.SetActiveFlagRecursively(value == "true");
    } else {
      return Fail(error, "expected tag=, layer= or active=, not " + option);
    }
  }
  return true;
}

// Colliders: "box size=x,y,z center=x,y,z", "sphere radius=r center=", "capsule radius= height=
// direction=0|1|2 center=", "mesh mesh=Name convex"; each may add "trigger".
bool DataAuthoring::AddCollider(AuthoredFile& file, Transform& transform,
                                const std::vector<std::string>& options, std::string* error) {
  static const std::map<std::string, int> kKinds = {{"box", BoxCollider::kClassID},
                                                    {"sphere", SphereCollider::kClassID},
                                                    {"capsule", CapsuleCollider::kClassID},
                                                    {"mesh", MeshCollider::kClassID}};
  // As in AddLight, the kind is settled before anything is added to the object.
  auto kind = kKinds.find(options.empty() ? "" : options[0]);
  if (kind == kKinds.end())
    return Fail(error, "expected box, sphere, capsule or mesh, not " +
                           (options.empty() ? std::string("nothing") : options[0]));
  // The component is held as a plain Collider because the class comes from the table. Settings
  // that only some shapes have find the real shape by dynamic_cast below.
  auto* collider = dynamic_cast<Collider*>(AddQuietComponent(file, transform, kind->second));
  if (collider == nullptr) return Fail(error, "cannot make collider objects");
  for (size_t i = 1; i < options.size(); ++i) {
    const std::string& option = options[i];
    const size_t equals = option.find('=');
    // Here a word without an equals sign becomes the key itself, unlike in SetObject, which lets
    // "trigger" and "convex" match. Their branches also require the equals sign to be absent, so
    // "trigger=true" is refused.
    const std::string key = option.substr(0, equals == std::string::npos ? option.size() : equals);
    const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
    Vector3f v;
    float f = 0;
    int n = 0;
    // A setting can fail in two ways that share one message: its value does not parse, so the
    // chain falls through to the last else, or it parses but the shape lacks it. For example
    // "sphere size=1,1,1" parses, the cast to BoxCollider gives null, and the result is "bad
    // sphere collider setting size=1,1,1".
    bool ok = true;
    if (key == "trigger" && equals == std::string::npos) {
      collider->SetIsTrigger(true);
    } else if (key == "center" && ParseVector(value, &v)) {
      // Box, sphere and capsule have a centre but share no common setter here, so each is tried in
      // turn; a mesh collider ends in the else.
      if (auto* box = dynamic_cast<BoxCollider*>(collider))
        box->SetCenter(v);
      else if (auto* sphere = dynamic_cast<SphereCollider*>(collider))
        sphere->SetCenter(v);
      else if (auto* capsule = dynamic_cast<CapsuleCollider*>(collider))
        capsule->SetCenter(v);
      else
        ok = false;
    } else if (key == "size" && ParseVector(value, &v)) {
      auto* box = dynamic_cast<BoxCollider*>(collider);
      ok = box != nullptr;
      if (ok) box->SetSize(v);
    } else if (key == "radius" && ParseFloat(value, &f) && f > 0) {
      // Only spheres and capsules have a radius.
      if (auto* sphere = dynamic_cast<SphereCollider*>(collider))
        sphere->SetRadius(f);
      else if (auto* capsule = dynamic_cast<CapsuleCollider*>(collider))
        capsule->SetRadius(f);
      else
        ok = false;
    } else if (key == "height" && ParseFloat(value, &f) && f > 0) {
      auto* capsule = dynamic_cast<CapsuleCollider*>(collider);
      ok = capsule != nullptr;
      if (ok) capsule->SetHeight(f);
    } else if (key == "direction" && ParseIntIn(value, 0, 2, &n)) {
      auto* capsule = dynamic_cast<CapsuleCollider*>(collider);
      ok = capsule != nullptr;
      if (ok) capsule->SetDirection(n);
    } else if (key == "mesh") {
      auto* meshCollider = dynamic_cast<MeshCollider*>(collider);
      auto mesh = m_Meshes.find(value);
      // The shape is checked before the lookup result, so a box given mesh=Name is told that the
      // setting is bad, even when the mesh name is unknown as well.
      if (meshCollider == nullptr)
        ok = false;
      else if (mesh == m_Meshes.end())
        return Fail(error, "unknown mesh " + value);
      else
        meshCollider->SetSharedMesh(mesh->second);
    } else if (key == "convex" && equals == std::string::npos) {
      auto* meshCollider = dynamic_cast<MeshCollider*>(collider);
      ok = meshCollider != nullptr;
      if (ok) meshCollider->SetConvex(true);
    } else {
      ok = false;
    }
    // options[0] exists whenever this is reached, because the kind lookup above has already
    // succeeded with it.
    if (!ok) return Fail(error, "bad " + options[0] + " collider setting " + option);
  }
  return true;
}

// "rigidbody Obj mass=m drag=d angulardrag=d gravity=true|false kinematic".
bool DataAuthoring::AddRigidbody(AuthoredFile& file, Transform& transform,
                                 const std::vector<std::string>& options, std::string* error) {
  auto* body = dynamic_cast<Rigidbody*>(AddQuietComponent(file, transform, Rigidbody::kClassID));
  if (body == nullptr) return Fail(error, "cannot make rigidbody objects");
  for (const std::string& option : options) {
    const size_t equals = option.find('=');
    const std::string key = option.substr(0, equals == std::string::npos ? option.size() : equals);
    const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
    float f = 0;
    // A value that fails to parse or is out of range matches no branch and reaches the last else.
    // Mass must be above zero, while zero is valid for both drags. "kinematic" is compared with
    // the whole option, so it takes no value.
    if (key == "mass" && ParseFloat(value, &f) && f > 0)
      body->SetMass(f);
    else if (key == "drag" && ParseFloat(value, &f) && f >= 0)
      body->SetDrag(f);
    else if (key == "angulardrag" && ParseFloat(value, &f) && f >= 0)
      body->SetAngularDrag(f);
    else if (key == "gravity" && (value == "true" || value == "false"))
      body->SetUseGravity(value == "true");
    else if (option == "kinematic")
      body->SetIsKinematic(true);
    else
      return Fail(error, "bad rigidbody setting " + option);
  }
  return true;
}

// "charactercontroller Obj height=h radius=r center=x,y,z slope=degrees step=offset".
bool DataAuthoring::AddCharacterController(AuthoredFile& file, Transform& transform,
                                           const std::vector<std::string>& options,
                                           std::string* error) {
  auto* controller = dynamic_cast<CharacterController*>(
      AddQuietComponent(file, transform, CharacterController::kClassID));
  if (controller == nullptr) return Fail(error, "cannot make character controller objects");
  for (const std::string& option : options) {
    const size_t equals = option.find('=');
    const std::string key = option.substr(0, equals == std::string::npos ? option.size() : equals);
    const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
    float f = 0;
    Vector3f v;
    // Height and radius must be above zero and the step may be zero, while the slope accepts any
    // number that parses. Settings that are not given keep the component's defaults.
    if (key == "height" && ParseFloat(value, &f) && f > 0)
      controller->SetHeight(f);
    else if (key == "radius" && ParseFloat(value, &f) && f > 0)
      controller->SetRadius(f);
    else if (key == "center" && ParseVector(value, &v))
      controller->SetCenter(v);
    else if (key == "slope" && ParseFloat(value, &f))
      controller->SetSlopeLimit(f);
    else if (key == "step" && ParseFloat(value, &f) && f >= 0)
      controller->SetStepOffset(f);
    else
      return Fail(error, "bad character controller setting " + option);
  }
  return true;
}

// "guitext Obj "text" font=Name anchor=0..8 alignment=0..2 offset=x,y size=N", placed at its
// transform's viewport position.
bool DataAuthoring::AddGUIText(AuthoredFile& file, Transform& transform, const std::string& text,
                               const std::vector<std::string>& options, std::string* error) {
  auto* element = dynamic_cast<GUIText*>(AddQuietComponent(file, transform, GUIText::kClassID));
  if (element == nullptr) return Fail(error, "cannot make GUI text objects");
  // The text comes as its own argument and is not split at equals signs, so it may contain them.
  element->SetText(text);
  for (const std::string& option : options) {
    const size_t equals = option.find('=');
    const std::string key = option.substr(0, equals == std::string::npos ? option.size() : equals);
    const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
    int n = 0;
    std::vector<float> numbers;
    // An unknown font or material gets its own message with the name, while the other settings
    // share the general message at the end.
    if (key == "font") {
      Font* font = FindAsset<Font>(value);
      if (font == nullptr) return Fail(error, "unknown font " + value);
      element->m_Font = PPtr<Font>(font);
    } else if (key == "material") {
      auto* material = FindAsset<Korva::Material>(value);
      if (material == nullptr) return Fail(error, "unknown material " + value);
      element->m_Material = PPtr<Korva::Material>(material);
    } else if (key == "anchor" && ParseIntIn(value, 0, 8, &n)) {
      // The range was checked before the cast, so narrowing to 16 bits cannot change the value;
      // the same holds for the alignment.
      element->m_Anchor = static_cast<int16_t>(n);
    } else if (key == "alignment" && ParseIntIn(value, 0, 2, &n)) {
      element->m_Alignment = static_cast<int16_t>(n);
    } else if (key == "size" && ParseIntIn(value, 0, 1000, &n)) {
      element->m_FontSize = n;
    } else if (key == "offset" && ParseList(value, 2, &numbers)) {
      // ParseList was asked for two numbers, and the indexing depends on it accepting nothing
      // else.
      element->m_PixelOffset = Vector2f(numbers[0], numbers[1]);
    } else {
      return Fail(error, "bad guitext setting " + option);
    }
  }
  return true;
}

// "guitexture Obj Texture inset=x,y,w,h color=r,g,b,a".
bool DataAuthoring::AddGUITexture(AuthoredFile& file, Transform& transform,
                                  const std::string& textureName,
                                  const std::vector<std::string>& options, std::string* error) {
  // The texture is found first, so an unknown name adds no component.
  auto* texture = FindAsset<Texture>(textureName);
  if (texture == nullptr) return Fail(error, "unknown texture " + textureName);
  auto* element =
      dynamic_cast<GUITexture*>(AddQuietComponent(file, transform, GUITexture::kClassID));
  if (element == nullptr) return Fail(error, "cannot make GUI texture objects");
  element->m_Texture = PPtr<Texture>(texture);
  for (const std::string& option : options) {
    std::vector<float> numbers;
    // Both prefixes are 6 characters long, hence the same substr(6), and both need four numbers.
    if (option.rfind("inset=", 0) == 0 && ParseList(option.substr(6), 4, &numbers))
      element->m_PixelInset = Rectf(numbers[0], numbers[1], numbers[2], numbers[3]);
    else if (option.rfind("color=", 0) == 0 && ParseList(option.substr(6), 4, &numbers))
      element->m_Color = ColorRGBAf(numbers[0], numbers[1], numbers[2], numbers[3]);
    else
      return Fail(error, "bad guitexture setting " + option);
  }
  return true;
}

// "textmesh Obj "text" font=Name size=characterSize anchor=0..8", drawn by a mesh renderer
// with the font's material (or material=Name).
bool DataAuthoring::AddTextMesh(AuthoredFile& file, Transform& transform, const std::string& text,
                                const std::vector<std::string>& options, std::string* error) {
  auto* mesh = dynamic_cast<TextMesh*>(AddQuietComponent(file, transform, TextMesh::kClassID));
  if (mesh == nullptr) return Fail(error, "cannot make text mesh objects");
  mesh->m_Text = text;
  // The material is only remembered during the loop, because the renderer that uses it is made
  // afterwards.
  Korva::Material* material = nullptr;
  for (const std::string& option : options) {
    const size_t equals = option.find('=');
    const std::string key = option.substr(0, equals == std::string::npos ? option.size() : equals);
    const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
    float f = 0;
    int n = 0;
    if (key == "font") {
      Font* font = FindAsset<Font>(value);
      if (font == nullptr) return Fail(error, "unknown font " + value);
      mesh->m_Font = PPtr<Font>(font);
      // The font's material is taken only while none has been chosen, and a later material=
      // overwrites it. An explicit material therefore wins whether it stands before or after
      // font=.
      if (material == nullptr) material = font->m_DefaultMaterial;
    } else if (key == "material") {
      material = FindAsset<Korva::Material>(value);
      if (material == nullptr) return Fail(error, "unknown material " + value);
    } else if (key == "size" && ParseFloat(value, &f) && f > 0) {
      mesh->m_CharacterSize = f;
    } else if (key == "anchor" && ParseIntIn(value, 0, 8, &n)) {
      mesh->m_Anchor = static_cast<int16_t>(n);
    } else {
      return Fail(error, "bad textmesh setting " + option);
    }
  }
  // The renderer is made after the options have been read, so a refused option leaves the text
  // mesh on the object but no renderer.
  auto* renderer =
      dynamic_cast<MeshRenderer*>(AddQuietComponent(file, transform, MeshRenderer::kClassID));
  if (renderer == nullptr) return Fail(error, "cannot make mesh renderer objects");
  // With neither font= nor material= there is nothing to assign, and the renderer keeps its
  // default slots. The same happens if the font has no default material.
  if (material != nullptr) {
    renderer->SetMaterialCount(1);
    renderer->SetMaterialPPtr(0, PPtr<Korva::Material>(material));
  }
  return true;
}

// "audiosource Obj Clip loop volume=v pitch=p playonawake=true|false mindistance=d
// maxdistance=d": the distances bound a 3D clip's roll-off (the gain is 1 up to mindistance).
bool DataAuthoring::AddAudioSource(AuthoredFile& file, Transform& transform,
                                   const std::string& clipName,
                                   const std::vector<std::string>& options, std::string* error) {
  auto* clip = FindAsset<AudioClip>(clipName);
  if (clip == nullptr) return Fail(error, "unknown audio clip " + clipName);
  auto* source =
      dynamic_cast<AudioSource*>(AddQuietComponent(file, transform, AudioSource::kClassID));
  if (source == nullptr) return Fail(error, "cannot make audio source objects");
  // The clip is already known to exist, as its name was looked up before the source was made.
  source->SetAudioClip(clip);
  for (const std::string& option : options) {
    const size_t equals = option.find('=');
    const std::string key = option.substr(0, equals == std::string::npos ? option.size() : equals);
    const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
    float f = 0;
    // Each distance is checked against the other's current value, so min < max holds after every
    // option, but order matters. With a current maximum of 500, "mindistance=600 maxdistance=800"
    // fails at its first setting, while "maxdistance=800 mindistance=600" passes. Volume is
    // limited to 0 to 1, and pitch may be any number, negative ones included.
    if (option == "loop")
      source->SetLoop(true);
    else if (key == "volume" && ParseFloat(value, &f) && f >= 0 && f <= 1)
      source->SetVolume(f);
    else if (key == "pitch" && ParseFloat(value, &f))
      source->SetPitch(f);
    else if (key == "playonawake" && (value == "true" || value == "false"))
      source->SetPlayOnAwake(value == "true");
    else if (key == "mindistance" && ParseFloat(value, &f) && f >= 0 &&
             f < source->GetMaxDistance())
      source->SetMinDistance(f);
    else if (key == "maxdistance" && ParseFloat(value, &f) && f > source->GetMinDistance())
      source->SetMaxDistance(f);
    else
      return Fail(error, "bad audio source setting " + option);
  }
  return true;
}

// "terrain Obj WIDTH HEIGHT SX,SY,SZ wave=A,PX,B,PZ": the object becomes a terrain: a
// terrain data asset of WIDTH x HEIGHT samples spaced SX and SZ apart, SY high at its top,
// whose heights are the generated waves 0.5 + A sin(2 pi x / PX) + B sin(2 pi z / PZ) (clamped
// to 0 - 1; flat at 0 without wave=), with the terrain component and its collider.
bool DataAuthoring::AddTerrain(AuthoredFile& file, Transform& transform,
                               const std::vector<std::string>& options, std::string* error) {
  int width = 0, height = 0;
  Vector3f scale;
  // The option count is tested first, which makes the three indexed reads valid. The scale test is
  // written as a negated "all above 0" so that NaN is refused too.
  if (options.size() < 3 || !ParseIntIn(options[0], 2, 4097, &width) ||
      !ParseIntIn(options[1], 2, 4097, &height) || !ParseVector(options[2], &scale) ||
      !(scale.x > 0 && scale.y > 0 && scale.z > 0))
    return Fail(error, "expected terrain Obj WIDTH HEIGHT SX,SY,SZ with sizes from 2 to 4097");
  std::vector<float> wave;
  for (size_t i = 3; i < options.size(); ++i) {
    // The periods are divisors in the height formula, so zero is refused here. The wave is parsed
    // before the asset is made, so a bad line leaves no terrain data in the file.
    if (options[i].compare(0, 5, "wave=") != 0 || !ParseList(options[i].substr(5), 4, &wave) ||
        !(wave[1] != 0 && wave[3] != 0))
      return Fail(error, "expected wave=A,PX,B,PZ with periods other than 0, not " + options[i]);
  }
  auto* data = static_cast<TerrainData*>(CreateAsset(file, TerrainData::kClassID));
  if (data == nullptr) return Fail(error, "cannot make terrain data objects");
  // An object called "Hill" gets terrain data called "Hill Data".
  data->SetName((std::string(transform.GetGameObject().GetName()) + " Data").c_str());
  Heightmap& heightmap = data->GetHeightmap();
  // The resolution has to come before the heights, since SetHeight addresses samples of a grid of
  // this size.
  heightmap.SetResolution(width, height);
  heightmap.SetScale(scale);
  constexpr double kTwoPi = 6.283185307179586;
  for (int x = 0; x < width; ++x)
    for (int z = 0; z < height; ++z) {
      // x and z are sample indices, so the periods count samples and not units: a period of 8 with
      // samples 2 apart spans 16 units. With wave=0.25,8,0.1,4 the sample x=2, z=1 has both sines
      // at 1 and gives 0.5 + 0.25 + 0.1 = 0.85, and x=6, z=3 has both at -1 and gives 0.15.
      double h = 0.0;
      if (!wave.empty())
        h = 0.5 + wave[0] * std::sin(kTwoPi * x / wave[1]) +
            wave[2] * std::sin(kTwoPi * z / wave[3]);
      // Amplitudes that add up to more than 0.5 would leave the range: 0.4 and 0.3 peak at 1.2,
      // which is cut to 1. The clamp keeps the stored height between 0 and kMaxHeight.
      h = std::min(1.0, std::max(0.0, h));
      heightmap.SetHeight(x, z, static_cast<int16_t>(std::lround(h * Heightmap::kMaxHeight)));
    }
  auto* terrain = dynamic_cast<Terrain*>(AddQuietComponent(file, transform, Terrain::kClassID));
  auto* collider =
      dynamic_cast<TerrainCollider*>(AddQuietComponent(file, transform, TerrainCollider::kClassID));
  if (terrain == nullptr || collider == nullptr) return Fail(error, "cannot make terrain objects");
  // The terrain and its collider share one data asset, so the shape that is drawn and the shape
  // that is collided with come from the same heights.
  terrain->SetTerrainData(data);
  collider->SetTerrainData(data);
  return true;
}

// "animation Obj Clip[;Clip...] wrap=... play=false": an Animation component with the clips
// (the first is its default clip), playing it automatically unless play=false.
bool DataAuthoring::AddAnimation(AuthoredFile& file, Transform& transform,
                                 const std::string& clipNames,
                                 const std::vector<std::string>& options, std::string* error) {
  Animation::Clips clips;
  AnimationClip* first = nullptr;
  size_t start = 0;
  // "Walk;Run" gives start 0, then 5, then 9, which is past the size of 8 and ends the loop.
  // Because the test is <= and not <, an empty list or a trailing semicolon looks up an empty name
  // instead of being passed over.
  while (start <= clipNames.size()) {
    size_t end = clipNames.find(';', start);
    // The last name has no semicolon after it and runs to the end of the string.
    if (end == std::string::npos) end = clipNames.size();
    const std::string name = clipNames.substr(start, end - start);
    auto* clip = FindClip(name);
    if (clip == nullptr) return Fail(error, "unknown animation clip " + name);
    clips.push_back(PPtr<AnimationClip>(clip));
    // The loop body runs at least once and returns on a missing clip, so first is never null after
    // the loop.
    if (first == nullptr) first = clip;
    start = end + 1;
  }
  auto* animation =
      dynamic_cast<Animation*>(AddQuietComponent(file, transform, Animation::kClassID));
  if (animation == nullptr) return Fail(error, "cannot make animation objects");
  // All the clips were resolved before the component was made, so an unknown name adds nothing.
  // The default clip is also a member of the list given here.
  animation->SetClips(clips);
  animation->SetClip(first);
  for (const std::string& option : options) {
    int wrap = 0;
    // A wrap mode that ParseWrapMode does not know falls through to the error, as does any other
    // word. Without play= the component's own default decides.
    if (option.rfind("wrap=", 0) == 0 && ParseWrapMode(option.substr(5), &wrap))
      animation->SetWrapMode(wrap);
    else if (option == "play=false" || option == "play=true")
      animation->SetPlayAutomatically(option == "play=true");
    else
      return Fail(error, "bad animation setting " + option);
  }
  return true;
}

}  // namespace MakeDataInternal
