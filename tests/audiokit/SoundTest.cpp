// Sounds and their decoders, on files made at test time by sox, oggenc and lame and checked
// against those tools' own decoding (sox, oggdec, mpg123).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AudioKitTestKit.h"
#include "audiokit/Decoder.h"

namespace {

using namespace kittest;

// Creates sounds from encoded files, generated WAV bytes and user callbacks, and compares what
// they hold or play with a reference. Files go into a directory named after the process, so
// parallel runs do not meet, and it is removed after each test. Samples are read back through
// Locked; streams can't be locked and are played through the pumped kit instead. The kit runs at
// 44100 Hz, so a sound of that rate at normal pitch gives one mixed frame for each of its own. The
// user-sound tests share the global gReader and reset it first.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::string(KORVA_BINARY_DIR) + "/audiokit-fixtures-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Path(const std::string& name) const { return dir + "/" + name; }
  // The redirection is appended to the text, so it applies to the last command in it. A failing
  // command ends only Run, by the rules of ASSERT; the calling test goes on to its next statement.
  void Run(const std::string& command) const {
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
  }
  // A file that can't be opened gives an empty vector, which then shows up as a mismatch or a
  // refused sound in the caller.
  static std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  }
  // Memory has no end of its own, so the length has to travel in the info structure. A null return
  // means creation failed, and the code is in result if the caller asked for it.
  FMOD::Sound* FromMemory(const std::vector<uint8_t>& data, FMOD_MODE mode,
                          FMOD_SOUND_TYPE suggested = FMOD_SOUND_TYPE_UNKNOWN,
                          FMOD_RESULT* result = nullptr) {
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = unsigned(data.size());
    info.suggestedsoundtype = suggested;
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT r = kit.system->createSound(reinterpret_cast<const char*>(data.data()),
                                            FMOD_OPENMEMORY | mode, &info, &sound);
    if (result) *result = r;
    return sound;
  }
  // The sample's bytes through lock.
  static std::vector<uint8_t> Locked(FMOD::Sound* sound) {
    unsigned length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCMBYTES);
    void *p1 = nullptr, *p2 = nullptr;
    unsigned l1 = 0, l2 = 0;
    // A lock from 0 over the whole length does not wrap, so the first region holds everything and
    // the second can be ignored. This works for samples only.
    EXPECT_EQ(sound->lock(0, length, &p1, &p2, &l1, &l2), FMOD_OK);
    std::vector<uint8_t> out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + l1);
    sound->unlock(p1, p2, l1, l2);
    return out;
  }
  // Copies rather than casts, as the bytes need not be aligned for int16_t. An odd last byte is
  // dropped.
  static std::vector<int16_t> AsInt16(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
  }

  std::string dir;
  PumpedSystem kit{44100, 1024};
};

