/*
 * Checks the PNG and JPEG decoders and the PNG encoder against command-line image tools instead of
 * stored fixtures. A test typically writes a small PNM picture into its own scratch folder, lets a
 * tool turn it into the file under test, reads the bytes back and hands them to a decoder through
 * a target callback that supplies the memory. PNM files hold the top row first and decoded images
 * the bottom row first, so the comparisons flip y. The tools must be installed, since a command
 * that cannot run fails its test.
 */
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "image/Image.h"
#include "image/ImageCodecs.h"
#include "image/TextureFormat.h"

namespace {

// A scratch folder for fixtures made by the real tools, removed afterwards.
class Scratch {
 public:
  Scratch() {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/korva-codecs-XXXXXX";
    m_Path = mkdtemp(pattern);
  }
  ~Scratch() { std::system(("rm -rf " + m_Path).c_str()); }
  // An empty name gives the folder itself with a trailing slash, which the tests use for their cd
  // commands.
  std::string Path(const std::string& name) const { return m_Path + "/" + name; }

 private:
  std::string m_Path;
};

// True when the shell reports exit status 0. The redirect is appended to the text, so in a chain
// or pipe it silences the last command alone, and a pipe's status is that of its last command,
// such as grep.
bool RunTool(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// A file that cannot be opened gives an empty vector, which a decoder then sees as zero bytes.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// The temporary stream is closed at the end of the statement, so the bytes are on disk before a
// tool is started on them.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A binary PPM (P6) or PGM (P5) of 8-bit samples, top row first, and its parse.
struct Picture {
  // The member order matters, because the gamma test fills the struct as an aggregate: width,
  // height, channels, samples.
  int width = 0, height = 0, channels = 3;
  std::vector<uint8_t> samples;  // top row first
  const uint8_t* At(int x, int yFromTop) const {
    return &samples[static_cast<size_t>(yFromTop * width + x) * channels];
  }
};

// Samples are pushed in the order that At() indexes: row, column, channel. The sum wraps at 256 so
// that neighbours differ strongly: x 6, y 4, channel 0 gives 222 + 364 = 586, stored as 74.
Picture Gradient(int width, int height, int channels) {
  Picture p;
  p.width = width, p.height = height, p.channels = channels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c)
        p.samples.push_back(static_cast<uint8_t>((x * 37 + y * 91 + c * 60) & 0xFF));
  return p;
}

void WritePNM(const std::string& path, const Picture& p) {
  std::ostringstream header;
  header << (p.channels == 3 ? "P6" : "P5") << "\n" << p.width << " " << p.height << "\n255\n";
  std::vector<uint8_t> bytes;
  const std::string h = header.str();
  bytes.assign(h.begin(), h.end());
  bytes.insert(bytes.end(), p.samples.begin(), p.samples.end());
  WriteFile(path, bytes);
}

// Reads the text header through a stream and then takes the samples from the raw bytes at the
// stream's position. It expects a header without comment lines and 8-bit samples, as maxval is
// read but not used.
Picture ReadPNM(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFile(path);
  Picture p;
  std::string text(bytes.begin(), bytes.end());
  std::istringstream in(text);
  std::string magic;
  int maxval = 0;
  in >> magic >> p.width >> p.height >> maxval;
  // Exactly one whitespace byte separates the header from the samples. Skipping more with >> or ws
  // could swallow samples that happen to equal a space or a newline.
  in.get();
  p.channels = magic == "P6" ? 3 : 1;
  const size_t offset = static_cast<size_t>(in.tellg());
  p.samples.assign(bytes.begin() + static_cast<long>(offset), bytes.end());
  return p;
}

// Decodes into an owned image of whatever size and format the decoder asks for.
struct Decoded {
  Image image;
  bool ok = false;
};
void Decode(bool png, const std::vector<uint8_t>& bytes, Decoded* out) {
  // The decoder calls this once it knows the size and format. The view must point at memory that
  // outlives the call, hence the image inside *out, and returning true lets decoding go on.
  auto target = [out](int w, int h, int format, ImageView* view) {
    out->image.SetDimensions(w, h, format, true);
    *view = out->image;
    return true;
  };
  out->ok = png ? DecodePNG(bytes.data(), bytes.size(), target)
                : DecodeJPEG(bytes.data(), bytes.size(), target);
}

}  // namespace

