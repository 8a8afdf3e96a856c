/*
 * Turns a line-based text description into a folder of data files. MakeData makes a staging
 * folder, hands its path and the option folders to a DataAuthoring, lets ParseDescription feed
 * that object one command per line, and then has it write the result to the output folder. Lines
 * depend on earlier ones: a "file" or "level" line sets the target for the commands after it, and
 * objects are looked up by name in that target. The first line that fails ends the run before
 * anything is written out, with its number in the error. DescribeDataFolder goes the other way and
 * generates a description from a few counts, which WriteDataFolder sends down the same path.
 */
#include "MakeDataInternal.h"

namespace MakeDataInternal {

// Splits a line at spaces up to a "#"; "quoted text" is one token. A quote inside a token
// (name="two words") keeps its quotes and its spaces in the token. False for an unterminated
// quote.
bool Tokenize(const std::string& line, std::vector<std::string>* out) {
  std::vector<std::string>& tokens = *out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    // A "#" counts as a comment where a token could begin. Inside quotes or in the middle of a
    // token, as in a#b, it is an ordinary character.
    if (line[i] == '#') break;
    if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) return false;
      // The quotes are dropped here, and "" gives an empty token. Text straight after the closing
      // quote starts a new token, so "a"b gives a and b.
      tokens.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      std::string token;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
        if (line[i] == '"') {
          const size_t end = line.find('"', i + 1);
          if (end == std::string::npos) return false;
          // Copies from the opening to the closing quote inclusive. For name="two words" the loop
          // has gathered name= one character at a time, this adds "two words" with its quotes, and
          // the loop goes on until a space outside quotes.
          token += line.substr(i, end - i + 1);
          i = end + 1;
        } else {
          token += line[i++];
        }
      }
      tokens.push_back(token);
    }
  }
  return true;
}

// Succeeds when strtof uses up the whole text: "1.5" passes, while "1.5x" and "" fail. *value is
// overwritten even when the result is false, so a caller must not count on its old value.
bool ParseFloat(const std::string& text, float* value) {
  char* end = nullptr;
  *value = std::strtof(text.c_str(), &end);
  return end != text.c_str() && *end == '\0';
}

// A mono 16-bit PCM WAV file of a sine tone at half of full scale, fading in and out over
// 5 ms so that it starts and ends without a click.
std::string SineWav(float frequency, float seconds, int rate) {
  // The fraction of a frame is cut off: 0.5 seconds at a rate of 44100 gives 22050 frames. Each
  // frame is one 16-bit sample, hence the factor 2 in the sizes below.
  const UInt32 frames = static_cast<UInt32>(seconds * static_cast<float>(rate));
  std::string bytes;
  // Appends the low "size" bytes of the value, lowest byte first as WAV requires, whatever the
  // byte order of the machine. put(16, 4) appends 16, 0, 0, 0.
  auto put = [&bytes](UInt32 value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  bytes += "RIFF";
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 8 + 16 for the format chunk
  // and 8 for the data chunk's header make 36, plus 2 bytes per frame.
  put(36 + frames * 2, 4);
  bytes += "WAVEfmt ";
  // Length of the format chunk's body, which is the next six fields: 2 + 2 + 4 + 4 + 2 + 2. Adding
  // a field means changing this and the 36 above.
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(static_cast<UInt32>(rate), 4);
  // Bytes per second, then bytes per frame and bits per sample. All three follow from mono 16-bit
  // samples and must change together with them.
  put(static_cast<UInt32>(rate) * 2, 4);
  put(2, 2);
  put(16, 2);
  bytes += "data";
  put(frames * 2, 4);
  // Length of the fade in frames, kept as a fraction: 220.5 at a rate of 44100.
  const double fade = 0.005 * rate;
  for (UInt32 i = 0; i < frames; ++i) {
    // The smallest of full volume, the rise from the start and the fall to the end. It is 0 at the
    // first and last frame. A tone shorter than two fades never reaches full volume: with 100
    // frames and a fade of 220.5, frame 49 gets 49 / 220.5, about 0.22.
    const double edge = std::min({1.0, i / fade, (frames - 1 - i) / fade});
    const double value = 0.5 * edge * std::sin(2.0 * 3.14159265358979323846 * frequency * i / rate);
    // The peak is 0.5 * 32767, so the rounded value fits in SInt16. Going through SInt16 to UInt32
    // keeps the two's complement bits of negative samples: -2 is written as the bytes FE FF.
    put(static_cast<UInt32>(static_cast<SInt16>(std::lround(value * 32767.0))), 2);
  }
  return bytes;
}

// Appends to *out without clearing it, and the numbers before a bad one stay there when the result
// is false.
bool ParseCommaSeparated(const std::string& text, std::vector<float>* out) {
  size_t start = 0;
  // The <= makes the loop look at an empty last piece as well, so "1," fails: after the first
  // number start is 2, the size of the text, and the piece "" is no number. Empty text fails the
  // same way. For "1,2" start ends at 4, past the size of 3.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    float value = 0;
    if (!ParseFloat(text.substr(start, end - start), &value)) return false;
    out->push_back(value);
    start = end + 1;
  }
  return true;
}

