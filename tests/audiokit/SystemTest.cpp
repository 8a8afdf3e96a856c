// The kit's system object: start-up settings, output selection, handles and their results,
// channel allocation and stealing.
#include <cstdio>
#include <fstream>

#include "AudioKitTestKit.h"
#include "audiokit/Reverb.h"

namespace {

using namespace kittest;

TEST(SystemTest, StartUpWithoutDriversRunsOnTheNoSoundOutput) {
  FMOD::KitSettings saved = FMOD::GetKitSettings();
  // Settings are shared by the whole process, so the test edits them, creates the system and puts
  // them back. The panel check further down still expects 5.1 after the restore, so creation has
  // to take over the values.
  FMOD::GetKitSettings().driverCount = 0;
  FMOD::GetKitSettings().controlPanelSpeakerMode = FMOD_SPEAKERMODE_5POINT1;
  FMOD::System* system = nullptr;
  ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
  FMOD::GetKitSettings() = saved;
  int drivers = -1;
  EXPECT_EQ(system->getNumDrivers(&drivers), FMOD_OK);
  EXPECT_EQ(drivers, 0);
  EXPECT_EQ(system->setOutput(FMOD_OUTPUTTYPE_NOSOUND), FMOD_OK);
  int driver = -1;
  FMOD_CAPS caps = 0;
  FMOD_SPEAKERMODE panel = FMOD_SPEAKERMODE_RAW;
  EXPECT_EQ(system->getDriver(&driver), FMOD_OK);
  EXPECT_EQ(system->getDriverCaps(driver, &caps, nullptr, &panel), FMOD_OK);
  EXPECT_EQ(panel, FMOD_SPEAKERMODE_5POINT1);
  // Must come before init. The four channels expected from getSoftwareFormat below come from this
  // quad mode, not from the 5.1 panel mode.
  EXPECT_EQ(system->setSpeakerMode(FMOD_SPEAKERMODE_QUAD), FMOD_OK);
  unsigned length = 0;
  int count = 0;
  system->getDSPBufferSize(&length, &count);
  EXPECT_EQ(length, 1024u);  // the default
  EXPECT_EQ(count, 4);
  EXPECT_EQ(system->setDSPBufferSize(512, 4), FMOD_OK);
  EXPECT_EQ(system->init(100, 0, nullptr), FMOD_OK);
  // Once init has run the buffer size is fixed: the call is refused and the 512 set before it
  // stays in force, as the next read shows.
  EXPECT_EQ(system->setDSPBufferSize(256, 4), FMOD_ERR_INITIALIZED);
  system->getDSPBufferSize(&length, &count);
  EXPECT_EQ(length, 512u);
  int rate = 0, outputs = 0, inputs = 0;
  system->getSoftwareFormat(&rate, nullptr, &outputs, &inputs, nullptr);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(outputs, 4);
  EXPECT_EQ(inputs, 8);
  EXPECT_EQ(system->setStreamBufferSize(64000, FMOD_TIMEUNIT_RAWBYTES), FMOD_OK);
  unsigned size = 0;
  FMOD_TIMEUNIT unit = 0;
  system->getStreamBufferSize(&size, &unit);
  EXPECT_EQ(size, 64000u);
  EXPECT_EQ(unit, FMOD_TIMEUNIT_RAWBYTES);
  // The mixer thread runs on the no-sound output: the clock moves on its own.
  unsigned hi = 0, lo = 0;
  // Polls instead of sleeping for a fixed time. It stops at the first nonzero clock and gives up
  // after 200 waits of 10 ms, about 2 seconds.
  for (int i = 0; i < 200 && lo == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    system->getDSPClock(&hi, &lo);
  }
  EXPECT_GT(lo, 0u);
  EXPECT_EQ(system->close(), FMOD_OK);
  EXPECT_EQ(system->release(), FMOD_OK);
}

TEST(SystemTest, SpeakerModesGiveTheirChannelCounts) {
  // Indexed by the numeric value of the speaker mode, so the order must follow the enum: entry 0
  // is raw mode, which counts as 2 channels, and entry 3 is quad with 4.
  const int expected[] = {2, 1, 2, 4, 5, 6, 8, 2};
  for (int mode = 0; mode <= 7; ++mode)
    EXPECT_EQ(FMOD_SpeakerModeChannels(FMOD_SPEAKERMODE(mode)), expected[mode]) << mode;
}

TEST(SystemTest, ErrorTextsNameTheResults) {
  EXPECT_STREQ(FMOD_ErrorString(FMOD_OK), "No errors.");
  EXPECT_STREQ(FMOD_ErrorString(FMOD_ERR_FORMAT), "Unsupported file or audio format.");
  EXPECT_STREQ(FMOD_ErrorString(FMOD_ERR_INVALID_HANDLE), "An invalid object handle was used.");
  // A value outside the enum must still give a usable string, not a null pointer.
  EXPECT_STREQ(FMOD_ErrorString(FMOD_RESULT(999)), "Unknown error.");
}

TEST(SystemTest, GoneChannelsAnswerInvalidHandleAndClearTheirOutputs) {
  PumpedSystem kit(48000, 1024, 2);
  // 1500 frames is longer than one 1024-frame block but shorter than two, so the sound is still
  // playing after the start and over after two blocks. The 96000-frame sound lasts 2 seconds and
  // cannot run out during the test.
  FMOD::Sound* shortSound = MakeSample(kit.system, MakeWav(Constant(0.5f, 1500), 1, 48000));
  FMOD::Sound* longSound = MakeSample(kit.system, MakeWav(Constant(0.5f, 96000), 1, 48000));
  FMOD::ChannelGroup* master = nullptr;
  kit.system->getMasterChannelGroup(&master);

  // Each output starts with a value that differs from the cleared one: true, a non-null pointer,
  // the master group. A call that returned the right error but left its output alone would
  // therefore fail here.
  auto expectGone = [&](FMOD::Channel* channel, const char* why) {
    bool flag = true;
    void* data = &flag;
    FMOD::ChannelGroup* group = master;
    EXPECT_EQ(channel->isPlaying(&flag), FMOD_ERR_INVALID_HANDLE) << why;
    EXPECT_FALSE(flag) << why;
    // Set again because isPlaying has just cleared it; otherwise the getPaused check would pass
    // without getPaused writing anything.
    flag = true;
    EXPECT_EQ(channel->getPaused(&flag), FMOD_ERR_INVALID_HANDLE) << why;
    EXPECT_FALSE(flag) << why;
    EXPECT_EQ(channel->getUserData(&data), FMOD_ERR_INVALID_HANDLE) << why;
    EXPECT_EQ(data, nullptr) << why;
    EXPECT_EQ(channel->getChannelGroup(&group), FMOD_ERR_INVALID_HANDLE) << why;
    EXPECT_EQ(group, nullptr) << why;
    EXPECT_EQ(channel->setVolume(1), FMOD_ERR_INVALID_HANDLE) << why;
  };

  // The end of a one-shot.
  FMOD::Channel* ended = nullptr;
  kit.system->playSound(FMOD_CHANNEL_FREE, shortSound, false, &ended);
  bool playing = false;
  EXPECT_EQ(ended->isPlaying(&playing), FMOD_OK);
  EXPECT_TRUE(playing);
  // Two blocks of 1024 make 2048 frames, past the 1500 of the short sound, so the mixer itself
  // ends the channel.
  kit.Mix(2);
  expectGone(ended, "ended");
  // Stopped.
  FMOD::Channel* stopped = nullptr;
  // Started paused, so the channel holds its voice without playing towards its end; only stop()
  // can be what invalidates the handle.
  kit.system->playSound(FMOD_CHANNEL_FREE, longSound, true, &stopped);
  EXPECT_EQ(stopped->stop(), FMOD_OK);
  expectGone(stopped, "stopped");
  // (No call through a null handle: a member call through null is undefined; callers test for
  // a null channel first.)

  // User data comes back bit-exact, tag bits included.
  FMOD::Channel* tagged = nullptr;
  kit.system->playSound(FMOD_CHANNEL_FREE, longSound, true, &tagged);
  // An odd number used purely as a bit pattern and not dereferenced. Its lowest bit is set, so
  // storage that masked or reused that bit would return a different value.
  void* record = reinterpret_cast<void*>(uintptr_t(0x1234561));
  tagged->setUserData(record);
  void* back = nullptr;
  tagged->getUserData(&back);
  EXPECT_EQ(back, record);

  // Stolen: both voices busy, the newcomer takes the least important one.
  FMOD::Channel* other = nullptr;
  kit.system->playSound(FMOD_CHANNEL_FREE, longSound, true, &other);
  // A larger number means less important. The newcomer arrives with the default 128, so it may
  // take the voice at 200 but not the one at 100. With the priorities swapped, the other channel
  // would be the one to go.
  tagged->setPriority(200);
  other->setPriority(100);
  FMOD::Channel* newcomer = nullptr;
  EXPECT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, longSound, true, &newcomer), FMOD_OK);
  expectGone(tagged, "stolen");
  EXPECT_EQ(other->isPlaying(&playing), FMOD_OK);
}