// PNG variants made by ImageMagick and netpbm, all decoded to ARGB32 bottom row first.
TEST(ImageCodecs, DecodesPNGVariantsToARGB32) {
  Scratch scratch;
  const Picture rgb = Gradient(7, 5, 3);
  const Picture grey = Gradient(7, 5, 1);
  WritePNM(scratch.Path("rgb.ppm"), rgb);
  WritePNM(scratch.Path("grey.pgm"), grey);
  // The gamma chunk is kept out of the files made by convert, because the decoder corrects samples
  // by it and they would no longer equal the source.
  struct Case {
    const char* name;
    std::string command;
    bool isGrey;
    int tolerance;
  } cases[] = {
      {"rgb", "pnmtopng rgb.ppm > out.png", false, 0},
      {"interlaced", "pnmtopng -interlace rgb.ppm > out.png", false, 0},
      {"16-bit",
       "/usr/bin/convert rgb.ppm -depth 16 -define png:bit-depth=16 -define png:exclude-chunk=gAMA "
       "out.png",
       false, 0},
      {"grey", "pnmtopng grey.pgm > out.png", true, 0},
      {"grey+alpha",
       "/usr/bin/convert grey.pgm -alpha opaque -define png:color-type=4 -define "
       "png:exclude-chunk=gAMA out.png",
       true, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(RunTool("cd " + scratch.Path("") + " && " + c.command)) << c.name;
    Decoded d;
    Decode(true, ReadFile(scratch.Path("out.png")), &d);
    ASSERT_TRUE(d.ok) << c.name;
    ASSERT_EQ(d.image.GetFormat(), kTexFormatARGB32);
    ASSERT_EQ(d.image.GetWidth(), 7);
    ASSERT_EQ(d.image.GetHeight(), 5);
    // The grey cases compare all three colour channels with the picture's single sample, so grey
    // has to be spread over red, green and blue.
    const Picture& source = c.isGrey ? grey : rgb;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        // The file's first row is the image's top row, the last in memory.
        const uint8_t* t = d.image.GetRowPtr(4 - y) + x * 4;
        const uint8_t* s = source.At(x, y);
        // The sources are opaque, so alpha, the first byte in ARGB32, must be 255 even where the
        // file has no alpha channel.
        EXPECT_EQ(t[0], 255) << c.name;
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(t[1 + k], s[c.isGrey ? 0 : k], c.tolerance) << c.name << " " << x << "," << y;
      }
  }
}

TEST(ImageCodecs, PNGPaletteTransparencyLowBitGreyAndGamma) {
  Scratch scratch;
  // A 4x2 palette picture where pure red is transparent: alpha comes from the tRNS chunk.
  WriteFile(scratch.Path("p.ppm"),
            {'P', '6', '\n', '4', ' ', '2', '\n', '2', '5', '5', '\n', 255, 0,   0, 0, 255, 0,  0,
             0,   255, 255,  0,   0,   9,   9,    9,   255, 0,   0,    0,   255, 0, 0, 0,   255});
  ASSERT_TRUE(
      RunTool("cd " + scratch.Path("") + " && pnmtopng -transparent rgb:ff/00/00 p.ppm > p.png"));
  // Makes sure the tool stored the transparency as a tRNS chunk. With a full alpha channel
  // instead, the checks below would pass without testing the palette's transparency.
  ASSERT_TRUE(RunTool("pngcheck -v " + scratch.Path("p.png") + " | grep -q tRNS"));
  Decoded d;
  Decode(true, ReadFile(scratch.Path("p.png")), &d);
  ASSERT_TRUE(d.ok);
  // The picture is two rows high, so row 1 in memory is the file's top row: red, green, blue, red.
  const uint8_t* top = d.image.GetRowPtr(1);
  EXPECT_EQ(top[0], 0);        // red: transparent
  EXPECT_EQ(top[4 + 0], 255);  // green: opaque
  EXPECT_EQ(top[4 + 2], 255);
  EXPECT_EQ(d.image.GetRowPtr(0)[0 * 4 + 1], 9);  // bottom-left grey texel

  // A 1-bit grey picture expands to 0 and 255.
  WriteFile(scratch.Path("b.pbm"), {'P', '1', '\n', '3', ' ', '1', '\n', '1', ' ', '0', ' ', '1'});
  ASSERT_TRUE(RunTool("cd " + scratch.Path("") + " && pnmtopng b.pbm > b.png"));
  Decode(true, ReadFile(scratch.Path("b.png")), &d);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.image.GetRowPtr(0)[1], 0);  // PBM 1 is black
  // Byte 5 is the red channel of the second texel: four bytes for the first texel, then one of
  // alpha.
  EXPECT_EQ(d.image.GetRowPtr(0)[5], 255);

  // With a gamma chunk the samples are corrected (file gamma 1.0 to 2.0 raises mid-grey).
  WritePNM(scratch.Path("g.pgm"), Picture{1, 1, 1, {64}});
  ASSERT_TRUE(RunTool("cd " + scratch.Path("") + " && pnmtopng -gamma 1.0 g.pgm > g.png"));
  Decode(true, ReadFile(scratch.Path("g.png")), &d);
  ASSERT_TRUE(d.ok);
  // Going from gamma 1.0 to 2.0 takes a square root: 64 / 255 is about 0.25, its root about 0.5,
  // so the sample ends near 128. The loose bound leaves room for rounding.
  EXPECT_GT(d.image.GetImageData()[1], 100);
  // The control case: the same picture without the gamma option must keep its 64.
  ASSERT_TRUE(RunTool("cd " + scratch.Path("") + " && pnmtopng g.pgm > n.png"));
  Decode(true, ReadFile(scratch.Path("n.png")), &d);
  EXPECT_EQ(d.image.GetImageData()[1], 64);
}

