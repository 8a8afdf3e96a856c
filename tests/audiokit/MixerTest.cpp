// The software mixer measured on real signals: levels, pitch, start clock, pause, panning laws,
// group volumes and the DSP chain order.
#include "AudioKitTestKit.h"

namespace {

using namespace kittest;

// Plays short known signals through a pumped system and measures the interleaved mix that Mix
// returns, so time is counted in mixed blocks. Lane picks out one side, Rms gives the level of a
// constant signal, and Tone and Peak find level and pitch of a sine. Voices are often panned hard
// left or right, where the gain is 1 and two voices can be measured in one mix. The chain tests
// hang small read callbacks on groups, and the callbacks find their constant through the unit's
// userdata.
TEST(MixerTest, NoVoicesMixSilenceAndAdvanceTheClock) {
  PumpedSystem kit(48000, 512);
  std::vector<float> mix = kit.Mix(3);
  ASSERT_EQ(mix.size(), 3u * 512u * 2u);
  EXPECT_EQ(Rms(mix), 0.0);
  unsigned hi = 1, lo = 0;
  EXPECT_EQ(kit.system->getDSPClock(&hi, &lo), FMOD_OK);
  EXPECT_EQ(hi, 0u);
  EXPECT_EQ(lo, 1536u);
}

TEST(MixerTest, PitchResamplesLinearly) {
  // A 1 kHz tone at pitch 1 and 2 (frequency = pitch x the sound's rate), from 44.1 kHz data
  // into a 48 kHz mix; a negative frequency plays the same tone backwards.
  PumpedSystem kit(48000, 1024);
  // One second holds exactly 1000 cycles, so the loop point makes no click that would disturb the
  // measured tone.
  FMOD::Sound* sound =
      MakeSample(kit.system, MakeWav(Sine(1000, 44100, 44100), 1, 44100), FMOD_LOOP_NORMAL);
  ASSERT_NE(sound, nullptr);
  for (float pitch : {1.0f, 2.0f, -1.0f}) {
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
    channel->setMode(FMOD_LOOP_NORMAL);
    // At pitch 2 the voice reads 88200 source frames a second, 1.8375 for each mixed frame. At
    // pitch -1 it steps back from the start, and looping gives it data there.
    channel->setFrequency(44100.0f * pitch);
    channel->setPaused(false);
    std::vector<float> left = Lane(kit.Mix(8), 2, 0);
    // Peak returns a point of its 50 Hz grid, and both 1000 and 2000 lie on it, so the tolerance
    // can be tiny. Eight blocks are 8192 frames, which separate tones about 6 Hz apart.
    EXPECT_NEAR(Peak(left, 48000, 50, 4000, 50), 1000.0 * std::fabs(pitch), 1e-9) << pitch;
    // Constant-power centre pan: 0.5 x 0.7071 on each side.
    EXPECT_NEAR(Tone(left, 1000.0 * std::fabs(pitch), 48000), 0.5 * 0.70710678, 0.01) << pitch;
    // The next pitch must be measured alone.
    channel->stop();
  }
}

TEST(MixerTest, DelayedStartBeginsOnTheExactMixerFrame) {
  PumpedSystem kit(48000, 1024);
  // A constant 0.5 survives 16-bit storage exactly: 0.5 x 32767 = 16383.5 is rounded to 16384,
  // which reads back as 16384 / 32768. The other tests that use this signal rely on it too.
  FMOD::Sound* sound = MakeSample(kit.system, MakeWav(Constant(0.5f, 96000), 1, 48000));
  kit.Mix(2);  // the clock is at 2048
  FMOD::Channel* channel = nullptr;
  // Started paused, so that the delay is set before a block can be mixed.
  ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
  unsigned hi = 0, lo = 0;
  kit.system->getDSPClock(&hi, &lo);
  // The clock comes in two 32-bit halves. Here the start is 2048 + 48000 = 50048, and as the next
  // mix begins at 2048, the sound must begin at its index 48000.
  const uint64_t start = ((uint64_t(hi) << 32) | lo) + 48000;
  EXPECT_EQ(
      channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, unsigned(start >> 32), unsigned(start)),
      FMOD_OK);
  channel->setPaused(false);
  std::vector<float> left = Lane(kit.Mix(50), 2, 0);
  EXPECT_EQ(Onset(left), 48000);  // mid-block: 48000 is not a multiple of 1024
  // A clock already passed starts at once.
  FMOD::Channel* late = nullptr;
  kit.system->playSound(FMOD_CHANNEL_FREE, sound, true, &late);
  // The clock stands at 2048 + 50 x 1024 = 53248 by now, so 5 is long past.
  late->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 5);
  late->setPaused(false);
  // The first voice would otherwise sound from frame 0 and hide the onset of the late one.
  channel->stop();
  EXPECT_EQ(Onset(Lane(kit.Mix(1), 2, 0)), 0);
}