TEST(SystemTest, TheHundredAndFirstVoiceStealsByPriority) {
  PumpedSystem kit(48000, 1024, 100);
  FMOD::Sound* sound = MakeSample(kit.system, MakeWav(Constant(0.1f, 4800), 1, 48000));
  std::vector<FMOD::Channel*> channels(100);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channels[size_t(i)]), FMOD_OK);
    // Set after the start, so the order of age is the order of the index. Channels 0 to 49 get 10
    // and 50 to 99 keep 128, which makes channel 50 the oldest of the least important.
    channels[size_t(i)]->setPriority(i < 50 ? 10 : 128);  // the first half more important
  }
  int playing = 0;
  kit.system->getChannelsPlaying(&playing);
  EXPECT_EQ(playing, 100);
  // Default priority 128: the oldest of the 128s goes.
  FMOD::Channel* extra = nullptr;
  ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sound, true, &extra), FMOD_OK);
  bool alive = false;
  // The newcomer also has 128, so an equal priority is enough to steal. Channel 51 has the same
  // priority but started later, and survives.
  EXPECT_EQ(channels[50]->isPlaying(&alive), FMOD_ERR_INVALID_HANDLE);
  EXPECT_EQ(channels[51]->isPlaying(&alive), FMOD_OK);
  // Nobody at 128 or above left to take from: a more important sound fails nothing, a less
  // important one gets no voice.
  for (int i = 51; i < 100; ++i) channels[size_t(i)]->setPriority(0);
  extra->setPriority(0);
  // The last argument is the priority that new channels of this sound start with. It has to be set
  // on the sound, since the choice of a voice is made inside playSound, before a caller could call
  // setPriority on the channel.
  sound->setDefaults(48000, 1, 0, 200);
  // A non-null marker that is not dereferenced; it shows that a failed playSound writes null to
  // its output.
  FMOD::Channel* refused = reinterpret_cast<FMOD::Channel*>(1);
  EXPECT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sound, true, &refused),
            FMOD_ERR_CHANNEL_ALLOC);
  EXPECT_EQ(refused, nullptr);
}