TEST_F(SoundTest, PcmFilesDecodeBitExactAgainstSox) {
  struct Case {
    const char* extension;
    const char* soxFormat;  // sox options of the file
    int channels, rate;
    FMOD_SOUND_TYPE type;
    FMOD_SOUND_FORMAT format;
    // Written in the layout the kit holds, not the one in the file: 8-bit WAV data is unsigned on
    // disk but signed once loaded.
    const char* rawEncoding;  // how sox writes the same samples raw
    // sox decodes the last block whole; the file's fact chunk names the frames that are sound.
    bool blockPadded = false;
  } cases[] = {
      {"wav", "-b 8 -e unsigned-integer", 1, 22050, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM8,
       "-b 8 -e signed-integer"},
      {"wav", "-b 16 -e signed-integer", 2, 44100, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16,
       "-b 16 -e signed-integer"},
      {"wav", "-b 24 -e signed-integer", 2, 48000, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM24,
       "-b 24 -e signed-integer"},
      {"wav", "-b 32 -e signed-integer", 1, 48000, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM32,
       "-b 32 -e signed-integer"},
      {"wav", "-b 32 -e floating-point", 2, 22050, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCMFLOAT,
       "-b 32 -e floating-point"},
      {"aiff", "-b 16 -e signed-integer", 2, 44100, FMOD_SOUND_TYPE_AIFF, FMOD_SOUND_FORMAT_PCM16,
       "-b 16 -e signed-integer"},
      // IMA ADPCM decodes into 16-bit PCM, as sox decodes it.
      {"wav", "-e ima-adpcm", 1, 22050, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16,
       "-b 16 -e signed-integer", true},
      {"wav", "-e ima-adpcm", 2, 44100, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16,
       "-b 16 -e signed-integer", true},
      {"aiff", "-b 24 -e signed-integer", 1, 22050, FMOD_SOUND_TYPE_AIFF, FMOD_SOUND_FORMAT_PCM24,
       "-b 24 -e signed-integer"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string file = Path("pcm" + std::to_string(n) + "." + c.extension);
    // The counter moves on here and not in the line before, so both names of a case share one
    // number.
    std::string raw = Path("pcm" + std::to_string(n++) + ".raw");
    Run("sox -n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " " +
        c.soxFormat + " " + file + " synth 0.25 sine 440 sine 660 gain -3");
    // The -L makes the raw file little-endian, also for AIFF, whose samples are big-endian on
    // disk, so the decoder must have swapped them.
    Run("sox " + file + " -t raw " + c.rawEncoding + " -L " + raw);
    FMOD::Sound* sound = FromMemory(Bytes(file), FMOD_LOOP_OFF);
    ASSERT_NE(sound, nullptr) << file;
    FMOD_SOUND_TYPE type;
    FMOD_SOUND_FORMAT format;
    int channels = 0, bits = 0;
    sound->getFormat(&type, &format, &channels, &bits);
    EXPECT_EQ(type, c.type) << file;
    EXPECT_EQ(format, c.format) << file;
    EXPECT_EQ(channels, c.channels) << file;
    EXPECT_EQ(bits, FMOD_BytesPerSample(c.format) * 8) << file;
    float frequency = 0;
    sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    EXPECT_EQ(frequency, float(c.rate)) << file;
    unsigned frames = 0, ms = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    sound->getLength(&ms, FMOD_TIMEUNIT_MS);
    std::vector<uint8_t> reference = Bytes(raw);
    const size_t frameBytes = size_t(c.channels * FMOD_BytesPerSample(c.format));
    // Cuts only a reference that is longer than the sound. A sound with too many frames is left to
    // fail the comparison below.
    if (c.blockPadded && reference.size() > frames * frameBytes)
      reference.resize(frames * frameBytes);
    EXPECT_EQ(frames, reference.size() / frameBytes) << file;
    // A quarter second at 22050 Hz is 5512.5 frames, hence the tolerance of 1. For block-padded
    // files this is the check that does not lean on the sound's own length, to which the reference
    // was cut.
    EXPECT_NEAR(frames, c.rate / 4, 1) << file;
    // Milliseconds are rounded down: 5512 frames at 22050 Hz are 249.98 ms and read as 249.
    EXPECT_EQ(ms, unsigned(uint64_t(frames) * 1000 / unsigned(c.rate))) << file;
    EXPECT_EQ(Locked(sound), reference) << file;
    sound->release();
  }
}

TEST_F(SoundTest, TrackerModulesRenderAsOpenmpt123RendersThem) {
  // The script writes the four modules into the fixture directory, so it has to run before the
  // loop opens them.
  Run("/usr/bin/python3 " + std::string(KORVA_SOURCE_DIR) +
      "/tests/audiokit/make_tracker_modules.py " + dir);
  const struct {
    const char* file;
    FMOD_SOUND_TYPE type;
  } cases[] = {{"song.mod", FMOD_SOUND_TYPE_MOD},
               {"song.s3m", FMOD_SOUND_TYPE_S3M},
               {"song.xm", FMOD_SOUND_TYPE_XM},
               {"song.it", FMOD_SOUND_TYPE_IT}};
  for (const auto& c : cases) {
    const std::string file = Path(c.file), raw = Path(std::string(c.file) + ".raw");
    // The parentheses keep the redirection into the raw file. Without them the one that Run
    // appends would come last on the same command and send the samples to /dev/null.
    Run("(openmpt123 --quiet --batch --stdout --samplerate 44100 --channels 2 --float " + file +
        " > " + raw + ")");
    std::vector<uint8_t> data = Bytes(file);
    // Sample and stream must report the same type, format and length; the audio itself is compared
    // for the sample only, as a stream can't be locked.
    for (FMOD_MODE mode : {FMOD_MODE(0), FMOD_MODE(FMOD_CREATESTREAM)}) {
      FMOD_RESULT result;
      FMOD::Sound* sound = FromMemory(data, mode, FMOD_SOUND_TYPE_UNKNOWN, &result);
      ASSERT_EQ(result, FMOD_OK) << c.file;
      FMOD_SOUND_TYPE type;
      FMOD_SOUND_FORMAT format;
      int channels = 0;
      sound->getFormat(&type, &format, &channels, nullptr);
      EXPECT_EQ(type, c.type) << c.file;
      EXPECT_EQ(format, FMOD_SOUND_FORMAT_PCMFLOAT) << c.file;
      EXPECT_EQ(channels, 2) << c.file;
      unsigned frames = 0;
      sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
      // 16 rows at speed 6, tempo 125.
      EXPECT_EQ(frames, 84672u) << c.file;
      if (mode == 0) {
        std::vector<uint8_t> bytes = Locked(sound), reference = Bytes(raw);
        std::vector<float> ours(bytes.size() / 4), theirs(reference.size() / 4);
        std::memcpy(ours.data(), bytes.data(), ours.size() * 4);
        std::memcpy(theirs.data(), reference.data(), theirs.size() * 4);
        // The tool may render past the end of the song, so its output can be longer, but never
        // shorter, than the sound.
        ASSERT_GE(theirs.size(), ours.size()) << c.file;
        float peak = 0, loudest = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
          peak = std::max(peak, std::fabs(ours[i] - theirs[i]));
          loudest = std::max(loudest, std::fabs(ours[i]));
        }
        // Leaves room for float rounding only.
        EXPECT_LE(peak, 1e-6f) << c.file;
        EXPECT_GT(loudest, 0.05f) << c.file;  // the song is not silence
      }
      sound->release();
    }
  }
  // A module cut short inside its header is refused like any malformed sound.
  std::vector<uint8_t> xm = Bytes(Path("song.xm"));
  std::vector<uint8_t> cut(xm.begin(), xm.begin() + 40);
  FMOD_RESULT result;
  EXPECT_EQ(FromMemory(cut, 0, FMOD_SOUND_TYPE_XM, &result), nullptr);
  EXPECT_EQ(result, FMOD_ERR_FORMAT);
}