TEST(MixerTest, PauseHoldsThePositionAndResumesWithoutAJump) {
  PumpedSystem kit(48000, 1024);
  // A ramp: every frame's value tells where the voice is.
  std::vector<float> ramp(48000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 65536.0f;
  // Stored as float because one step of the ramp, 1 / 65536, is half a step of 16-bit PCM and
  // would be lost there.
  FMOD::Sound* sound = MakeSample(kit.system, MakeWav(ramp, 1, 48000, 32, true));
  FMOD::Channel* channel = nullptr;
  kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
  channel->setPan(-1.0f);  // all into the left lane, gain 1
  std::vector<float> before = Lane(kit.Mix(2), 2, 0);
  channel->setPaused(true);
  bool paused = false;
  EXPECT_EQ(channel->getPaused(&paused), FMOD_OK);
  EXPECT_TRUE(paused);
  EXPECT_EQ(Rms(Lane(kit.Mix(3), 2, 0)), 0.0);
  unsigned ms = 0;
  channel->getPosition(&ms, FMOD_TIMEUNIT_MS);
  // Only the two blocks before the pause count: 2048 frames are 42 ms. With the three paused
  // blocks it would be 106 ms.
  EXPECT_EQ(ms, 2048u * 1000u / 48000u);
  channel->setPaused(false);
  std::vector<float> after = Lane(kit.Mix(1), 2, 0);
  // The last frame heard was 2047 and the next must be 2048, one ramp step on. A repeated frame
  // would give 0 and a skipped one two steps.
  EXPECT_FLOAT_EQ(after[0] - before.back(), 1.0f / 65536.0f);
}

TEST(MixerTest, PanLawsIn2DAnd3D) {
  PumpedSystem kit(48000, 1024);
  FMOD::Sound* sound = MakeSample(kit.system, MakeWav(Constant(0.5f, 48000), 1, 48000));
  FMOD::Channel* channel = nullptr;
  kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
  struct Case {
    float pan;
    // The centre gains are constant-power: 0.7071 squared is 0.5, and the two sides add up to 1.
    double left, right;
  } cases[] = {{-1, 0.5, 0}, {0, 0.5 * 0.70710678, 0.5 * 0.70710678}, {1, 0, 0.5}};
  for (const Case& c : cases) {
    channel->setPan(c.pan);
    std::vector<float> mix = kit.Mix(1);
    EXPECT_NEAR(Rms(Lane(mix, 2, 0)), c.left, 1e-5) << c.pan;
    EXPECT_NEAR(Rms(Lane(mix, 2, 1)), c.right, 1e-5) << c.pan;
  }
  // 3D: a source at +x is on the right for a listener looking down +z, and on the left when
  // the listener turns round; the pan level blends back to the 2D pan.
  channel->setPan(0);
  channel->setMode(FMOD_3D);
  FMOD_VECTOR source = {5, 0, 0}, zero = {0, 0, 0};
  channel->set3DAttributes(&source, &zero);
  struct Turn {
    FMOD_VECTOR forward;
    float panLevel;
    bool rightLouder;
  } turns[] = {{{0, 0, 1}, 1, true}, {{0, 0, -1}, 1, false}};
  // Up stays +y in both turns, so only the facing direction swaps the sides.
  FMOD_VECTOR up = {0, 1, 0};
  for (const Turn& t : turns) {
    kit.system->set3DListenerAttributes(0, &zero, &zero, &t.forward, &up);
    // Listener and source changes reach the voices at update, so it has to come before the mix.
    kit.system->update();
    std::vector<float> mix = kit.Mix(1);
    double left = Rms(Lane(mix, 2, 0)), right = Rms(Lane(mix, 2, 1));
    EXPECT_EQ(right > left, t.rightLouder);
    EXPECT_NEAR(std::min(left, right), 0.0, 1e-4);  // hard to one side
  }
  channel->set3DPanLevel(0);
  std::vector<float> flat = kit.Mix(1);
  // The sides are compared with each other, not with a fixed level, so a distance gain does not
  // matter here.
  EXPECT_NEAR(Rms(Lane(flat, 2, 0)), Rms(Lane(flat, 2, 1)), 1e-6);
  // Spread 180 puts a mono source's halves hard left and hard right.
  channel->set3DPanLevel(1);
  channel->set3DSpread(180);
  std::vector<float> wide = kit.Mix(1);
  EXPECT_NEAR(Rms(Lane(wide, 2, 0)), Rms(Lane(wide, 2, 1)), 1e-4);
}

// The rolloff callback gets only the channel and the distance, so it reports what it was called
// with through these globals. -1 can't be a real distance.
float gRolloffDistance = -1;
FMOD::Channel* gRolloffChannel = nullptr;
float HalfPerTenUnits(FMOD::Channel* channel, float distance) {
  gRolloffChannel = channel;
  gRolloffDistance = distance;
  // Falls in a straight line from 1 at distance 0 through 0.5 at 10 to 0 at 20. At 40 the formula
  // gives -1, which is held at 0.
  return std::max(0.0f, 1.0f - distance / 20.0f);
}

TEST(MixerTest, RolloffCallbackSetsTheGainOfCustomRolloffVoices) {
  PumpedSystem kit(48000, 1024);
  kit.system->set3DRolloffCallback(HalfPerTenUnits);
  FMOD::Sound* sound = MakeSample(kit.system, MakeWav(Constant(0.5f, 48000), 1, 48000),
                                  FMOD_3D | FMOD_3D_CUSTOMROLLOFF);
  FMOD::Channel* channel = nullptr;
  kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
  channel->set3DPanLevel(0);  // keep the 2D centre pan: only the distance gain changes
  for (float distance : {0.0f, 5.0f, 10.0f, 20.0f, 40.0f}) {
    FMOD_VECTOR at = {0, 0, distance}, zero = {0, 0, 0};
    channel->set3DAttributes(&at, &zero);
    kit.system->update();
    // Checked before the mix, so the callback must have run by the end of update.
    EXPECT_EQ(gRolloffChannel, channel);
    EXPECT_FLOAT_EQ(gRolloffDistance, distance);
    // At distance 10 this is 0.5 x 0.7071 x 0.5 = 0.177.
    double expected = 0.5 * 0.70710678 * std::max(0.0, 1.0 - distance / 20.0);
    EXPECT_NEAR(Rms(Lane(kit.Mix(1), 2, 0)), expected, 1e-5) << distance;
  }
}

TEST(MixerTest, DopplerRaisesApproachingAndLowersReceding) {
  // Blocks of 2048 make the eight-block window 16384 frames long, enough to place the peak within
  // 1 Hz.
  PumpedSystem kit(48000, 2048);
  FMOD::Sound* sound = MakeSample(kit.system, MakeWav(Sine(1000, 48000, 48000), 1, 48000),
                                  FMOD_3D | FMOD_LOOP_NORMAL);
  struct Case {
    float velocity;  // along +z, the source at z = 10, the listener at 0
    float level;
    // The expected pitch is 1000 x 340 / (340 + velocity x level), with 340 as the speed of sound.
    // Velocity -34 gives 1111.1 Hz and 34 gives 909.1 Hz; -17 at level 2 counts as -34.
    double hz;
  } cases[] = {
      {-34, 1, 1000.0 * 340 / (340 - 34)},  // toward the listener
      {34, 1, 1000.0 * 340 / (340 + 34)},   // away
      {-34, 0, 1000.0},                     // Doppler level 0
      {-17, 2, 1000.0 * 340 / (340 - 34)},  // level scales the speed
  };
  for (const Case& c : cases) {
    FMOD::Channel* channel = nullptr;
    kit.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
    channel->setMode(FMOD_LOOP_NORMAL);
    channel->set3DDopplerLevel(c.level);
    FMOD_VECTOR at = {0, 0, 10}, velocity = {0, 0, c.velocity};
    channel->set3DAttributes(&at, &velocity);
    // The velocity is set before the voice runs and no update follows, so the first mixed frame
    // must already have the shifted pitch.
    channel->setPaused(false);
    std::vector<float> left = Lane(kit.Mix(8), 2, 0);
    EXPECT_NEAR(Peak(left, 48000, 800, 1200, 1), c.hz, 1.0) << c.velocity << " " << c.level;
    channel->stop();
  }
}

TEST(MixerTest, GroupVolumesMultiplyDownTheTree) {
  PumpedSystem kit(48000, 1024);
  FMOD::ChannelGroup *master = nullptr, *outer = nullptr, *inner = nullptr;
  kit.system->getMasterChannelGroup(&master);
  kit.system->createChannelGroup("outer", &outer);
  kit.system->createChannelGroup("inner", &inner);
  outer->addGroup(inner);
  FMOD::ChannelGroup* parent = nullptr;
  inner->getParentGroup(&parent);
  EXPECT_EQ(parent, outer);
  EXPECT_EQ(inner->addGroup(outer), FMOD_ERR_INVALID_PARAM);  // no cycles
  FMOD::Sound* sound = MakeSample(kit.system, MakeWav(Constant(0.5f, 48000), 1, 48000));
  FMOD::Channel *a = nullptr, *b = nullptr;
  kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &a);
  kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &b);
  a->setPan(-1);
  b->setPan(1);
  // One voice goes through inner, outer and master, the other through outer and master only, and
  // their opposite pans keep the two products apart.
  a->setChannelGroup(inner);
  b->setChannelGroup(outer);
  a->setVolume(0.5f);
  master->setVolume(0.8f);
  outer->setVolume(0.5f);
  inner->setVolume(0.5f);
  std::vector<float> mix = kit.Mix(1);
  // Sample, voice, inner, outer and master multiply to 0.05; the right side has no inner group and
  // no voice volume and gives 0.2.
  EXPECT_NEAR(Rms(Lane(mix, 2, 0)), 0.5 * 0.5 * 0.5 * 0.5 * 0.8, 1e-6);
  EXPECT_NEAR(Rms(Lane(mix, 2, 1)), 0.5 * 0.5 * 0.8, 1e-6);
  // Releasing a group moves its voices to the master group; the master group is refused.
  EXPECT_EQ(master->release(), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(inner->release(), FMOD_OK);
  FMOD::ChannelGroup* group = nullptr;
  a->getChannelGroup(&group);
  EXPECT_EQ(group, master);
  // Moved straight under the master, the voice loses the inner and outer factors but keeps its own
  // volume: 0.5 x 0.5 x 0.8 = 0.2.
  EXPECT_NEAR(Rms(Lane(kit.Mix(1), 2, 0)), 0.5 * 0.5 * 0.8, 1e-6);
}