// "r,g,b,a" or one number.
bool ParseNumbers(const std::string& text, std::vector<float>* out) {
  // The size check counts everything in *out, so the vector must be empty on entry.
  return ParseCommaSeparated(text, out) && (out->size() == 1 || out->size() == 4);
}

// Accepts a whole decimal number from 1 to kFirstLevelManagerSlot inclusive. The range is checked
// before the narrowing to int, and *value is left alone on failure. As 0 is refused, callers can
// use it for "not set".
bool ParseLocalID(const std::string& text, int* value) {
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || parsed < 1 || parsed > kFirstLevelManagerSlot)
    return false;
  *value = static_cast<int>(parsed);
  return true;
}

}  // namespace MakeDataInternal

using namespace MakeDataInternal;

// Shorthand for MakeData in which the source folder is the one option given; the others keep the
// defaults of MakeDataOptions.
bool MakeDataFromDescription(const std::string& description, const std::string& outputFolder,
                             std::string* error, const std::string& sourceFolder) {
  MakeDataOptions options;
  options.sourceFolder = sourceFolder;
  return MakeData(description, outputFolder, options, error);
}

namespace {

// A fresh folder beside the output folder (so that its files move into place by renaming),
// removed with whatever is left in it.
class StagingFolder {
 public:
  // For an output of /x/out/data/ the normalized path still ends in a slash and so has no file
  // name; taking the parent gives /x/out/data, and the pattern becomes /x/out/.data.mkdata-XXXXXX.
  // The parent folders are created first because mkdtemp makes just the last one. An error there
  // is not looked at: mkdtemp then fails as well and the path stays empty.
  explicit StagingFolder(const std::string& outputFolder) {
    std::filesystem::path output = std::filesystem::absolute(outputFolder).lexically_normal();
    if (!output.has_filename()) output = output.parent_path();
    std::error_code failed;
    std::filesystem::create_directories(output.parent_path(), failed);
    std::string pattern =
        (output.parent_path() / ("." + output.filename().string() + ".mkdata-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X characters in the string itself, so pattern now
    // holds the real path.
    if (mkdtemp(pattern.data()) != nullptr) m_Path = pattern;
  }
  ~StagingFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code failed;
    if (!m_Path.empty()) std::filesystem::remove_all(m_Path, failed);
  }
  const std::string& Path() const { return m_Path; }

 private:
  // Empty when the folder could not be made. MakeData checks for that before using it, and the
  // destructor then removes nothing.
  std::string m_Path;
};

bool ParseDescription(const std::string& description, DataAuthoring& authoring, std::string* error);

}  // namespace

bool MakeData(const std::string& description, const std::string& outputFolder,
              const MakeDataOptions& options, std::string* error) {
  // Declared before the DataAuthoring, so it is destroyed after it, and the folder disappears on
  // each way out of this function, failed or not.
  StagingFolder staging(outputFolder);
  if (staging.Path().empty()) {
    *error = "cannot make a folder beside " + outputFolder;
    return false;
  }
  DataAuthoring authoring;
  authoring.SetStagingFolder(staging.Path());
  // Must be set before the parse, because ParseDescription asks the DataAuthoring for this folder
  // to find the files that lines refer to.
  authoring.SetSourceFolder(options.sourceFolder);
  authoring.SetManagedFolder(options.managedFolder);
  if (!ParseDescription(description, authoring, error)) return false;
  // Waits for the end of the parse, when all "level" and "scene" lines have been taken in.
  authoring.NameLevels();
  return authoring.WriteAll(outputFolder, error);
}

namespace {

// Picks a branch by the first token together with the number of tokens, so a known command with a
// wrong count falls through to the "cannot read" at the end. The counts also guard the indexing: a
// branch that reads tokens[2] without a further check relies on its condition. A branch that fails
// returns at once, leaving what earlier lines added in the DataAuthoring; MakeData then stops
// before WriteAll.
bool ParseDescription(const std::string& description, DataAuthoring& authoring,
                      std::string* error) {
  const std::string& sourceFolder = authoring.GetSourceFolder();
  // The file or level opened last, null until there is one. Branches that add to it must check it
  // first.
  AuthoredFile* current = nullptr;
  // 0 means no such line was given, a value ParseLocalID cannot return.
  int wrongClassLocalID = 0;
  std::istringstream lines(description);
  std::string line;
  int lineNumber = 0;
  // Returns false so that a branch can report and leave in one statement. The line number is
  // captured by reference and is the one of the line being read.
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    // Counted before blank and comment lines are skipped, so that errors give the line as an
    // editor shows it, starting at 1.
    ++lineNumber;
    std::vector<std::string> tokens;
    if (!Tokenize(line, &tokens)) return fail("unterminated quote");
    if (tokens.empty()) continue;
    if (tokens[0] == "file" && tokens.size() == 2) {
      current = &authoring.AddFile(tokens[1]);
    } else if (tokens[0] == "level" && tokens.size() == 1) {
      current = &authoring.AddLevel(wrongClassLocalID);
    } else if (tokens[0] == "wrong-manager-at" && tokens.size() == 2) {
      // AddLevel receives the id when the level is made, so a later change would miss the levels
      // already there.
      if (authoring.LevelCount() > 0) return fail("wrong-manager-at after the first level");
      if (!ParseLocalID(tokens[1], &wrongClassLocalID)) return fail("bad local id " + tokens[1]);
    } else if (tokens[0] == "object" && (tokens.size() == 5 || tokens.size() == 7)) {
      if (current == nullptr) return fail("object before any file");
      Vector3f position;
      if (!ParseFloat(tokens[2], &position.x) || !ParseFloat(tokens[3], &position.y) ||
          !ParseFloat(tokens[4], &position.z))
        return fail("bad position");
      // The object is added before its parent is looked up. The parent must stand earlier in the
      // same file or level, as in: object "Arm" 0 1 0 parent "Body", which is seven tokens.
      Transform* transform = authoring.AddSceneObject(*current, tokens[1], position);
      if (tokens.size() == 7) {
        if (tokens[5] != "parent") return fail("expected parent");
        Transform* parent = authoring.FindTransform(*current, tokens[6]);
        if (parent == nullptr || !transform->SetParent(parent))
          return fail("unknown parent " + tokens[6]);
      }
    } else if ((tokens[0] == "shader" || tokens[0] == "texture" || tokens[0] == "cubemap") &&
               tokens.size() == (tokens[0] == "shader" ? 2u : 3u)) {
      if (current == nullptr) return fail(tokens[0] + " before any file");
      // The last token is the path for both forms: a shader line has just the path, while texture
      // and cubemap lines have a name before it.
      const std::string& source = tokens.back();
      std::string bytes, why;
      // With no source folder the path is used as written, so a relative one is resolved against
      // the working directory.
      if (!ReadStringFromFile(&bytes,
                              sourceFolder.empty() ? source : JoinPath(sourceFolder, source)))
        return fail("cannot read " + source);
      const bool made = tokens[0] == "shader" ? authoring.AddShader(*current, bytes, &why)
                        : tokens[0] == "cubemap"
                            ? authoring.AddCubemap(*current, tokens[1], bytes, &why)
                            : authoring.AddTexture(*current, tokens[1], bytes, &why);
      if (!made) return fail(source + ": " + why);
    } else if (IsPictureCommand(tokens)) {
      if (current == nullptr) return fail("picture before any file");
      Picture picture;
      std::string why;
      if (!PaintPicture(tokens, &picture, &why) ||
          !authoring.AddPictureTexture(*current, tokens[1], picture, &why))
        return fail(why);
    } else if (tokens[0] == "unitmodel" && tokens.size() >= 4) {
      if (current == nullptr) return fail("unitmodel before any file");
      std::string why;
      if (!authoring.AddUnitModel(*current, tokens, &why)) return fail(why);
    } else if (IsMeshCommand(tokens)) {
      if (current == nullptr) return fail("mesh before any file");
      // The mesh object is created in the current file first and then filled by AuthorMesh. Its
      // name is registered with AddMesh once that has succeeded.
      auto* mesh = static_cast<Mesh*>(authoring.CreateAsset(*current, Mesh::kClassID));
      if (mesh == nullptr) return fail("cannot make mesh objects");
      std::string why;
      if (!AuthorMesh(tokens, *mesh, &why)) return fail(why);
      authoring.AddMesh(tokens[1], mesh);
    } else if (tokens[0] == "builtin-resources" && tokens.size() == 1) {
      std::string why;
      if (!authoring.AddBuiltinResources(&why)) return fail(why);
    } else if (tokens[0] == "display" && tokens.size() == 2) {
      if (tokens[1] != "32bit" && tokens[1] != "16bit")
        return fail("expected display 32bit or 16bit, not " + tokens[1]);
      if (!authoring.SetDisplayBuffer(tokens[1] == "32bit"))
        return fail("display before the first level");
    } else if (tokens[0] == "autorotate" && tokens.size() == 2) {
      static const std::pair<const char*, int> kNames[] = {
          {"portrait", kAutorotateToPortraitBit},
          {"portraitupsidedown", kAutorotateToPortraitUpsideDownBit},
          {"landscapeleft", kAutorotateToLandscapeLeftBit},
          {"landscaperight", kAutorotateToLandscapeRightBit}};
      int bits = 0;
      std::stringstream list(tokens[1]);
      std::string name;
      // Each name adds its bit, so repeats do no harm. An empty name between two commas matches
      // nothing and fails, but a comma at the very end is accepted, because getline gives no empty
      // last piece; ParseCommaSeparated is stricter.
      while (std::getline(list, name, ',')) {
        int bit = 0;
        for (const auto& [known, value] : kNames)
          if (name == known) bit = value;
        if (bit == 0) return fail("unknown orientation " + name + " in autorotate");
        bits |= bit;
      }
      if (!authoring.SetAllowedOrientations(bits)) return fail("autorotate before the first level");
    } else if (tokens[0] == "ambient" && tokens.size() == 2) {
      std::vector<float> numbers;
      // Render settings are what tells a level from another file here.
      if (current == nullptr || current->renderSettings == nullptr)
        return fail("ambient outside a level");
      // ParseNumbers also accepts a single number, so the count is checked again: "0.5" parses but
      // is refused.
      if (!ParseNumbers(tokens[1], &numbers) || numbers.size() != 4)
        return fail("expected ambient r,g,b,a, not " + tokens[1]);
      current->renderSettings->SetAmbientLight(
          ColorRGBAf(numbers[0], numbers[1], numbers[2], numbers[3]));
    } else if ((tokens[0] == "camera" && tokens.size() >= 2) ||
               (tokens[0] == "light" && tokens.size() >= 2) ||
               (tokens[0] == "particles" && tokens.size() >= 3) ||
               (tokens[0] == "meshrenderer" && tokens.size() >= 4) ||
               (tokens[0] == "skinnedmeshrenderer" && tokens.size() == 3) ||
               ((tokens[0] == "rotate" || tokens[0] == "scale") && tokens.size() == 5)) {
      if (current == nullptr) return fail(tokens[0] + " before any file");
      Transform* transform = authoring.FindTransform(*current, tokens[1]);
      if (transform == nullptr) return fail("unknown object " + tokens[1]);
      std::string why;
      // Empty when the line ends after the object name, which camera and light allow. The commands
      // that use tokens[2] or start at the fourth token demand more tokens in the condition above.
      const std::vector<std::string> options(tokens.begin() + 2, tokens.end());
      // rotate and scale have no case of their own until the final else, so a new command in the
      // condition above needs a case before it.
      if (tokens[0] == "particles") {
        if (!authoring.AddParticles(*current, *transform, tokens[2],
                                    std::vector<std::string>(tokens.begin() + 3, tokens.end()),
                                    &why))
          return fail(why);
      } else if (tokens[0] == "light") {
        if (!authoring.AddLight(*current, *transform, options, &why)) return fail(why);
      } else if (tokens[0] == "camera") {
        if (!authoring.AddCamera(*current, *transform, options, &why)) return fail(why);
      } else if (tokens[0] == "skinnedmeshrenderer") {
        if (!authoring.AddSkinnedMeshRenderer(*current, *transform, tokens[2], &why))
          return fail(why);
      } else if (tokens[0] == "meshrenderer") {
        if (!authoring.AddMeshRenderer(*current, *transform, tokens[2],
                                       std::vector<std::string>(tokens.begin() + 3, tokens.end()),
                                       &why))
          return fail(why);
      } else {
        Vector3f v;
        if (!ParseFloat(tokens[2], &v.x) || !ParseFloat(tokens[3], &v.y) ||
            !ParseFloat(tokens[4], &v.z))
          return fail("bad " + tokens[0]);
        if (tokens[0] == "rotate")
          transform->SetLocalEulerAngles(v);
        else
          transform->SetLocalScale(v);
      }
    } else if (tokens[0] == "material" && tokens.size() >= 3) {
      if (current == nullptr) return fail("material before any file");
      std::string why;
      if (!authoring.AddMaterial(*current, tokens[1], tokens[2],
                                 std::vector<std::string>(tokens.begin() + 3, tokens.end()), &why))
        return fail(why);
    } else if (tokens[0] == "tag" && tokens.size() == 2) {
      std::string why;
      if (!authoring.AddTag(tokens[1], &why)) return fail(why);
    } else if (tokens[0] == "layer" && tokens.size() == 3) {
      std::string why;
      if (!authoring.AddLayer(tokens[1], tokens[2], &why)) return fail(why);
    } else if (tokens[0] == "scene" && tokens.size() == 2) {
      std::string why;
      // If there is no current file, NameScene is not called and why stays empty, which selects
      // the general message.
      if (current == nullptr || !authoring.NameScene(*current, tokens[1], &why))
        return fail(why.empty() ? "scene outside a level" : why);
    } else if (tokens[0] == "prefab" && (tokens.size() == 5 || tokens.size() == 7)) {
      if (current == nullptr) return fail("prefab before any file");
      Vector3f position;
      if (!ParseFloat(tokens[2], &position.x) || !ParseFloat(tokens[3], &position.y) ||
          !ParseFloat(tokens[4], &position.z))
        return fail("bad position");
      Transform* parent = nullptr;
      if (tokens.size() == 7) {
        if (tokens[5] != "parent") return fail("expected parent");
        // Looked up before the new prefab is added, so a prefab that names itself as parent is
        // unknown unless an earlier one has the same name.
        parent = authoring.FindPrefab(*current, tokens[6]);
        if (parent == nullptr) return fail("unknown prefab " + tokens[6]);
      }
      Transform* prefab = authoring.AddPrefab(*current, tokens[1], position);
      if (parent != nullptr && !prefab->SetParent(parent))
        return fail("cannot parent " + tokens[1]);
    } else if ((tokens[0] == "audioclip" && (tokens.size() == 3 || tokens.size() == 4)) ||
               (tokens[0] == "textasset" && tokens.size() == 3)) {
      if (current == nullptr) return fail(tokens[0] + " before any file");
      const std::string& source = tokens[2];
      std::string bytes, why;
      if (!ReadStringFromFile(&bytes,
                              sourceFolder.empty() ? source : JoinPath(sourceFolder, source)))
        return fail("cannot read " + source);
      // The optional fourth token can be nothing but 3d, which is why the call below passes the
      // token count as the flag.
      if (tokens[0] == "audioclip" && tokens.size() == 4 && tokens[3] != "3d")
        return fail("expected 3d, not " + tokens[3]);
      const bool made =
          tokens[0] == "audioclip"
              ? authoring.AddAudioClip(*current, tokens[1], bytes, tokens.size() == 4, &why)
              : authoring.AddTextAsset(*current, tokens[1], bytes, &why);
      if (!made) return fail(source + ": " + why);
    } else if (tokens[0] == "tone" && tokens.size() == 4) {
      if (current == nullptr) return fail("tone before any file");
      float frequency = 0, seconds = 0;
      if (!ParseFloat(tokens[2], &frequency) || frequency <= 0 || frequency >= 22050 ||
          !ParseFloat(tokens[3], &seconds) || seconds <= 0 || seconds > 600)
        return fail("expected tone \"Name\" hertz seconds");
      std::string why;
      // The tone is built in memory as a WAV file and takes the same route as an audioclip read
      // from disk, without the 3d flag. The rate is the default of SineWav.
      if (!authoring.AddAudioClip(*current, tokens[1], SineWav(frequency, seconds), false, &why))
        return fail(why);
    } else if (tokens[0] == "font" && tokens.size() >= 4) {
      if (current == nullptr) return fail("font before any file");
      std::string why;
      if (!authoring.AddFont(*current, tokens[1], tokens[2], tokens[3],
                             std::vector<std::string>(tokens.begin() + 4, tokens.end()), &why))
        return fail(why);
    } else if (tokens[0] == "animclip" && tokens.size() >= 2) {
      if (current == nullptr) return fail("animclip before any file");
      std::string why;
      if (!authoring.AddAnimationClip(*current, tokens[1],
                                      std::vector<std::string>(tokens.begin() + 2, tokens.end()),
                                      &why))
        return fail(why);
    } else if (tokens[0] == "key" && tokens.size() >= 6) {
      std::string why;
      if (!authoring.AddAnimationKey(tokens, &why)) return fail(why);
    } else if (tokens[0] == "resource" && tokens.size() == 3) {
      std::string why;
      if (!authoring.AddResource(tokens[1], tokens[2], &why)) return fail(why);
    } else if ((tokens[0] == "component" && tokens.size() >= 3) ||
               (tokens[0] == "set" && tokens.size() >= 3) ||
               (tokens[0] == "collider" && tokens.size() >= 3) ||
               (tokens[0] == "terrain" && tokens.size() >= 5) ||
               (tokens[0] == "rigidbody" && tokens.size() >= 2) ||
               (tokens[0] == "charactercontroller" && tokens.size() >= 2) ||
               (tokens[0] == "guitext" && tokens.size() >= 3) ||
               (tokens[0] == "guitexture" && tokens.size() >= 3) ||
               (tokens[0] == "textmesh" && tokens.size() >= 3) ||
               (tokens[0] == "audiosource" && tokens.size() >= 3) ||
               (tokens[0] == "animation" && tokens.size() >= 3)) {
      if (current == nullptr) return fail(tokens[0] + " before any file");
      Transform* transform = authoring.FindTransform(*current, tokens[1]);
      if (transform == nullptr) return fail("unknown object " + tokens[1]);
      std::string why;
      const std::vector<std::string> rest(tokens.begin() + 2, tokens.end());
      const std::vector<std::string> after(tokens.begin() + 3, tokens.end());
      // audiosource is the final else. A command added to the condition above without a case of
      // its own here would be made into an audio source.
      bool made = false;
      if (tokens[0] == "component")
        made = authoring.AddNamedComponent(*current, *transform, tokens[2], after, &why);
      else if (tokens[0] == "set")
        made = authoring.SetObject(*transform, rest, &why);
      else if (tokens[0] == "collider")
        made = authoring.AddCollider(*current, *transform, rest, &why);
      else if (tokens[0] == "terrain")
        made = authoring.AddTerrain(*current, *transform, rest, &why);
      else if (tokens[0] == "rigidbody")
        made = authoring.AddRigidbody(*current, *transform, rest, &why);
      else if (tokens[0] == "charactercontroller")
        made = authoring.AddCharacterController(*current, *transform, rest, &why);
      else if (tokens[0] == "guitext")
        made = authoring.AddGUIText(*current, *transform, tokens[2], after, &why);
      else if (tokens[0] == "guitexture")
        made = authoring.AddGUITexture(*current, *transform, tokens[2], after, &why);
      else if (tokens[0] == "textmesh")
        made = authoring.AddTextMesh(*current, *transform, tokens[2], after, &why);
      else if (tokens[0] == "animation")
        made = authoring.AddAnimation(*current, *transform, tokens[2], after, &why);
      else
        made = authoring.AddAudioSource(*current, *transform, tokens[2], after, &why);
      if (!made) return fail(why);
    } else if (tokens[0] == "assembly" && tokens.size() == 2) {
      std::string why;
      if (!authoring.AddAssembly(tokens[1], &why)) return fail(why);
    } else if (tokens[0] == "script" && tokens.size() >= 3) {
      if (current == nullptr) return fail("script before any file");
      Transform* transform = authoring.FindTransform(*current, tokens[1]);
      if (transform == nullptr) return fail("unknown object " + tokens[1]);
      // A value "@file" is the bytes of a file beside the description, as a byte array.
      std::vector<std::string> fields(tokens.begin() + 3, tokens.end());
      // Replaces a file reference with its contents as a list. For data=@icon.bin the equals sign
      // is at 4, the @ at 5 and the path starts at 6; a file with the bytes 1 and 255 turns the
      // field into data=[1;255], and an empty file gives data=[]. Fields without an @ right after
      // the first equals sign stay as they are.
      for (std::string& field : fields) {
        const size_t equals = field.find('=');
        if (equals == std::string::npos || equals + 1 >= field.size() || field[equals + 1] != '@')
          continue;
        const std::string source = field.substr(equals + 2);
        std::string bytes;
        if (source.empty() ||
            !ReadStringFromFile(&bytes,
                                sourceFolder.empty() ? source : JoinPath(sourceFolder, source)))
          return fail("cannot read " + source);
        std::string list = "[";
        for (size_t i = 0; i < bytes.size(); ++i) {
          if (i > 0) list += ';';
          // char may be signed, and without the cast the byte 255 would be written as -1.
          list += std::to_string(static_cast<unsigned char>(bytes[i]));
        }
        field = field.substr(0, equals + 1) + list + "]";
      }
      std::string why;
      // The line number goes along because ApplyScriptFields runs after the last line, when fail
      // is no longer used to put it into the error.
      if (!authoring.AddScript(*current, *transform, tokens[2], fields, lineNumber, &why))
        return fail(why);
    } else {
      // Reached by an unknown command as well as by a known one with the wrong number of tokens.
      return fail("cannot read \"" + line + "\"");
    }
  }
  // Both steps wait until all lines are read, so applying the fields can also see objects declared
  // after the script line. The second is skipped if the first fails, and both fill *error
  // themselves, without the prefix that fail adds.
  return authoring.AddBuiltinSkin(error) && authoring.ApplyScriptFields(error);
}

}  // namespace

// Writes the text that ParseDescription reads. Two levels with one object each give: level, object
// "Level0 Object 0" 0 0 0, level, object "Level1 Object 0" 0 0 0, each on its own line. The names
// contain spaces and so need the quotes to remain one token. Counts of zero or less add no lines.
std::string DescribeDataFolder(const DataFolderOptions& options) {
  std::string description;
  // Must come before the first level line, or ParseDescription refuses it. 0 leaves the line out.
  if (options.wrongClassLocalID != 0)
    description += "wrong-manager-at " + std::to_string(options.wrongClassLocalID) + "\n";
  for (int level = 0; level < options.levelCount; ++level) {
    description += "level\n";
    for (int k = 0; k < options.objectsPerLevel; ++k)
      description +=
          "object \"Level" + std::to_string(level) + " Object " + std::to_string(k) + "\" 0 0 0\n";
  }
  return description;
}

// Passes no source folder, since the generated description has no line that reads a file.
bool WriteDataFolder(const std::string& folder, const DataFolderOptions& options,
                     std::string* error) {
  return MakeDataFromDescription(DescribeDataFolder(options), folder, error);
}