// Every 16-bit sample value, from every byte offset and in every count up to a few blocks,
// turns into float(v) / 32768 exactly, and nothing past the count is written.
TEST(SamplesToFloat, SixteenBitSamplesScaleExactly) {
  // One spare byte in front puts each value v at the odd offset 2v + 1, low byte first.
  std::vector<uint8_t> bytes(2 * 65536 + 1);
  for (int v = 0; v < 65536; ++v) {
    bytes[2 * size_t(v) + 1] = uint8_t(v);
    bytes[2 * size_t(v) + 2] = uint8_t(v >> 8);
  }
  // Offset 1 reads the values as they were written, from an odd address. Offset 0 is aligned and
  // pairs the high byte of one value with the low byte of the next. The counts 7, 8, 9 and 23 fall
  // on, just under and just over multiples of 8, where a loop working in blocks changes to single
  // samples.
  for (size_t offset : {0, 1})
    for (size_t count : {0, 1, 7, 8, 9, 23, 65535}) {
      // One element more than asked for, set to -2, which no 16-bit sample can become. With count
      // 0 it is the only element.
      std::vector<float> out(count + 1, -2.0f);
      FMOD::SamplesToFloat(bytes.data() + offset, FMOD_SOUND_FORMAT_PCM16, out.data(), count);
      for (size_t i = 0; i < count; ++i) {
        int16_t v;
        std::memcpy(&v, bytes.data() + offset + 2 * i, 2);
        ASSERT_EQ(out[i], float(v) * (1.0f / 32768.0f)) << offset << " " << count << " " << i;
      }
      EXPECT_EQ(out[count], -2.0f);
    }
}

TEST_F(SoundTest, PcmFilesDecodeIntoTheAskedFormat) {
  Run("sox -n -r 22050 -c 1 -b 16 " + Path("a.wav") + " synth 0.1 sine 440");
  std::vector<uint8_t> data = Bytes(Path("a.wav"));
  FMOD_CREATESOUNDEXINFO info = {};
  info.cbsize = sizeof(info);
  info.length = unsigned(data.size());
  // Asking for a format makes the decoder convert while loading; the file itself holds 16-bit
  // samples.
  info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
  FMOD::Sound* sound = nullptr;
  ASSERT_EQ(kit.system->createSound(reinterpret_cast<const char*>(data.data()), FMOD_OPENMEMORY,
                                    &info, &sound),
            FMOD_OK);
  FMOD_SOUND_FORMAT format;
  sound->getFormat(nullptr, &format, nullptr, nullptr);
  EXPECT_EQ(format, FMOD_SOUND_FORMAT_PCMFLOAT);
  std::vector<uint8_t> bytes = Locked(sound);
  // The data chunk ends the file, so its 0.1 s x 22050 = 2205 samples are taken from the back and
  // the header's size does not matter.
  std::vector<int16_t> pcm = AsInt16(std::vector<uint8_t>(data.end() - 2205 * 2, data.end()));
  for (size_t i = 0; i < pcm.size(); ++i) {
    float f;
    std::memcpy(&f, bytes.data() + 4 * i, 4);
    ASSERT_EQ(f, float(pcm[i]) / 32768.0f) << i;
  }
}