TEST(SystemTest, LockDspHoldsTheMixerOffAndIsRecursive) {
  FMOD::KitSettings saved = FMOD::GetKitSettings();
  FMOD::GetKitSettings().driverCount = 0;
  // Without pumping, the system mixes on its own thread, which gives the lock something to hold
  // off.
  FMOD::GetKitSettings().pumped = false;
  FMOD::System* system = nullptr;
  ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
  FMOD::GetKitSettings() = saved;
  system->setDSPBufferSize(64, 4);
  ASSERT_EQ(system->init(10, 0, nullptr), FMOD_OK);
  unsigned hi = 0, lo = 0;
  // Waits until the mixer has run at least once, for at most about 1 second. Otherwise two equal
  // readings of 0 could come from a thread that had not started yet.
  for (int i = 0; i < 200 && lo == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    system->getDSPClock(&hi, &lo);
  }
  system->lockDSP();
  unsigned first = 0, second = 0;
  system->getDSPClock(&hi, &first);  // the same thread takes the lock again inside
  // Long enough for an unlocked mixer to move the clock: at 44100 Hz, 20 ms is about 882 frames,
  // or more than 13 blocks of 64.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  system->getDSPClock(&hi, &second);
  system->unlockDSP();
  EXPECT_EQ(first, second);
  // The clock moves by whole blocks, so a reading that is not a multiple of 64 would have been
  // taken in the middle of one.
  EXPECT_EQ(first % 64, 0u);
  system->release();
}