// DSP callbacks for the chain tests: userdata points at the operation's constant.
FMOD_RESULT Scale(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int inCh,
                  int outCh) {
  // The description's userdata arrives here as plugindata. It is a pointer, so the float behind it
  // must live as long as the unit is mixed.
  float factor = *static_cast<float*>(state->plugindata);
  EXPECT_EQ(inCh, outCh);
  // The length counts frames and the buffer is interleaved, hence the factor inCh.
  for (unsigned i = 0; i < length * unsigned(inCh); ++i) out[i] = in[i] * factor;
  return FMOD_OK;
}
FMOD_RESULT Offset(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int inCh, int) {
  float offset = *static_cast<float*>(state->plugindata);
  for (unsigned i = 0; i < length * unsigned(inCh); ++i) out[i] = in[i] + offset;
  return FMOD_OK;
}
// Spoils its output before failing, so a mixer that used the buffer anyway would show 99 in the
// first left sample.
FMOD_RESULT Fails(FMOD_DSP_STATE*, float*, float* out, unsigned, int, int) {
  out[0] = 99.0f;
  return FMOD_ERR_USER_CALLBACK;
}

FMOD::DSP* MakeDSP(FMOD::System* system, FMOD_DSP_READCALLBACK read, float* constant) {
  FMOD_DSP_DESCRIPTION description = {};
  description.read = read;
  description.userdata = constant;
  FMOD::DSP* dsp = nullptr;
  EXPECT_EQ(system->createDSP(&description, &dsp), FMOD_OK);
  return dsp;
}