TEST_F(SoundTest, LossyFilesDecodeCloseToTheirToolsOutput) {
  Run("sox -n -r 44100 -c 2 -b 16 " + Path("tone.wav") + " synth 1.0 sine 440 sine 880 gain -6");
  Run("oggenc -Q -q 4 -o " + Path("tone.ogg") + " " + Path("tone.wav"));
  // Raw, 16-bit, little-endian and signed, to match the kit's PCM16 byte for byte.
  Run("oggdec -Q -R -b 16 -e 0 -s 1 -o " + Path("ogg.raw") + " " + Path("tone.ogg"));
  Run("lame --quiet -b 128 " + Path("tone.wav") + " " + Path("cbr.mp3"));
  Run("lame --quiet -V 4 " + Path("tone.wav") + " " + Path("vbr.mp3"));
  Run("lame --quiet -b 128 -t " + Path("tone.wav") + " " + Path("noxing.mp3"));  // no Xing/LAME tag
  struct Case {
    const char* file;
    FMOD_SOUND_TYPE type;
    const char* decode;  // the tool's own raw 16-bit decoding
  } cases[] = {
      {"tone.ogg", FMOD_SOUND_TYPE_OGGVORBIS, nullptr},
      {"cbr.mp3", FMOD_SOUND_TYPE_MPEG, "mpg123 -q -O"},
      {"vbr.mp3", FMOD_SOUND_TYPE_MPEG, "mpg123 -q -O"},
      {"noxing.mp3", FMOD_SOUND_TYPE_MPEG, "mpg123 -q -O"},
  };
  for (const Case& c : cases) {
    std::string raw = Path("ogg.raw");
    // The Ogg row has no command because oggdec has already written its reference above.
    if (c.decode) {
      raw = Path(std::string(c.file) + ".raw");
      Run(std::string(c.decode) + " " + raw + " " + Path(c.file));
    }
    std::vector<int16_t> reference = AsInt16(Bytes(raw));
    FMOD::Sound* sound = FromMemory(Bytes(Path(c.file)), FMOD_CREATECOMPRESSEDSAMPLE);
    ASSERT_NE(sound, nullptr) << c.file;
    FMOD_SOUND_TYPE type;
    FMOD_SOUND_FORMAT format;
    int channels = 0;
    sound->getFormat(&type, &format, &channels, nullptr);
    EXPECT_EQ(type, c.type) << c.file;
    EXPECT_EQ(format, FMOD_SOUND_FORMAT_PCM16) << c.file;
    EXPECT_EQ(channels, 2) << c.file;
    unsigned frames = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(frames, reference.size() / 2) << c.file;
    // Created as a compressed sample, the sound still locks as decoded 16-bit PCM, so it can be
    // compared sample by sample.
    std::vector<int16_t> ours = AsInt16(Locked(sound));
    ASSERT_EQ(ours.size(), reference.size()) << c.file;
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i)
      worst = std::max(worst, std::abs(ours[i] - reference[i]));
    // Decoders may round differently, so two steps of 16-bit PCM are allowed, but no drift: a
    // shift by one frame would exceed that on these tones.
    EXPECT_LE(worst, 2) << c.file;
    sound->release();
  }
  // Gapless: lame's delay and padding are removed, so the MP3 is as long as the WAV.
  FMOD::Sound* mp3 = FromMemory(Bytes(Path("cbr.mp3")), FMOD_CREATECOMPRESSEDSAMPLE);
  unsigned frames = 0;
  mp3->getLength(&frames, FMOD_TIMEUNIT_PCM);
  // MP3 frames hold 1152 samples at this rate and 44100 is not a multiple of that, so the exact
  // length can only come from cutting the padding.
  EXPECT_EQ(frames, 44100u);
}

