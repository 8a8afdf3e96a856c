// korva-atlasgen: takes the pictures of a text description (solid colour cells, optionally with
// transparent margins that the atlas leaves out, or rectangles of PNG files), packs them with the
// engine's texture atlas packer into one PNG, texel for texel, and writes atlas sprites' states as
// the script-field values korva-mkdata reads: each frame's UV rectangle, and for a picture with
// margins the extent scale and corner factors that place and size the quad of the kept part
// inside the whole picture.
//
//     korva-atlasgen <description.txt> <atlas.png> <fields.txt>
//
// The description, one item a line ("#" starts a comment):
//
//     padding 2                                     # texels between packed pictures
//     field stateAnimations                         # the states' field (default "states")
//     picture red 16 16 255,0,0,255                 # name, width, height, RGBA colour
//     picture cut 32 32 0,255,0,255 margins=8,4,0,12  # transparent left, top, right, bottom
//     image face art/button.png 0,80,240,80         # a PNG (beside the description) or the
//                                                   # rectangle x,y,w,h of it (y from the top)
//     state Walk fps=10 loops=0 pingpong=false end=StayOnLastFrame frames=red;cut
//     line script "Walker" AtlasSprite width=64  # a korva-mkdata line for the states
//     sprite Button                                 # the states below are the sprite Button's
//     state Normal frames=face
//
// Every `line` becomes one line of the fields file: its text, then states[i].name=...
// states[i].frames[j].frameUV=... for every state before the first `sprite` and frame (under the
// `field` name). Every `sprite` becomes a line of its name and the fields of its own states.
// Pictures are never scaled: when they do not fit one 4096-texel atlas the tool fails.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/TextureAtlas.h"
#include "image/Image.h"
#include "image/ImageCodecs.h"
#include "image/TextureFormat.h"

namespace {

struct Picture {
  std::string name;
  int width = 0, height = 0;
  unsigned char rgba[4] = {0, 0, 0, 0};
  int left = 0, top = 0, right = 0, bottom = 0;  // transparent margins in texels
  int index = 0;
  std::vector<uint8_t> pixels;  // an image's ARGB32 texels, row 0 the bottom (else the colour)
};

struct State {
  int sprite = -1;  // the index of the sprite it belongs to, or -1 for the `line`s
  std::string name;
  std::string fields;  // fps, loops, ... as field values
  std::vector<std::string> frames;
};

// One packed source: the kept part of a picture, ARGB32, row 0 the bottom.
class SourceTexture : public AtlasTexture {
 public:
  SourceTexture(const Picture& p) : m_Name(p.name) {
    m_Width = p.width - p.left - p.right;
    m_Height = p.height - p.top - p.bottom;
    if (!p.pixels.empty()) {
      m_Pixels = p.pixels;
      return;
    }
    m_Pixels.resize(size_t(m_Width) * m_Height * 4);
    for (size_t i = 0; i < m_Pixels.size(); i += 4) {
      m_Pixels[i] = p.rgba[3];
      m_Pixels[i + 1] = p.rgba[0];
      m_Pixels[i + 2] = p.rgba[1];
      m_Pixels[i + 3] = p.rgba[2];
    }
  }
  int GetDataWidth() const override { return m_Width; }
  int GetDataHeight() const override { return m_Height; }
  int GetTextureFormat() const override { return kAtlasFormatARGB32; }
  bool HasMipMap() const override { return false; }
  int CountMipmaps() const override { return 1; }
  const char* GetName() const override { return m_Name.c_str(); }
  uint8_t* GetRawImageData() override { return m_Pixels.data(); }
  bool ExtractImage(int, int, uint8_t*) override { return false; }
  bool InitTexture(int, int, int, int, int) override { return false; }
  void RebuildMipMap() override {}
  void SetIsReadable(bool) override {}
  void SetIsUnreloadable(bool) override {}
  void AwakeFromLoad(int) override {}