TEST(ImageCodecs, DecodesJPEGLikeDjpegAndRefusesCMYK) {
  Scratch scratch;
  const Picture rgb = Gradient(9, 6, 3);
  WritePNM(scratch.Path("c.ppm"), rgb);
  struct Case {
    const char* name;
    std::string make;
    bool grey;
  } cases[] = {{"colour", "cjpeg -quality 90 c.ppm > c.jpg", false},
               {"grey", "cjpeg -grayscale c.ppm > c.jpg", true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(
        RunTool("cd " + scratch.Path("") + " && " + c.make + " && djpeg -pnm c.jpg > ref.pnm"));
    // JPEG loses detail, so the result is compared with what djpeg makes of the same file and not
    // with the gradient. For a grey file the reference has one channel, while the decoder still
    // delivers RGB24.
    const Picture reference = ReadPNM(scratch.Path("ref.pnm"));
    Decoded d;
    Decode(false, ReadFile(scratch.Path("c.jpg")), &d);
    ASSERT_TRUE(d.ok) << c.name;
    ASSERT_EQ(d.image.GetFormat(), kTexFormatRGB24);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 9; ++x)
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(d.image.GetRowPtr(5 - y)[x * 3 + k], reference.At(x, y)[c.grey ? 0 : k])
              << c.name << " " << x << "," << y;
  }
  ASSERT_TRUE(
      RunTool("cd " + scratch.Path("") + " && /usr/bin/convert c.ppm -colorspace CMYK k.jpg"));
  Decoded cmyk;
  Decode(false, ReadFile(scratch.Path("k.jpg")), &cmyk);
  EXPECT_FALSE(cmyk.ok);
  // Neither decoder takes bytes of the other kind, nothing, or a truncated header.
  Decoded none;
  Decode(true, ReadFile(scratch.Path("c.jpg")), &none);
  EXPECT_FALSE(none.ok);
  Decode(false, {}, &none);
  EXPECT_FALSE(none.ok);
  // These bytes are the JPEG start marker and the first byte of the next marker, so the data
  // begins like a JPEG and then ends.
  Decode(false, {0xFF, 0xD8, 0xFF}, &none);
  EXPECT_FALSE(none.ok);
}

