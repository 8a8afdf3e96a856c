// Audio clips over the real kit (pump mode, no drivers): the stored form, the mode table, loading
// from WAV data, sample access in every PCM format, stream instances, hardware streams and
// script clips read through the script host's hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "AudioTestKit.h"
#include "LogCapture.h"
#include "ObjectModelTestSetup.h"
#include "TransferTestSupport.h"
#include "audio/AudioClasses.h"
#include "audio/AudioClip.h"
#include "audio/AudioManager.h"
#include "audiokit/Channel.h"
#include "audiokit/Sound.h"
#include "audiokit/System.h"
#include "graphics/GraphicsClasses.h"
#include "serialize/TypeTreeTransfer.h"

namespace {

using audiotest::MakeWav;

class AudioClipTest : public audiotest::AudioKitTest {
 protected:
  // The hooks are static in AudioClip and outlive a test. Without this reset, a later test's clips
  // could still be read through ScriptReads.
  void TearDown() override {
    AudioClip::SetScriptHooks(AudioClipScriptHooks());
    AudioKitTest::TearDown();
  }
  // Builds a clip the way loading from a file would: data and settings first, then AwakeFromLoad.
  // An empty file vector gives an empty data range, which the test for a clip without a sound
  // relies on.
  AudioClip* NewClip(const std::vector<UInt8>& file, int type = 0, int stream = 0) {
    AudioClip* clip = NewObject<AudioClip>();
    objects.push_back(clip);
    clip->GetAudioData().assign(file.data(), file.data() + file.size());
    clip->SetType(type);
    clip->SetStreamMode(stream);
    // Has to come last, because the type and stream mode set above decide how the data is opened.
    clip->AwakeFromLoad(0);
    return clip;
  }
};

// Checks the stored bytes by offset, then the type tree, then a read into a second clip, so the
// layout is fixed from three sides.
TEST_F(AudioClipTest, StoresVersionFourWithTheDataAsAByteVector) {
  AudioClip* clip = NewObject<AudioClip>();
  objects.push_back(clip);
  clip->SetName("beep");
  clip->SetFormat(2);
  clip->SetType(20);
  clip->SetStreamMode(1);
  const UInt8 data[] = {1, 2, 3, 4, 5};
  clip->GetAudioData().assign(data, data + 5);
  const transfer_test::Bytes bytes = transfer_test::WriteBytes(*clip);
  // name (4 + 4 + align), format, type, 3D, hardware, align, stream, 5 bytes, align
  ASSERT_EQ(bytes.size(), 8u + 4 + 4 + 4 + 4 + 4 + 8);
  // The name fills bytes 0 to 7, the format 8 to 11 and the type 12 to 15, which puts the two
  // flags at 16 and 17. Alignment moves the stream mode to 20, the element count to 24 and the
  // data to 28. Five data bytes end at 33 and are padded to 36.
  EXPECT_EQ(bytes[16], 1);  // m_3D defaults to true
  EXPECT_EQ(bytes[17], 0);
  EXPECT_EQ(bytes[24], 5);
  EXPECT_EQ(bytes[28], 1);

  TypeTree root;
  GenerateTypeTree(*clip, &root);
  EXPECT_EQ(root.m_Type, "AudioClip");
  EXPECT_EQ(root.m_Version, 4);
  const char* names[] = {"m_Name",        "m_Format", "m_Type",     "m_3D",
                         "m_UseHardware", "m_Stream", "m_AudioData"};
  const char* types[] = {"string", "SInt32", "SInt32", "bool", "bool", "int", "vector"};
  ASSERT_EQ(root.m_Children.size(), 7u);
  size_t i = 0;
  for (const TypeTree& child : root.m_Children) {
    EXPECT_EQ(child.m_Name, names[i]);
    EXPECT_EQ(child.m_Type, types[i]);
    // Indexes 1 to 5 are the fields between the name and the audio data; the flags of those two
    // are not checked.
    if (i >= 1 && i <= 5) {
      EXPECT_EQ(child.m_MetaFlag & 0x10, 0x10) << names[i];
    }
    ++i;
  }
  // A vector holds one Array node, whose first child describes the element count and whose last
  // child describes the element.
  const TypeTree& array = root.m_Children.back().m_Children.front();
  EXPECT_EQ(array.m_Type, "Array");
  EXPECT_EQ(array.m_Children.front().m_Type, "SInt32");
  EXPECT_EQ(array.m_Children.back().m_Type, "UInt8");

  AudioClip* read = NewObject<AudioClip>();
  objects.push_back(read);
  transfer_test::ReadBytes(bytes, *read);
  EXPECT_EQ(read->GetStreamMode(), 1);
  EXPECT_EQ(read->GetType(), 20);
  ASSERT_EQ(read->GetAudioData().size(), 5u);
  EXPECT_EQ(read->GetAudioData()[4], 5);
}

// GetMode is computed from the clip's fields alone: these clips have no data and are never
// awakened.
TEST_F(AudioClipTest, ModeFollowsTheLoadKindAndType) {
  const FMOD_MODE base = FMOD_LOOP_NORMAL | FMOD_MPEGSEARCH | FMOD_3D_CUSTOMROLLOFF | FMOD_SOFTWARE;
  // Stream mode 0 opens the data from memory as a plain sample. Mode 1 depends on the type: 13 and
  // 20 stay compressed samples, while 14 becomes a stream. Mode 2 gives the same flags as mode 0
  // until a streaming path is set; then FMOD_OPENMEMORY goes and FMOD_CREATESTREAM comes in.
  struct Case {
    int stream, type;
    bool is3D;
    bool streamPath;
    FMOD_MODE expected;
  } cases[] = {
      {0, 14, true, false, base | FMOD_3D | FMOD_OPENMEMORY},
      {1, 13, true, false, base | FMOD_3D | FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE},
      {1, 20, false, false, base | FMOD_2D | FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE},
      {1, 14, true, false, base | FMOD_3D | FMOD_OPENMEMORY | FMOD_CREATESTREAM},
      {2, 14, true, false, base | FMOD_3D | FMOD_OPENMEMORY},
      {2, 14, true, true, base | FMOD_3D | FMOD_CREATESTREAM},
  };
  for (const Case& c : cases) {
    AudioClip* clip = NewObject<AudioClip>();
    objects.push_back(clip);
    clip->SetStreamMode(c.stream);
    clip->SetType(c.type);
    clip->Set3D(c.is3D);
    if (c.streamPath) {
      StreamingInfo info;
      // Setting the path is enough to select the streamed mode; the other members keep their
      // defaults.
      info.path = "level0.resS";
      clip->SetStreamingInfo(info);
    }
    EXPECT_EQ(clip->GetMode(), c.expected) << c.stream << " " << c.type;
  }
}

TEST_F(AudioClipTest, LoadingReadsTheFormatAndFreesTheDataOfASample) {
  // 88200 interleaved values in 2 channels make 44100 frames, and 44100 / 22050 Hz gives the 2
  // seconds expected below.
  std::vector<int32_t> samples(44100 * 2, 0);
  AudioClip* clip = NewClip(MakeWav(samples, 2, 22050, 16));
  ASSERT_NE(clip->GetSound(), nullptr);
  // NewClip left the type at 0, so this value was found in the data during loading.
  EXPECT_EQ(clip->GetType(), FMOD_SOUND_TYPE_WAV);
  EXPECT_EQ(clip->GetFormat(), FMOD_SOUND_FORMAT_PCM16);
  EXPECT_EQ(clip->GetChannelCount(), 2);
  EXPECT_EQ(clip->GetBitsPerSample(), 16);
  EXPECT_EQ(clip->GetFrequency(), 22050);
  EXPECT_EQ(clip->GetSampleCount(), 44100u);
  EXPECT_FLOAT_EQ(clip->GetLength(), 2.0f);
  EXPECT_TRUE(clip->GetAudioData().empty());
  // 44100 frames of 4 bytes each are the sample data alone; the clip's own memory comes on top,
  // hence greater and not equal.
  EXPECT_GT(clip->GetRuntimeMemorySize(), 44100 * 4);

  FMOD::Channel* channel = clip->CreateChannel();
  ASSERT_NE(channel, nullptr);
  bool paused = false;
  channel->getPaused(&paused);
  // A new channel is handed out paused, so the caller has to unpause it before anything is heard.
  EXPECT_TRUE(paused);
  FMOD_MODE mode = 0;
  channel->getMode(&mode);
  EXPECT_TRUE(mode & FMOD_3D);

  // No data: no sound, no channel, nothing reported.
  LogCapture log;
  AudioClip* empty = NewClip({});
  EXPECT_EQ(empty->GetSound(), nullptr);
  EXPECT_EQ(empty->CreateChannel(), nullptr);
  EXPECT_EQ(empty->GetSampleCount(), 0u);
  EXPECT_EQ(empty->GetLength(), 0.0f);
  EXPECT_TRUE(empty->IsReadyToPlay());
  // The value 9 is a marker: finding it unchanged shows that GetData did not write to the buffer
  // at all, not even silence.
  float out[4] = {9, 9, 9, 9};
  empty->GetData(out, 2, 0);  // channels 0: nothing happens
  EXPECT_EQ(out[0], 9.0f);
  EXPECT_TRUE(log.Records().empty());
}

TEST_F(AudioClipTest, SamplesConvertInEveryPcmWidth) {
  struct Case {
    int bits;
    // The signed sample value, before any shift to the on-disk form.
    int32_t stored;
    float read;
    float written;  // what SetData writes
    int32_t storedAfter;
  } cases[] = {
      {16, -32768, -1.0f, 1.0f, 32767},  // full scale clamps instead of wrapping
      {16, 32767, 32767.0f / 32768.0f, -0.5f, -16384},
      {8, -128, -1.0f, 0.5f, 64},
      {32, 1 << 30, 0.5f, -0.5f, -(1 << 30)},      // no sign inversion
      {24, -(1 << 22), -0.5f, 0.25f, -(1 << 22)},  // 24-bit is read, not written
  };
  for (const Case& c : cases) {
    // 8-bit WAV data is unsigned on disk.
    const int32_t onDisk = c.bits == 8 ? c.stored + 128 : c.stored;
    // The tested value sits in frame 1, and the calls below read and write one frame at offset 1.
    // For 8 bits, the stored -128 goes to disk as 0.
    AudioClip* clip = NewClip(MakeWav({0, onDisk, 0, 0}, 1, 44100, c.bits));
    ASSERT_NE(clip->GetSound(), nullptr) << c.bits;
    float value[1] = {0};
    clip->GetData(value, 1, 1);
    EXPECT_FLOAT_EQ(value[0], c.read) << c.bits;
    const float written[1] = {c.written};
    clip->SetData(written, 1, 1);
    clip->GetData(value, 1, 1);
    // This is 1 / 2^(bits - 1), for example 1 / 32768 for 16 bits, which turns the expected
    // integer into the float GetData should return.
    const float scale = std::ldexp(1.0f, -(c.bits - 1));
    EXPECT_FLOAT_EQ(value[0], float(c.storedAfter) * scale) << c.bits;
  }
}

// Covers the limits of sample access: reads wrap around the end, writes wrap but drop what exceeds
// one full clip, and streams log a message instead. The same stream then serves to check a kit
// restart.
TEST_F(AudioClipTest, RangesPastTheEndWrapAndStreamsRefuseSampleAccess) {
  AudioClip* clip = NewClip(MakeWav({100, 200, 300, 400}, 1, 44100, 16));
  float out[3] = {0, 0, 0};
  clip->GetData(out, 3, 2);  // frames 2, 3, then 0 from the start
  EXPECT_FLOAT_EQ(out[0] * 32768, 300);
  EXPECT_FLOAT_EQ(out[1] * 32768, 400);
  EXPECT_FLOAT_EQ(out[2] * 32768, 100);

  LogCapture log;
  const float tooMany[6] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  clip->SetData(tooMany, 6, 3);  // 3, then 0..2: 2 frames (4 bytes) do not fit
  EXPECT_EQ(log.Count("Data too long to fit the audioclip. 4 bytes discarded"), 1);
  clip->GetData(out, 3, 0);
  // Frame 0 lies before the write's start offset of 3, so 0.5 here shows that the write continued
  // from the beginning of the clip.
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[2], 0.5f);