 private:
  std::string m_Name;
  int m_Width = 0, m_Height = 0;
  std::vector<uint8_t> m_Pixels;
};

// The atlas the packer fills: ARGB32 without mip maps.
class AtlasImage : public SourceTexture {
 public:
  AtlasImage() : SourceTexture(Picture()) {}
  int GetDataWidth() const override { return m_AtlasWidth; }
  int GetDataHeight() const override { return m_AtlasHeight; }
  uint8_t* GetRawImageData() override { return m_Atlas.data(); }
  bool InitTexture(int width, int height, int format, int, int) override {
    if (format != kAtlasFormatARGB32) return false;
    m_AtlasWidth = width;
    m_AtlasHeight = height;
    m_Atlas.assign(size_t(width) * height * 4, 0);
    return true;
  }

 private:
  int m_AtlasWidth = 0, m_AtlasHeight = 0;
  std::vector<uint8_t> m_Atlas;
};

int Fail(const std::string& where, const std::string& why) {
  std::fprintf(stderr, "korva-atlasgen: %s: %s\n", where.c_str(), why.c_str());
  return 1;
}

bool ReadInts(const std::string& text, int count, int* out) {
  std::stringstream in(text);
  std::string piece;
  int n = 0;
  while (std::getline(in, piece, ',')) {
    if (n == count) return false;
    char* end = nullptr;
    const long value = std::strtol(piece.c_str(), &end, 10);
    if (end == piece.c_str() || *end != '\0' || value < 0 || value > 4096) return false;
    out[n++] = int(value);
  }
  return n == count;
}

// A PNG decoded to ARGB32 rows, bottom row first.
struct DecodedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> texels;
};

// Each file is read and decoded once, however many of its rectangles the description names (a
// button's control states are cells of one picture).
const DecodedImage* LoadImage(const std::string& path, std::map<std::string, DecodedImage>* loaded,
                              std::string* why) {
  const auto known = loaded->find(path);
  if (known != loaded->end()) return &known->second;
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file && !file.eof()) {
    *why = "cannot read " + path;
    return nullptr;
  }
  DecodedImage image;
  const bool ok = DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                            [&](int w, int h, int format, ImageView* target) {
                              if (format != kTexFormatARGB32) return false;
                              image.width = w;
                              image.height = h;
                              image.texels.resize(size_t(w) * h * 4);
                              *target = ImageView(w, h, w * 4, format, image.texels.data());
                              return true;
                            });
  if (!ok) {
    *why = path + " is not a PNG picture";
    return nullptr;
  }
  return &loaded->emplace(path, std::move(image)).first->second;
}