TEST(MixerTest, DspChainsRunInAddOrderOnTheirGroupOnly) {
  PumpedSystem kit(48000, 1024);
  FMOD::ChannelGroup *dry = nullptr, *wet = nullptr;
  kit.system->createChannelGroup("Dry Group", &dry);
  kit.system->createChannelGroup("Wet Group", &wet);
  FMOD::Sound* sound = MakeSample(kit.system, MakeWav(Constant(0.5f, 48000), 1, 48000));
  FMOD::Channel *a = nullptr, *b = nullptr;
  kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &a);
  kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &b);
  a->setPan(-1);
  b->setPan(1);
  a->setChannelGroup(dry);
  b->setChannelGroup(wet);
  float half = 0.5f, twice = 2.0f, quarter = 0.25f;
  FMOD::DSP* gain = MakeDSP(kit.system, Scale, &half);
  wet->addDSP(gain);
  std::vector<float> mix = kit.Mix(1);
  EXPECT_FLOAT_EQ(mix[0], 0.5f);   // dry: untouched
  EXPECT_FLOAT_EQ(mix[1], 0.25f);  // wet: x 0.5

  gain->setBypass(true);
  EXPECT_FLOAT_EQ(kit.Mix(1)[1], 0.5f);
  gain->setBypass(false);

  // Order: (x x2) then (+0.25) on the master, then moved around with remove and re-add.
  FMOD::ChannelGroup* master = nullptr;
  kit.system->getMasterChannelGroup(&master);
  FMOD::DSP* doubler = MakeDSP(kit.system, Scale, &twice);
  FMOD::DSP* offset = MakeDSP(kit.system, Offset, &quarter);
  master->addDSP(doubler);
  master->addDSP(offset);
  // The order shows in the value: 0.5 x 2 + 0.25 = 1.25, while the offset first would give 1.5.
  EXPECT_FLOAT_EQ(kit.Mix(1)[0], 0.5f * 2 + 0.25f);
  doubler->remove();
  EXPECT_FLOAT_EQ(kit.Mix(1)[0], 0.5f + 0.25f);  // the neighbours are joined again
  master->addDSP(doubler);
  // Adding again puts the unit at the end of the chain, so the offset now comes first.
  EXPECT_FLOAT_EQ(kit.Mix(1)[0], (0.5f + 0.25f) * 2);
  EXPECT_EQ(doubler->remove(), FMOD_OK);
  EXPECT_EQ(doubler->remove(), FMOD_OK);  // not connected: still fine

  // A unit added to another group leaves its old chain; a failing one passes its input.
  wet->addDSP(offset);
  int count = -1;
  master->getNumDSPs(&count);
  // The doubler was removed above and the offset has moved to the wet group, so the master chain
  // is empty.
  EXPECT_EQ(count, 0);
  FMOD::DSP* failing = MakeDSP(kit.system, Fails, nullptr);
  dry->addDSP(failing);
  mix = kit.Mix(1);
  // The offset works on both lanes of the wet group, including its silent left one, so the left
  // side is 0.5 dry plus 0.25.
  EXPECT_FLOAT_EQ(mix[0], 0.5f + 0.25f);  // dry passed through, plus the wet offset
  EXPECT_FLOAT_EQ(mix[1], 0.25f + 0.25f);
  void* userdata = nullptr;
  gain->getUserData(&userdata);
  EXPECT_EQ(userdata, &half);
  EXPECT_EQ(gain->release(), FMOD_OK);
  // Releasing a unit that is still in a chain takes it out: the right side is no longer halved
  // before the offset.
  EXPECT_FLOAT_EQ(kit.Mix(1)[1], 0.5f + 0.25f);
}