  // Compressed in memory: Ogg Vorbis (and any type outside the sample list) streams, the
  // listed types (WAV, MPEG, ...) stay samples.
  const std::vector<UInt8> wav = MakeWav({1, 2, 3, 4}, 1, 44100, 16);
  // The bytes are WAV in both clips; only the type set beforehand differs. That field, not the
  // content, decides between a stream and a sample.
  AudioClip* stream = NewClip(wav, FMOD_SOUND_TYPE_OGGVORBIS, 1);
  AudioClip* sample = NewClip(wav, FMOD_SOUND_TYPE_WAV, 1);
  ASSERT_NE(stream->GetSound(), nullptr);
  stream->GetData(out, 1, 0);
  stream->SetData(out, 1, 0);
  sample->GetData(out, 1, 0);
  EXPECT_EQ(log.Count("Cannot get data from streamed sample"), 1);
  EXPECT_EQ(log.Count("Cannot set data on streamed sample"), 1);
  // One message for the discarded bytes and two from the stream make 3, so reading the sample clip
  // logged nothing.
  EXPECT_EQ(log.Records().size(), 3u);
  EXPECT_FALSE(stream->GetAudioData().empty());  // a stream keeps reading its data

  // A kit restart releases every clip's sounds and makes them again.
  manager->ShutdownAudioKit();
  // Only the sound is gone. The clip still holds its source data, from which the restart can build
  // a new one.
  EXPECT_EQ(stream->GetSound(), nullptr);
  manager->StartAudioKit();
  manager->RestartAudioKit();
  EXPECT_NE(stream->GetSound(), nullptr);
  EXPECT_EQ(stream->GetSampleCount(), 4u);
}