// A few bytes may declare a huge picture: the target sees the size before the library takes the
// picture's memory (and, for a progressive file, decodes every scan), so a refusal costs nothing.
TEST(ImageCodecs, JPEGTargetDecidesOnTheSizeBeforeDecompressionStarts) {
  Scratch scratch;
  WritePNM(scratch.Path("g.pgm"), Gradient(16, 16, 1));
  ASSERT_TRUE(
      RunTool("cd " + scratch.Path("") + " && cjpeg -grayscale -progressive g.pgm > p.jpg"));
  std::vector<uint8_t> bytes = ReadFile(scratch.Path("p.jpg"));
  // The progressive frame header's height and width (16 x 16) become 8,000 x 8,000: 128 MB of
  // coefficients once decompression starts.
  size_t frame = 0;
  while (frame + 9 < bytes.size() && !(bytes[frame] == 0xFF && bytes[frame + 1] == 0xC2)) ++frame;
  // The search stops at the FF C2 marker. Two length bytes and one precision byte follow it, so
  // the height sits at +5 and the width at +7, both big-endian: 8000 is 0x1F40, written as 0x1F,
  // 0x40. The bound of 9 keeps the last write, at +8, inside the file.
  ASSERT_LT(frame + 9, bytes.size());
  for (size_t at : {frame + 5, frame + 7}) bytes[at] = 8000 >> 8, bytes[at + 1] = 8000 & 0xFF;
  int width = 0, height = 0;
  size_t mappedInTarget = 0;
  // glibc serves large requests by mapping memory, and hblkhd counts the bytes mapped that way, so
  // a big picture buffer would show up here.
  const size_t mappedBefore = mallinfo2().hblkhd;
  EXPECT_FALSE(DecodeJPEG(bytes.data(), bytes.size(), [&](int w, int h, int, ImageView*) {
    width = w, height = h;
    mappedInTarget = mallinfo2().hblkhd;
    return false;
  }));
  EXPECT_EQ(width, 8000);
  EXPECT_EQ(height, 8000);
  // Coefficients of two bytes for 8,000 x 8,000 samples take 128 MB, far over the 16 MB allowed
  // here, so the check fails if they are taken before the target is asked.
  EXPECT_LT(mappedInTarget, mappedBefore + (16u << 20));
}

TEST(ImageCodecs, EncodesPNGThatToolsReadBack) {
  Scratch scratch;
  struct Case {
    int format;
    const char* colorType;
  } cases[] = {
      {kTexFormatRGB24, "RGB"}, {kTexFormatARGB32, "RGB+alpha"}, {kTexFormatRGB565, "RGB"}};
  for (const Case& c : cases) {
    Image image(5, 3, c.format);
    for (int i = 0; i < image.GetRowBytes() * 3; ++i)
      image.GetImageData()[i] = static_cast<uint8_t>(i * 29);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodeImageToPNG(image, &png));
    WriteFile(scratch.Path("e.png"), png);
    ASSERT_TRUE(
        RunTool("pngcheck -v " + scratch.Path("e.png") + " | grep -q '" + c.colorType + "'"))
        << c.format;
    // ImageMagick reads the file top row first.
    ASSERT_TRUE(RunTool("/usr/bin/convert " + scratch.Path("e.png") +
                        " -depth 8 rgb:" + scratch.Path("e.rgb")));
    const std::vector<uint8_t> pixels = ReadFile(scratch.Path("e.rgb"));
    ASSERT_EQ(pixels.size(), 5u * 3 * 3);
    Image rgb(5, 3, kTexFormatRGB24);
    // The expected pixels are the source blitted to RGB24, which drops alpha and widens RGB565, so
    // one comparison serves the three formats.
    rgb.BlitImage(image);
    for (int y = 0; y < 3; ++y)
      EXPECT_EQ(0, std::memcmp(&pixels[y * 15], rgb.GetRowPtr(2 - y), 15)) << c.format;
    // And our decoder gives the same picture back.
    Decoded d;
    Decode(true, png, &d);
    ASSERT_TRUE(d.ok);
    Image back(5, 3, kTexFormatRGB24);
    back.BlitImage(d.image);
    // 45 bytes are the whole 5 x 3 picture at three bytes a texel, with no row padding.
    EXPECT_EQ(0, std::memcmp(back.GetImageData(), rgb.GetImageData(), 45));
  }
  std::string text;
  // A default view has no data, so encoding must fail. The PNG signature starts with one non-text
  // byte, which is why the letters are looked for from index 1.
  EXPECT_FALSE(EncodeImageToPNGString(ImageView(), &text));
  EXPECT_TRUE(EncodeImageToPNGString(Image(1, 1, kTexFormatAlpha8), &text));
  EXPECT_EQ(text.substr(1, 3), "PNG");
}