float gGeneratorLevel = 0.25f;
FMOD_RESULT Generate(FMOD_DSP_STATE*, float* in, float* out, unsigned length, int inCh, int) {
  for (unsigned i = 0; i < length * unsigned(inCh); ++i) {
    // A played unit has no source, so its input must be silence.
    EXPECT_EQ(in[i], 0.0f);
    out[i] = gGeneratorLevel;
  }
  return FMOD_OK;
}

TEST(MixerTest, PlayedDspGeneratesAVoice) {
  PumpedSystem kit(48000, 1024);
  FMOD::DSP* generator = MakeDSP(kit.system, Generate, nullptr);
  FMOD::Channel* channel = nullptr;
  ASSERT_EQ(kit.system->playDSP(FMOD_CHANNEL_FREE, generator, true, &channel), FMOD_OK);
  EXPECT_EQ(Rms(kit.Mix(1)), 0.0);
  channel->setPaused(false);
  std::vector<float> mix = kit.Mix(1);
  // The centre pan does not reduce a generated voice; a mono sample would come out at 0.25 x
  // 0.7071 here.
  EXPECT_FLOAT_EQ(mix[0], 0.25f);
  EXPECT_FLOAT_EQ(mix[1], 0.25f);
  // Releasing the unit stops its voice.
  generator->release();
  bool playing = true;
  // The handle is dead, yet the call still writes its output, which is why playing starts as true.
  EXPECT_EQ(channel->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
  EXPECT_FALSE(playing);
}

TEST(MixerTest, SfxReverbAddsADecayingTail) {
  PumpedSystem kit(48000, 1024);
  std::vector<float> click(48000, 0.0f);
  // A single full-scale frame, so whatever follows it in the mix comes from the reverb.
  click[0] = 1.0f;
  FMOD::Sound* sound = MakeSample(kit.system, MakeWav(click, 1, 48000, 32, true));
  FMOD::DSP* reverb = nullptr;
  ASSERT_EQ(kit.system->createDSPByType(FMOD_DSP_TYPE_SFXREVERB, &reverb), FMOD_OK);
  EXPECT_EQ(reverb->setParameter(FMOD_DSP_SFXREVERB_ROOM, -1000), FMOD_OK);
  EXPECT_EQ(reverb->setParameter(FMOD_DSP_SFXREVERB_DECAYTIME, 1.49f), FMOD_OK);
  // Refused values, here one above the range and one for an index that does not exist, leave the
  // stored parameter alone, as the read below shows.
  EXPECT_EQ(reverb->setParameter(FMOD_DSP_SFXREVERB_ROOM, 500), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(reverb->setParameter(14, 0), FMOD_ERR_INVALID_PARAM);
  float room = 0;
  reverb->getParameter(FMOD_DSP_SFXREVERB_ROOM, &room);
  EXPECT_EQ(room, -1000.0f);
  FMOD::ChannelGroup* master = nullptr;
  kit.system->getMasterChannelGroup(&master);
  master->addDSP(reverb);
  FMOD::Channel* channel = nullptr;
  kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
  channel->setPan(-1);
  std::vector<float> left = Lane(kit.Mix(47), 2, 0);
  EXPECT_FLOAT_EQ(left[0], 1.0f);  // dry level 0 mB
  // The windows are 0.1 to 0.2 s and 0.7 to 0.8 s. With a 60 dB decay time of 1.49 s the level
  // falls by about 24 dB between them, far more than the half that is asked for.
  double early = Rms(left, 4800, 9600), late = Rms(left, 33600, 38400);
  EXPECT_GT(early, 1e-4);
  EXPECT_LT(late, early * 0.5);  // it decays
}

}  // namespace