TEST_F(SoundTest, TypesComeFromTheSuggestionOrTheMagicAndBadDataIsAFormatError) {
  Run("sox -n -r 22050 -c 1 -b 16 " + Path("a.wav") + " synth 0.1 sine 440");
  std::vector<uint8_t> wav = Bytes(Path("a.wav"));
  FMOD_RESULT result = FMOD_OK;
  // A wrong suggestion falls back to the magic.
  FMOD::Sound* sound = FromMemory(wav, 0, FMOD_SOUND_TYPE_MPEG, &result);
  EXPECT_EQ(result, FMOD_OK);
  ASSERT_NE(sound, nullptr);
  FMOD_SOUND_TYPE type;
  sound->getFormat(&type, nullptr, nullptr, nullptr);
  EXPECT_EQ(type, FMOD_SOUND_TYPE_WAV);

  // 30 bytes end inside the fmt chunk, whose 16 bytes of content start at offset 20.
  std::vector<uint8_t> truncatedHeader(wav.begin(), wav.begin() + 30);
  std::vector<uint8_t> badChannels = wav;
  // This is the low byte of the channel count; the file is mono, so the high byte is 0 already.
  badChannels[22] = 0;  // zero channels
  std::vector<uint8_t> hugeChunk = wav;
  // The size field of the fmt chunk, little-endian, now reads 0x7FFFFFFF, far more than the file
  // holds.
  hugeChunk[16] = 0xFF, hugeChunk[17] = 0xFF, hugeChunk[18] = 0xFF, hugeChunk[19] = 0x7F;
  std::vector<uint8_t> noise(4096);
  // The same bytes on every run, with values from 0 to 250. 0xFF, the first byte of an MPEG frame,
  // can't occur.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 7919 % 251);
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    // The fallback to the magic has limits: the audio queue row holds a good WAV and is refused
    // because of its suggestion alone, while the MPEG suggestion above was overruled.
    FMOD_SOUND_TYPE suggested;
  } cases[] = {
      {"truncated header", truncatedHeader, FMOD_SOUND_TYPE_WAV},
      {"zero channels", badChannels, FMOD_SOUND_TYPE_WAV},
      {"fmt chunk past the end", hugeChunk, FMOD_SOUND_TYPE_WAV},
      {"noise", noise, FMOD_SOUND_TYPE_UNKNOWN},
      {"noise as MPEG", noise, FMOD_SOUND_TYPE_MPEG},
      {"noise as Ogg", noise, FMOD_SOUND_TYPE_OGGVORBIS},
      {"audio queue codec", wav, FMOD_SOUND_TYPE_AUDIOQUEUE},
      {"console codec", noise, FMOD_SOUND_TYPE_GCADPCM},
  };
  for (const Case& c : cases) {
    // Starts as a non-null value, so the check below proves that a failed creation clears the
    // pointer.
    FMOD::Sound* refused = reinterpret_cast<FMOD::Sound*>(1);
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = unsigned(c.data.size());
    info.suggestedsoundtype = c.suggested;
    EXPECT_EQ(kit.system->createSound(reinterpret_cast<const char*>(c.data.data()),
                                      FMOD_OPENMEMORY | FMOD_CREATESTREAM, &info, &refused),
              FMOD_ERR_FORMAT)
        << c.what;
    EXPECT_EQ(refused, nullptr) << c.what;
  }
  // A data chunk that claims more than the file holds plays what is there.
  std::vector<uint8_t> cut(wav.begin(), wav.end() - 1000);
  FMOD::Sound* partial = FromMemory(cut, 0, FMOD_SOUND_TYPE_UNKNOWN, &result);
  ASSERT_EQ(result, FMOD_OK);
  unsigned frames = 0;
  partial->getLength(&frames, FMOD_TIMEUNIT_PCM);
  // The missing 1000 bytes are 500 frames of 16-bit mono.
  EXPECT_EQ(frames, 2205u - 500u);
  FMOD::Sound* missing = nullptr;
  EXPECT_EQ(kit.system->createSound(Path("none.wav").c_str(), 0, nullptr, &missing),
            FMOD_ERR_FILE_NOTFOUND);
}

TEST_F(SoundTest, LockWrapsPastTheEndIntoTwoRegions) {
  std::vector<float> ramp(100);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 128.0f;
  // 100 frames of 16-bit mono make 200 bytes; the offsets below count on that.
  FMOD::Sound* sound = MakeSample(kit.system, MakeWav(ramp, 1, 8000));
  void *p1 = nullptr, *p2 = nullptr;
  unsigned l1 = 0, l2 = 0;
  // 180 + 40 runs 20 bytes past the end: the first region is bytes 180 to 199, the second bytes 0
  // to 19.
  ASSERT_EQ(sound->lock(180, 40, &p1, &p2, &l1, &l2), FMOD_OK);
  EXPECT_EQ(l1, 20u);
  EXPECT_EQ(l2, 20u);
  EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 180);
  // Writing through the lock changes what plays.
  std::memset(p2, 0, l2);
  EXPECT_EQ(sound->unlock(p1, p2, l1, l2), FMOD_OK);
  FMOD::Channel* channel = nullptr;
  kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
  channel->setPan(-1);
  // The sound's own rate is 8000. At 44100 one sound frame becomes one mixed frame, so the index
  // into the lane is the sound's frame number.
  channel->setFrequency(44100);
  std::vector<float> left = Lane(kit.Mix(1), 2, 0);
  EXPECT_EQ(left[5], 0.0f);
  EXPECT_NEAR(left[50], 50.0f / 128.0f, 1e-4);
  // An offset equal to the length is already outside, and the refusal also clears the pointers
  // left from the first lock.
  EXPECT_EQ(sound->lock(200, 4, &p1, &p2, &l1, &l2), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(p1, nullptr);
}