TEST(SystemTest, WavWriterStoresTheMix) {
  const std::string path = std::string(KORVA_BINARY_DIR) + "/audiokit-wavwriter.wav";
  FMOD::KitSettings saved = FMOD::GetKitSettings();
  // Pumped, so blocks are mixed when the test asks for them and the file length is exact.
  FMOD::GetKitSettings().pumped = true;
  FMOD::GetKitSettings().wavPath = path;
  FMOD::GetKitSettings().wavFloat = false;
  FMOD::System* system = nullptr;
  ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
  FMOD::GetKitSettings() = saved;
  system->setOutput(FMOD_OUTPUTTYPE_WAVWRITER);
  system->setSoftwareFormat(22050, 8);
  system->setDSPBufferSize(100, 4);
  ASSERT_EQ(system->init(4, 0, nullptr), FMOD_OK);
  FMOD::Sound* sound = MakeSample(system, MakeWav(Constant(0.5f, 22050), 1, 22050));
  FMOD::Channel* channel = nullptr;
  system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
  channel->setPan(1);
  // Three blocks of 100 frames, well inside the 22050 frames of the sound, so the tone does not
  // end within the file.
  system->mixBlocks(3);
  // Released before the file is opened, so that the reader sees the finished file.
  system->release();
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // A 44-byte header, then 3 blocks of 100 frames with 2 channels of 2 bytes: 1200 bytes, the same
  // number the header's data size must give at offset 40.
  ASSERT_EQ(bytes.size(), 44u + 3 * 100 * 2 * 2);
  // Reads n bytes as a little-endian number whatever the byte order of the host. For the rate, the
  // bytes 0x22 0x56 0 0 give 0x5622, which is 22050.
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t(bytes[at + size_t(i)]) << (8 * i);
    return v;
  };
  EXPECT_EQ(le(20, 2), 1u);  // PCM
  EXPECT_EQ(le(22, 2), 2u);
  EXPECT_EQ(le(24, 4), 22050u);
  EXPECT_EQ(le(40, 4), 1200u);
  EXPECT_EQ(int16_t(le(44, 2)), 0);           // left
  // Samples alternate left and right, so the first right one is 2 bytes after the first left one.
  // 0.5 of 32767 is 16383.5; the tolerance of 2 leaves room for rounding.
  EXPECT_NEAR(int16_t(le(46, 2)), 16383, 2);  // right, 0.5
  std::remove(path.c_str());
}

TEST(SystemTest, SdlOutputPullsTheMixThroughSdlsDummyDriver) {
  // SDL reads this variable when its audio starts, so it has to be set before the system is
  // created. The dummy driver needs no sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  FMOD::KitSettings saved = FMOD::GetKitSettings();
  // Not a literal count: with -1 the system is expected to report one driver, the dummy one.
  FMOD::GetKitSettings().driverCount = -1;
  FMOD::System* system = nullptr;
  ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
  FMOD::GetKitSettings() = saved;
  int drivers = 0;
  system->getNumDrivers(&drivers);
  EXPECT_EQ(drivers, 1);
  system->setDSPBufferSize(256, 4);
  ASSERT_EQ(system->init(8, 0, nullptr), FMOD_OK);  // autodetect picks SDL with a driver
  FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_NOSOUND;
  system->getOutput(&output);
  unsigned hi = 0, lo = 0;
  for (int i = 0; i < 300 && lo == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    system->getDSPClock(&hi, &lo);
  }
  EXPECT_GT(lo, 0u);
  system->release();
  // Removed so that later tests in this process do not inherit the dummy driver.
  unsetenv("SDL_AUDIODRIVER");
}

FMOD_RESULT gCallbackResult = FMOD_OK;
// Starts at -1, which differs from the type 0 the test expects, so a callback that was not called
// cannot pass.
int gCallbackType = -1;
FMOD_RESULT DeviceCallback(FMOD::System*, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*) {
  gCallbackType = type;
  return gCallbackResult;
}

TEST(SystemTest, DeviceListChangesReachTheSystemCallback) {
  PumpedSystem kit;
  // With no callback set, a device change is not an error.
  EXPECT_EQ(kit.system->notifyDeviceListChanged(), FMOD_OK);
  kit.system->setCallback(DeviceCallback);
  gCallbackResult = FMOD_ERR_OUTPUT_INIT;
  // The callback's own result comes back to the caller, so an error raised while handling the
  // change is not lost.
  EXPECT_EQ(kit.system->notifyDeviceListChanged(), FMOD_ERR_OUTPUT_INIT);
  EXPECT_EQ(gCallbackType, 0);
}

TEST(SystemTest, ReverbsKeepWhatTheyAreGiven) {
  PumpedSystem kit;
  FMOD::Reverb* reverb = nullptr;
  ASSERT_EQ(kit.system->createReverb(&reverb), FMOD_OK);
  FMOD_REVERB_PROPERTIES in = {};
  in.Environment = 22;
  in.Room = -1000;
  in.DecayTime = 1.49f;
  in.Flags = 0x33f;
  EXPECT_EQ(reverb->setProperties(&in), FMOD_OK);
  EXPECT_EQ(reverb->setActive(true), FMOD_OK);
  FMOD_VECTOR at = {1, 2, 3};
  EXPECT_EQ(reverb->set3DAttributes(&at, 5, 15), FMOD_OK);
  FMOD_REVERB_PROPERTIES out = {};
  reverb->getProperties(&out);
  // Compares the whole structure, so the fields left at zero must come back as zero too. It runs
  // after setActive and set3DAttributes, which must not disturb the properties.
  EXPECT_EQ(std::memcmp(&in, &out, sizeof(in)), 0);
  bool active = false;
  reverb->getActive(&active);
  EXPECT_TRUE(active);
  EXPECT_EQ(reverb->release(), FMOD_OK);
}

}  // namespace