// Loading makes the first stream instance, and the first play uses it. Two more plays at the same
// time each need one of their own, which gives 3. Once the channels have stopped, a further play
// reuses an instance and the count stays at 3.
TEST_F(AudioClipTest, ConcurrentStreamPlaysGetOneInstanceEach) {
  std::vector<int32_t> samples(4410, 1000);
  AudioClip* clip = NewClip(MakeWav(samples, 1, 44100, 16), FMOD_SOUND_TYPE_OGGVORBIS, 1);
  ASSERT_EQ(clip->GetStreamInstanceCount(), 1u);
  FMOD::Channel* channels[3];
  // The loop variable is a reference, so each new channel is stored in the array for the later
  // steps.
  for (FMOD::Channel*& channel : channels) {
    channel = clip->CreateChannel();
    ASSERT_NE(channel, nullptr);
  }
  EXPECT_EQ(clip->GetStreamInstanceCount(), 3u);
  // All three end; the next play takes the first instance again and the old handles are gone.
  for (FMOD::Channel* channel : channels) channel->stop();
  FMOD::Channel* again = clip->CreateChannel();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(clip->GetStreamInstanceCount(), 3u);
  FMOD::Sound* sound = nullptr;
  again->getCurrentSound(&sound);
  // GetSound gives the first instance, so equality shows which one of the three was reused.
  EXPECT_EQ(sound, clip->GetSound());
  bool playing = false;
  EXPECT_EQ(channels[0]->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);

  // A stream for the hardware decoder drops its sound after loading: format known, no length.
  AudioClip* hardware = NewObject<AudioClip>();
  objects.push_back(hardware);
  // The rate of 32000 differs from the 44100 used above, so the frequency check below cannot pass
  // on a value left from the other clip.
  const std::vector<UInt8> file = MakeWav(samples, 1, 32000, 16);
  hardware->GetAudioData().assign(file.data(), file.data() + file.size());
  hardware->SetType(FMOD_SOUND_TYPE_OGGVORBIS);
  hardware->SetStreamMode(1);
  hardware->SetUseHardware(true);
  // Loading still opens the data once to learn the frequency and channel count, which stay known
  // after the sound is dropped.
  hardware->AwakeFromLoad(0);
  EXPECT_EQ(hardware->GetSound(), nullptr);
  EXPECT_EQ(hardware->GetLength(), 0.0f);
  EXPECT_EQ(hardware->GetSampleCount(), 0u);
  EXPECT_EQ(hardware->GetFrequency(), 32000);
  EXPECT_EQ(hardware->GetChannelCount(), 1);
  // Playing makes the sound that loading dropped. From then on the length is known, 4410 samples,
  // yet the sound is not counted among the stream instances.
  EXPECT_NE(hardware->CreateChannel(), nullptr);
  EXPECT_EQ(hardware->GetSampleCount(), 4410u);
  EXPECT_EQ(hardware->GetStreamInstanceCount(), 0u);
}