// User sounds: a ramp whose value is the frame index, counting the calls.
struct Reader {
  // The frame that the next read will deliver. The set-position callback moves it, so the samples
  // show whether a seek took effect.
  uint64_t next = 0;
  unsigned largest = 0;
  int reads = 0;
  std::vector<unsigned> positions;
  std::thread::id thread;
};
Reader gReader;
FMOD_RESULT ReadRamp(FMOD::Sound*, void* data, unsigned bytes) {
  gReader.largest = std::max(gReader.largest, bytes);
  ++gReader.reads;
  gReader.thread = std::this_thread::get_id();
  float* out = static_cast<float*>(data);
  // A frame is two floats, 8 bytes. The left lane carries a ramp that repeats every 1000 frames
  // and the right one is silent, so tests listen on the left.
  for (unsigned i = 0; i < bytes / 8; ++i) {
    out[2 * i] = float(gReader.next % 1000) / 1000.0f;
    out[2 * i + 1] = 0;
    ++gReader.next;
  }
  return FMOD_OK;
}
FMOD_RESULT SetRampPosition(FMOD::Sound*, int, unsigned position, FMOD_TIMEUNIT unit) {
  EXPECT_EQ(unit, FMOD_TIMEUNIT_PCM);
  gReader.positions.push_back(position);
  // Without this the reads after a seek would go on from the old place.
  gReader.next = position;
  return FMOD_OK;
}

// The length is in bytes, not frames: 44100 frames x 2 channels x 4 bytes = 352800.
FMOD_CREATESOUNDEXINFO UserInfo(int frames) {
  FMOD_CREATESOUNDEXINFO info = {};
  info.cbsize = sizeof(info);
  info.numchannels = 2;
  info.defaultfrequency = 44100;
  info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
  info.length = unsigned(frames) * 2 * 4;
  info.pcmreadcallback = ReadRamp;
  info.pcmsetposcallback = SetRampPosition;
  return info;
}

TEST_F(SoundTest, UserSamplesAreReadInPiecesDuringCreation) {
  gReader = Reader();
  FMOD_CREATESOUNDEXINFO info = UserInfo(44100);
  int clip = 7;
  info.userdata = &clip;
  FMOD::Sound* sound = nullptr;
  ASSERT_EQ(kit.system->createSound("script clip", FMOD_OPENUSER | FMOD_3D, &info, &sound),
            FMOD_OK);
  EXPECT_EQ(gReader.next, 44100u);  // all read already
  // The clip is larger than one read may be, so it arrives in several calls, and the largest of
  // them uses the limit in full.
  EXPECT_EQ(gReader.largest, FMOD_PCMREAD_MAX_BYTES);
  unsigned bytes = 0;
  sound->getLength(&bytes, FMOD_TIMEUNIT_PCMBYTES);
  EXPECT_EQ(bytes, 352800u);
  void* userdata = nullptr;
  sound->getUserData(&userdata);
  // The very pointer that was passed in must come back, not a copy of what it points at.
  EXPECT_EQ(userdata, &clip);
  FMOD_MODE mode = 0;
  sound->getMode(&mode);
  EXPECT_TRUE(mode & FMOD_3D);
  char name[32];
  sound->getName(name, sizeof(name));
  EXPECT_STREQ(name, "script clip");
  // Bad shapes are refused.
  FMOD_CREATESOUNDEXINFO bad = UserInfo(10);
  bad.numchannels = -1;
  FMOD::Sound* refused = nullptr;
  EXPECT_EQ(kit.system->createSound("bad", FMOD_OPENUSER, &bad, &refused), FMOD_ERR_INVALID_PARAM);
}