// The rectangle (x, y from the top, width, height) of a PNG as ARGB32 rows, bottom row first.
bool ReadImage(const std::string& path, const int* cell,
               std::map<std::string, DecodedImage>* loaded, Picture* p, std::string* why) {
  const DecodedImage* image = LoadImage(path, loaded, why);
  if (image == nullptr) return false;
  const int width = image->width, height = image->height;
  const int x = cell ? cell[0] : 0, y = cell ? cell[1] : 0;
  const int w = cell ? cell[2] : width, h = cell ? cell[3] : height;
  if (w < 1 || h < 1 || x + w > width || y + h > height) {
    *why = "the rectangle lies outside the " + std::to_string(width) + "x" +
           std::to_string(height) + " picture " + path;
    return false;
  }
  p->width = w;
  p->height = h;
  p->pixels.resize(size_t(w) * h * 4);
  for (int row = 0; row < h; ++row)
    std::memcpy(&p->pixels[size_t(row) * w * 4],
                &image->texels[(size_t(height - y - h + row) * width + x) * 4], size_t(w) * 4);
  return true;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: korva-atlasgen <description.txt> <atlas.png> <fields.txt>\n");
    return 2;
  }
  std::ifstream description(argv[1]);
  if (!description) return Fail(argv[1], "cannot read the description");
  std::vector<Picture> pictures;
  std::map<std::string, int> byName;
  std::vector<State> states;
  std::vector<std::string> prefixes, sprites;
  std::map<std::string, DecodedImage> images;
  // Takes a picture under a name not yet used (and leaves it untouched when the name is taken).
  const auto add = [&](Picture& p) {
    if (byName.count(p.name)) return false;
    p.index = int(pictures.size());
    byName[p.name] = p.index;
    pictures.push_back(std::move(p));
    return true;
  };
  int padding = 0;
  std::string field = "states";
  std::string line;
  for (int number = 1; std::getline(description, line); ++number) {
    const std::string where = std::string(argv[1]) + ":" + std::to_string(number);
    std::stringstream words(line);
    std::string kind;
    if (!(words >> kind) || kind[0] == '#') continue;
    if (kind == "line") {
      std::string text;
      std::getline(words, text);
      const size_t start = text.find_first_not_of(' ');
      if (start == std::string::npos) return Fail(where, "expected line TEXT");
      prefixes.push_back(text.substr(start));
      continue;
    }
    line = line.substr(0, line.find('#'));
    words = std::stringstream(line);
    words >> kind;
    if (kind == "field") {
      if (!(words >> field)) return Fail(where, "expected field NAME");
      continue;
    }
    if (kind == "sprite") {
      std::string name;
      if (!(words >> name)) return Fail(where, "expected sprite NAME");
      sprites.push_back(name);
    } else if (kind == "padding") {
      if (!(words >> padding) || padding < 0 || padding > 64) return Fail(where, "bad padding");
    } else if (kind == "picture") {
      Picture p;
      std::string colour, extra;
      if (!(words >> p.name >> p.width >> p.height >> colour))
        return Fail(where, "expected picture NAME WIDTH HEIGHT R,G,B,A");
      int c[4];
      if (!ReadInts(colour, 4, c) || c[0] > 255 || c[1] > 255 || c[2] > 255 || c[3] > 255)
        return Fail(where, "bad colour " + colour);
      for (int i = 0; i < 4; ++i) p.rgba[i] = static_cast<unsigned char>(c[i]);
      while (words >> extra) {
        int m[4];
        if (extra.rfind("margins=", 0) != 0 || !ReadInts(extra.substr(8), 4, m))
          return Fail(where, "bad " + extra);
        p.left = m[0];
        p.top = m[1];
        p.right = m[2];
        p.bottom = m[3];
      }
      if (p.width < 1 || p.height < 1 || p.width > 4096 || p.height > 4096 ||
          p.left + p.right >= p.width || p.top + p.bottom >= p.height)
        return Fail(where, "a picture needs a size and a kept part");
      if (!add(p)) return Fail(where, "picture " + p.name + " twice");
    } else if (kind == "image") {
      Picture p;
      std::string file, rectangle;
      if (!(words >> p.name >> file)) return Fail(where, "expected image NAME FILE [X,Y,W,H]");
      int cell[4];
      const bool cut = bool(words >> rectangle);
      if (cut && !ReadInts(rectangle, 4, cell)) return Fail(where, "bad rectangle " + rectangle);
      if (file[0] != '/') {
        const std::string folder(argv[1]);
        const size_t slash = folder.rfind('/');
        if (slash != std::string::npos) file = folder.substr(0, slash + 1) + file;
      }
      std::string why;
      if (!ReadImage(file, cut ? cell : nullptr, &images, &p, &why)) return Fail(where, why);
      if (!add(p)) return Fail(where, "picture " + p.name + " twice");
    } else if (kind == "state") {
      State s;
      s.sprite = int(sprites.size()) - 1;
      if (!(words >> s.name)) return Fail(where, "expected state NAME ...");
      std::string setting;
      static const std::map<std::string, std::string> kFields = {{"fps", "frameRate"},
                                                                 {"loops", "loopCycles"},
                                                                 {"pingpong", "pingPong"},
                                                                 {"end", "endAction"}};
      while (words >> setting) {
        const size_t equals = setting.find('=');
        const std::string key = setting.substr(0, equals), value = setting.substr(equals + 1);
        if (equals == std::string::npos) return Fail(where, "expected KEY=VALUE, not " + setting);
        if (key == "frames") {
          std::stringstream names(value);
          std::string name;
          while (std::getline(names, name, ';')) {
            if (!byName.count(name)) return Fail(where, "no picture " + name);
            s.frames.push_back(name);
          }
        } else if (kFields.count(key)) {
          s.fields += " " + field + "[%d]." + kFields.at(key) + "=" + value;
        } else {
          return Fail(where, "unknown setting " + key);
        }
      }
      states.push_back(s);
    } else {
      return Fail(where, "unknown line " + kind);
    }
  }
  if (pictures.empty()) return Fail(argv[1], "no picture");

  std::vector<SourceTexture> sources;
  sources.reserve(pictures.size());
  for (const Picture& p : pictures) sources.emplace_back(p);
  std::vector<AtlasTexture*> packed;
  for (SourceTexture& s : sources) packed.push_back(&s);
  std::vector<Rectf> rects(pictures.size());
  AtlasImage atlas;
  if (!PackAtlas(&atlas, 4096, int(packed.size()), packed.data(), rects.data(), padding, 4))
    return Fail(argv[2], "the pictures do not fit one atlas");
  // The packer shrinks pictures that do not fit at the largest size; an atlas frame then no
  // longer shows its picture as drawn.
  for (const Picture& p : pictures) {
    const Rectf& r = rects[size_t(p.index)];
    const int keptWidth = p.width - p.left - p.right, keptHeight = p.height - p.top - p.bottom;
    if (std::lround(r.width * atlas.GetDataWidth()) != keptWidth ||
        std::lround(r.height * atlas.GetDataHeight()) != keptHeight)
      return Fail(argv[2], "the pictures do not fit one atlas unscaled (" + p.name + ")");
  }
  const ImageView view(atlas.GetDataWidth(), atlas.GetDataHeight(), atlas.GetDataWidth() * 4,
                       kTexFormatARGB32, atlas.GetRawImageData());
  std::vector<uint8_t> png;
  if (!EncodeImageToPNG(view, &png)) return Fail(argv[2], "cannot encode the atlas");
  std::ofstream image(argv[2], std::ios::binary);
  image.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  if (!image) return Fail(argv[2], "cannot write the atlas");

  // The states' fields of the `line`s (sprite -1) and of each sprite.
  auto fieldsOf = [&](int sprite) {
    std::string fields;
    size_t i = 0;
    for (const State& s : states) {
      if (s.sprite != sprite) continue;
      const std::string at = field + "[" + std::to_string(i) + "]";
      fields += " " + at + ".name=" + s.name;
      std::string settings = s.fields;
      for (size_t found; (found = settings.find("%d")) != std::string::npos;)
        settings.replace(found, 2, std::to_string(i));
      fields += settings;
      std::string names;
      for (size_t f = 0; f < s.frames.size(); ++f) {
        const Picture& p = pictures[size_t(byName[s.frames[f]])];
        const Rectf& r = rects[size_t(p.index)];
        names += (f ? ";" : "") + p.name;
        const std::string frame = " " + at + ".frames[" + std::to_string(f) + "].";
        fields += frame + "frameUV=" + Number(r.x) + "," + Number(r.y) + "," + Number(r.width) +
                  "," + Number(r.height);
        if (p.left + p.top + p.right + p.bottom == 0) continue;
        // The kept part's half extents as fractions of the whole picture's size, and its corners
        // in units of them from the picture's centre (y up).
        const double keptWidth = p.width - p.left - p.right,
                     keptHeight = p.height - p.top - p.bottom;
        fields += frame + "extentScale=" + Number(keptWidth / (2.0 * p.width)) + "," +
                  Number(keptHeight / (2.0 * p.height));
        fields += frame + "topLeftFactor=" + Number((2.0 * p.left - p.width) / keptWidth) + "," +
                  Number((p.height - 2.0 * p.top) / keptHeight);
        fields += frame +
                  "bottomRightFactor=" + Number((2.0 * (p.width - p.right) - p.width) / keptWidth) +
                  "," + Number((p.height - 2.0 * (p.height - p.bottom)) / keptHeight);
      }
      fields += " " + at + ".sourceImageNames=[" + names + "]";
      ++i;
    }
    return fields;
  };
  std::ofstream out(argv[3]);
  const std::string lineFields = fieldsOf(-1);
  for (const std::string& prefix : prefixes) out << prefix << lineFields << "\n";
  for (size_t i = 0; i < sprites.size(); ++i) out << sprites[i] << fieldsOf(int(i)) << "\n";
  if (!out) return Fail(argv[3], "cannot write the fields");
  return 0;
}