// Stands in for the script host. The members are static because the hook is a plain function
// pointer with no place for a context, so a test has to reset them before use.
struct ScriptReads {
  // Sizes of the requested pieces, in floats over all channels and not in frames.
  static std::vector<int> pieces;
  static bool fail;
  static bool Read(AudioClip&, float* samples, int count) {
    pieces.push_back(count);
    // The count is already recorded, but the samples are left untouched, so any silence has to
    // come from the calling side.
    if (fail) return false;
    for (int i = 0; i < count; ++i) samples[i] = 0.25f;
    return true;
  }
};
std::vector<int> ScriptReads::pieces;
bool ScriptReads::fail = false;

TEST_F(AudioClipTest, ScriptClipsAreReadThroughTheHostInPiecesItsArrayHolds) {
  AudioClipScriptHooks hooks;
  hooks.read = &ScriptReads::Read;
  // Installed before InitScriptClip, because the clip's content is requested through the hook
  // while the sound is being created.
  AudioClip::SetScriptHooks(hooks);
  ScriptReads::pieces.clear();
  ScriptReads::fail = false;

  AudioClip* clip = NewObject<AudioClip>();
  objects.push_back(clip);
  // The arguments after the name are frames, channels and frequency: 44100 frames in 2 channels at
  // 44100 Hz.
  ASSERT_TRUE(clip->InitScriptClip("tone", 44100, 2, 44100, false, false));
  EXPECT_STREQ(clip->GetName(), "tone");
  ASSERT_NE(clip->GetSound(), nullptr);
  unsigned bytes = 0;
  clip->GetSound()->getLength(&bytes, FMOD_TIMEUNIT_PCMBYTES);
  // 44100 frames times 2 channels times 4 bytes per float gives 352800.
  EXPECT_EQ(bytes, 2u * 44100 * 4);
  EXPECT_EQ(clip->GetFormat(), FMOD_SOUND_FORMAT_PCMFLOAT);
  EXPECT_EQ(clip->GetSampleCount(), 44100u);
  int total = 0;
  for (int piece : ScriptReads::pieces) {
    // With at most 4096 floats per call, the 88200 values need 22 calls or more.
    EXPECT_LE(piece, 4096);
    total += piece;
  }
  // The sum is taken before any GetData or play, so the whole clip had been read by then, with no
  // piece requested twice or left out.
  EXPECT_EQ(total, 2 * 44100);
  float out[2];
  clip->GetData(out, 1, 100);
  EXPECT_EQ(out[0], 0.25f);

  // A reader that throws leaves silence, not stale bytes.
  ScriptReads::fail = true;
  AudioClip* failing = NewObject<AudioClip>();
  objects.push_back(failing);
  // Creation succeeds even though the reader fails; the failure shows only in the content.
  ASSERT_TRUE(failing->InitScriptClip("bad", 100, 1, 44100, false, false));
  // out[0] still holds 0.25 from the first clip, so the zero expected next must have been written
  // by this call.
  failing->GetData(out, 1, 50);
  EXPECT_EQ(out[0], 0.0f);

  // Channel counts and lengths a script cannot mean are refused.
  AudioClip* refused = NewObject<AudioClip>();
  objects.push_back(refused);
  EXPECT_FALSE(refused->InitScriptClip("x", 100, 0, 44100, false, false));
  EXPECT_FALSE(refused->InitScriptClip("x", 100, -2, 44100, false, false));
  EXPECT_FALSE(refused->InitScriptClip("x", -1, 1, 44100, false, false));
  // 0x7fffffff frames times 8 channels times 4 bytes is far beyond 32 bits, so a wrapped product
  // could look like a small, acceptable size.
  EXPECT_FALSE(refused->InitScriptClip("x", 0x7fffffff, 8, 44100, false, false));
  // The same object went through four refused calls, and none of them may leave it marked as a
  // script clip.
  EXPECT_FALSE(refused->IsScriptClip());
}

}  // namespace