TEST_F(SoundTest, UserStreamsAreReadOnTheUpdatingThreadAndSeekThroughTheirCallback) {
  gReader = Reader();
  FMOD_CREATESOUNDEXINFO info = UserInfo(3000);
  FMOD::Sound* sound = nullptr;
  ASSERT_EQ(kit.system->createSound("stream", FMOD_OPENUSER | FMOD_CREATESTREAM, &info, &sound),
            FMOD_OK);
  // Unlike a sample, a user stream is not read when it is created; the first read waits until it
  // is played.
  EXPECT_EQ(gReader.reads, 0);
  void *p1 = nullptr, *p2 = nullptr;
  unsigned l1 = 0, l2 = 0;
  EXPECT_EQ(sound->lock(0, 4, &p1, &p2, &l1, &l2), FMOD_ERR_NOT_LOCKABLE);
  FMOD::Channel* channel = nullptr;
  ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
  // Playing, even paused, first sets the position to 0 and then fills the buffer on the calling
  // thread. The thread check below also proves that a read took place, as a default thread id
  // equals no running thread.
  EXPECT_EQ(gReader.positions, std::vector<unsigned>{0});
  EXPECT_EQ(gReader.thread, std::this_thread::get_id());
  channel->setMode(FMOD_LOOP_NORMAL);
  channel->setPan(-1);
  channel->setFrequency(44100);
  channel->setPaused(false);
  std::vector<float> left;
  // Four blocks are 4096 frames, enough to pass the loop point at 3000.
  for (int i = 0; i < 4; ++i) {
    std::vector<float> block = Lane(kit.Mix(1), 2, 0);
    left.insert(left.end(), block.begin(), block.end());
    // Gives the stream its chance to read ahead on this thread before the next block is mixed.
    kit.system->update();
  }
  EXPECT_EQ(gReader.largest <= FMOD_PCMREAD_MAX_BYTES, true);
  // The ramp plays in order, and past the 3000th frame it starts over after a set-position 0.
  for (size_t i = 0; i < left.size(); ++i)
    ASSERT_NEAR(left[i], float((i % 3000) % 1000) / 1000.0f, 1e-6) << i;
  EXPECT_GE(gReader.positions.size(), 2u);
  // The entry after the first is the rewind at the loop point.
  EXPECT_EQ(gReader.positions[1], 0u);
  // setPosition seeks through the callback.
  const size_t seeks = gReader.positions.size();
  channel->setPosition(1500, FMOD_TIMEUNIT_PCM);
  ASSERT_GT(gReader.positions.size(), seeks);
  EXPECT_EQ(gReader.positions[seeks], 1500u);
  // Frame 1500 of the ramp is 500 / 1000. Data read ahead before the seek must be dropped, or the
  // old ramp would still be heard here.
  EXPECT_NEAR(Lane(kit.Mix(1), 2, 0)[0], 0.5f, 1e-6);
}

TEST_F(SoundTest, StreamsPlayFromMemoryAndFromAFileWindowOnOneVoiceAtATime) {
  std::vector<float> ramp(5000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i % 1000) / 1000.0f;
  std::vector<uint8_t> wav = MakeWav(ramp, 1, 44100, 32, true);
  // The file holds junk before and after the sound, as a resource image does.
  std::vector<uint8_t> image(333, 0xAB);
  image.insert(image.end(), wav.begin(), wav.end());
  image.insert(image.end(), 77, 0xCD);
  {
    // The inner scope closes the stream, so the bytes are in the file before createSound opens it.
    std::ofstream out(Path("image.resS"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), long(image.size()));
  }
  FMOD_CREATESOUNDEXINFO info = {};
  info.cbsize = sizeof(info);
  // Offset and length together cut the sound out of the image; a reader that ignored the offset
  // would meet junk in place of the RIFF header.
  info.fileoffset = 333;
  info.length = unsigned(wav.size());
  FMOD::Sound* fromFile = nullptr;
  ASSERT_EQ(
      kit.system->createSound(Path("image.resS").c_str(), FMOD_CREATESTREAM, &info, &fromFile),
      FMOD_OK);
  FMOD::Sound* fromMemory = FromMemory(wav, FMOD_CREATESTREAM);
  ASSERT_NE(fromMemory, nullptr);
  for (FMOD::Sound* sound : {fromFile, fromMemory}) {
    unsigned frames = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(frames, 5000u);
    FMOD::Channel* first = nullptr;
    ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &first), FMOD_OK);
    first->setPan(-1);
    // Five blocks are 5120 frames, so the voice ends inside the last one and the remaining 120
    // frames are silent.
    std::vector<float> left = Lane(kit.Mix(5), 2, 0);
    for (size_t i = 0; i < 5000; ++i) ASSERT_NEAR(left[i], ramp[i], 1e-6) << i;
    EXPECT_EQ(left[5000], 0.0f);
    bool playing = true;
    EXPECT_EQ(first->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);  // ended
    // A second play of a playing stream restarts it on a new voice.
    FMOD::Channel *a = nullptr, *b = nullptr;
    kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &a);
    kit.Mix(1);
    kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &b);
    // A stream has one read position and can feed only one voice, so the second play takes it over
    // and the first handle goes dead.
    EXPECT_EQ(a->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    b->setPan(-1);
    b->setPosition(2500, FMOD_TIMEUNIT_PCM);
    EXPECT_NEAR(Lane(kit.Mix(1), 2, 0)[0], ramp[2500], 1e-6);
    unsigned ms = 0;
    b->getPosition(&ms, FMOD_TIMEUNIT_MS);
    // The position counts from the seek and includes the block just mixed: 3524 frames are 79 ms,
    // rounded down.
    EXPECT_EQ(ms, (2500u + 1024u) * 1000u / 44100u);
    b->stop();
  }
  // A window past the end of the file is refused.
  info.fileoffset = unsigned(image.size());
  FMOD::Sound* refused = nullptr;
  EXPECT_EQ(kit.system->createSound(Path("image.resS").c_str(), FMOD_CREATESTREAM, &info, &refused),
            FMOD_ERR_FILE_BAD);
}

// Samples decode in pieces straight into their storage; whatever the frame count around the
// piece size, the format asked for or a data chunk running past the end of the file, the bytes,
// the length and the memory held are those of converting the whole data chunk in one go.
TEST_F(SoundTest, SamplesMatchAWholeConversionOfTheirData) {
  struct Case {
    int bits;
    bool floatSamples;
    int channels, frames;
    FMOD_SOUND_FORMAT asked;  // NONE: the file's own format
    size_t cut;               // bytes missing from the end of the data chunk
  } cases[] = {
      {16, false, 2, 4096, FMOD_SOUND_FORMAT_NONE, 0},
      {16, false, 2, 4095, FMOD_SOUND_FORMAT_NONE, 0},
      {16, false, 1, 3 * 4096 + 5, FMOD_SOUND_FORMAT_NONE, 0},
      {8, false, 3, 4097, FMOD_SOUND_FORMAT_NONE, 0},
      {24, false, 2, 9000, FMOD_SOUND_FORMAT_NONE, 7},
      {32, true, 1, 1, FMOD_SOUND_FORMAT_NONE, 0},
      {16, false, 2, 10000, FMOD_SOUND_FORMAT_PCMFLOAT, 3},
      {16, false, 2, 8192, FMOD_SOUND_FORMAT_PCM16, 0},
      {32, true, 2, 5000, FMOD_SOUND_FORMAT_PCM16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.frames) + " frames");
    std::vector<float> signal(size_t(c.frames) * size_t(c.channels));
    for (size_t i = 0; i < signal.size(); ++i) signal[i] = float(std::sin(double(i) * 0.37)) * 0.9f;
    std::vector<uint8_t> wav = MakeWav(signal, c.channels, 44100, c.bits, c.floatSamples);
    // The header keeps the old sizes, so the data chunk claims more than is left.
    wav.resize(wav.size() - c.cut);
    FMOD_SOUND_FORMAT own = c.floatSamples ? FMOD_SOUND_FORMAT_PCMFLOAT
                            : c.bits == 8  ? FMOD_SOUND_FORMAT_PCM8
                            : c.bits == 16 ? FMOD_SOUND_FORMAT_PCM16
                            : c.bits == 24 ? FMOD_SOUND_FORMAT_PCM24
                                           : FMOD_SOUND_FORMAT_PCM32;
    FMOD_SOUND_FORMAT target = c.asked == FMOD_SOUND_FORMAT_NONE ? own : c.asked;
    const size_t frameIn = size_t(c.bits / 8 * c.channels);
    const size_t frameOut = size_t(FMOD_BytesPerSample(target) * c.channels);
    // The header that MakeWav writes is 44 bytes: 12 for RIFF and WAVE, 24 for the fmt chunk and 8
    // for the head of the data chunk.
    std::vector<uint8_t> data(wav.begin() + 44, wav.end());
    // A frame cut in the middle is dropped. For 24-bit stereo, 54000 - 7 bytes over 6 leaves 8998
    // whole frames of 9000.
    const size_t frames = data.size() / frameIn;
    data.resize(frames * frameIn);
    if (c.bits == 8)
      for (uint8_t& b : data) b ^= 0x80;  // stored unsigned, held signed
    std::vector<uint8_t> expected(frames * frameOut);
    // The reference converts everything in a single call, so a fault at the seam between two
    // pieces would show as a difference.
    FMOD::ConvertSamples(data.data(), own, expected.data(), target, frames * size_t(c.channels));

    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = unsigned(wav.size());
    info.format = c.asked;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(kit.system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD_OPENMEMORY,
                                      &info, &sound),
              FMOD_OK);
    unsigned length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(length, frames);
    EXPECT_EQ(Locked(sound), expected);
    unsigned used = 0;
    sound->getMemoryInfo(0, 0, &used, nullptr);
    // The sound holds its samples in the target format plus one float for each sample, whatever
    // that format is. 4096 stereo frames of 16 bits count 16384 + 32768 bytes on top of the
    // object, and spare capacity left from decoding would break the equality.
    EXPECT_EQ(used, sizeof(FMOD::Sound) + frames * frameOut +
                        frames * size_t(c.channels) * sizeof(float));
    sound->release();
  }
}

}  // namespace
