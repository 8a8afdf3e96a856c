// Audio sources over the real kit (pump mode, no drivers): stored form and clamps, roll-off,
// the play / pause / scheduled start cycle, one-shots, 3D updates, the game's pause, and script
// filters (through the script host's hooks, with a native process function standing in for
// the script).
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
#include "audio/AudioCustomFilter.h"
#include "audio/AudioListener.h"
#include "audio/AudioManager.h"
#include "audio/AudioSource.h"
#include "audiokit/Channel.h"
#include "audiokit/ChannelGroup.h"
#include "audiokit/DSP.h"
#include "audiokit/Sound.h"
#include "audiokit/System.h"
#include "baseclasses/Behaviour.h"
#include "baseclasses/GameObject.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "serialize/TypeTreeTransfer.h"

namespace {

// A mono 16-bit WAV of frames samples of one constant value.
std::vector<UInt8> ConstantWav(int frames, int rate, int16_t value = 8000) {
  return audiotest::MakeWav(std::vector<int32_t>(size_t(frames), value), 1, rate, 16);
}

// Script filters as the script host keeps them: one per "reading" behaviour. Here a Behaviour
// stands in for the script component and the process function for its script method.
struct FakeScriptHost {
  static std::vector<std::pair<Object*, AudioCustomFilter*>> filters;
  static Object* reader;  // the component whose class reads audio
  static float gain;
  static bool throws;
  static int channelsSeen;
  static AudioCustomFilter* Filter(Object& component, bool create) {
    for (auto& entry : filters)
      if (entry.first == &component) return entry.second;
    if (!create || &component != reader) return nullptr;
    filters.emplace_back(&component, new AudioCustomFilter(static_cast<Behaviour*>(&component)));
    return filters.back().second;
  }
  static bool Process(Behaviour&, float* samples, int count, int channels) {
    channelsSeen = channels;
    if (throws) return false;
    for (int i = 0; i < count; ++i) samples[i] *= gain;
    return true;
  }
  static void Clear() {
    for (auto& entry : filters) delete entry.second;
    filters.clear();
    reader = nullptr;
    gain = 1.0f;
    throws = false;
  }
};
std::vector<std::pair<Object*, AudioCustomFilter*>> FakeScriptHost::filters;
Object* FakeScriptHost::reader = nullptr;
float FakeScriptHost::gain = 1.0f;
bool FakeScriptHost::throws = false;
int FakeScriptHost::channelsSeen = 0;

class AudioSourceTest : public audiotest::AudioKitTest {
 protected:
  void SetUp() override {
    AudioKitTest::SetUp();
    AudioManager::SetScriptFilterFunction(&FakeScriptHost::Filter);
    AudioCustomFilter::SetProcessFunction(&FakeScriptHost::Process);
  }
  void TearDown() override {
    FakeScriptHost::Clear();
    AudioKitTest::TearDown();
    AudioManager::SetScriptFilterFunction(nullptr);
    AudioCustomFilter::SetProcessFunction(nullptr);
  }
  AudioClip* NewClip(int frames, int rate = 44100) {
    AudioClip* clip = NewObject<AudioClip>();
    objects.push_back(clip);
    const std::vector<UInt8> file = ConstantWav(frames, rate);
    clip->GetAudioData().assign(file.data(), file.data() + file.size());
    clip->AwakeFromLoad(0);
    return clip;
  }
  // An active scene object with a Transform and a source that does not play on awake.
  AudioSource* NewSource(AudioClip* clip, Vector3f position = Vector3f(0, 0, 0)) {
    Korva::GameObject* object = NewObject<Korva::GameObject>();
    Transform* transform = NewObject<Transform>();
    transform->Reset();
    transform->SetPosition(position);
    object->AttachComponent(*transform);
    AudioSource* source = NewObject<AudioSource>();
    source->Reset();
    source->SetPlayOnAwake(false);
    source->SetAudioClip(clip);
    object->AttachComponent(*source);
    object->Activate();
    source->AwakeFromLoad(0);
    objects.push_back(object);
    return source;
  }
  // A script component (the stand-in of the script area's class: a plain behaviour).
  static Behaviour* NewScriptBehaviour() {
    return static_cast<Behaviour*>(
        Object::CreateObjectOfClass(114, 0, kMemBaseObject, kCreateObjectLocked));
  }
  static unsigned Position(FMOD::Channel* channel) {
    unsigned position = 0;
    channel->getPosition(&position, FMOD_TIMEUNIT_PCM);
    return position;
  }
  static bool Paused(FMOD::Channel* channel) {
    bool paused = false;
    channel->getPaused(&paused);
    return paused;
  }
};

TEST_F(AudioSourceTest, StoredFormResetAndLoadClamps) {
  AudioSource* source = NewObject<AudioSource>();
  objects.push_back(source);
  source->Reset();
  EXPECT_EQ(source->GetRolloffCurve().GetKeyCount(), 2);
  EXPECT_EQ(source->GetRolloffCurve().GetKey(1).time, 1.0f);
  EXPECT_EQ(source->GetRolloffCurve().GetKey(1).value, 0.0f);
  ASSERT_EQ(source->GetPanLevelCurve().GetKeyCount(), 1);
  EXPECT_EQ(source->GetPanLevelCurve().GetKey(0).value, 1.0f);
  ASSERT_EQ(source->GetSpreadCurve().GetKeyCount(), 1);
  EXPECT_EQ(source->GetSpreadCurve().GetKey(0).value, 0.0f);

  TypeTree root;
  GenerateTypeTree(*source, &root);
  EXPECT_EQ(root.m_Type, "AudioSource");
  EXPECT_EQ(root.m_Version, 3);
  struct Field {
    const char* name;
    const char* type;
    int meta;
  } fields[] = {{"m_GameObject", "PPtr<GameObject>", -1},
                {"m_Enabled", "UInt8", -1},
                {"m_audioClip", "PPtr<AudioClip>", 0},
                {"m_PlayOnAwake", "bool", 2048 | 0x4000},
                {"m_Volume", "float", 0},
                {"m_Pitch", "float", 0},
                {"Loop", "bool", 0},
                {"Mute", "bool", 0x4000},
                {"Priority", "int", 0},
                {"DopplerLevel", "float", 0},
                {"MinDistance", "float", 0},
                {"MaxDistance", "float", 0},
                {"Pan2D", "float", 0},
                {"rolloffMode", "SInt32", 0},
                {"BypassEffects", "bool", 0x4000},
                {"rolloffCustomCurve", "AnimationCurve", -1},
                {"panLevelCustomCurve", "AnimationCurve", -1},
                {"spreadCustomCurve", "AnimationCurve", -1}};
  ASSERT_EQ(root.m_Children.size(), std::size(fields));
  size_t i = 0;
  for (const TypeTree& child : root.m_Children) {
    EXPECT_EQ(child.m_Name, fields[i].name);
    EXPECT_EQ(child.m_Type, fields[i].type) << fields[i].name;
    if (fields[i].meta >= 0) {
      EXPECT_EQ(child.m_MetaFlag, fields[i].meta) << fields[i].name;
    }
    ++i;
  }

  // Out-of-range stored values are kept in range on loading.
  source->SetVolume(1.0f);
  transfer_test::Bytes bytes = transfer_test::WriteBytes(*source);
  const float pitch = 9.0f, minDistance = 4.0f, maxDistance = 4.0f;
  const SInt32 priority = 400;
  // game object 8, enabled 4, clip 8, play on awake 4, volume: pitch at 28, priority at 36
  std::memcpy(bytes.data() + 28, &pitch, 4);
  std::memcpy(bytes.data() + 36, &priority, 4);
  std::memcpy(bytes.data() + 44, &minDistance, 4);
  std::memcpy(bytes.data() + 48, &maxDistance, 4);
  AudioSource* read = NewObject<AudioSource>();
  objects.push_back(read);
  transfer_test::ReadBytes(bytes, *read);
  read->CheckConsistency();
  EXPECT_EQ(read->GetPitch(), 3.0f);
  EXPECT_EQ(read->GetPriority(), 255);
  EXPECT_EQ(read->GetMaxDistance(), 4.0f + 0.000001f);
  EXPECT_EQ(read->GetRolloffCurve().GetKeyCount(), 2);

  // The setters: pitch is stored unclamped, a minimum above the maximum leaves the maximum.
  read->SetPitch(5.0f);
  EXPECT_EQ(read->GetPitch(), 5.0f);
  read->SetMinDistance(10.0f);
  EXPECT_EQ(read->GetMaxDistance(), 4.0f + 0.000001f);
}

TEST_F(AudioSourceTest, RolloffModes) {
  AudioSource* source = NewObject<AudioSource>();
  objects.push_back(source);
  source->Reset();
  source->SetMinDistance(2.0f);
  source->SetMaxDistance(10.0f);
  struct Case {
    int mode;
    float scale, minDistance, maxDistance, distance, gain;
  } cases[] = {
      {0, 1, 2, 10, 0, 1},  {0, 1, 2, 10, 4, 0.5f}, {0, 2, 2, 10, 4, 1.0f / 3},
      {0, 1, 2, 10, 1, 1},  {1, 1, 2, 10, 6, 0.5f}, {1, 1, 2, 10, 10, 0},
      {1, 1, 2, 10, 30, 0}, {1, 1, 5, 5, 100, 1},   {2, 1, 2, 10, 5, 0.5f},
      {2, 1, 0, 0, 50, 1},  {7, 1, 2, 10, 50, 1},
  };
  for (const Case& c : cases) {
    manager->SetRolloffScale(c.scale);
    source->SetRolloffMode(c.mode);
    source->SetMinDistance(c.minDistance);
    source->SetMaxDistance(c.maxDistance);
    EXPECT_NEAR(source->EvaluateRolloff(c.distance), c.gain, 1e-6)
        << c.mode << " at " << c.distance << " scale " << c.scale;
  }
  // A custom curve above 1 is clamped to 1.
  source->SetRolloffMode(2);
  source->SetMinDistance(0.0f);
  source->SetMaxDistance(10.0f);
  const Keyframe loud[] = {Keyframe(0.0f, 3.0f), Keyframe(1.0f, 3.0f)};
  source->GetRolloffCurve().SetKeysSorted(loud, 2);
  EXPECT_EQ(source->EvaluateRolloff(5.0f), 1.0f);
}

TEST_F(AudioSourceTest, PlayPauseResumeAndTheScheduledStart) {
  AudioClip* clip = NewClip(44100 * 4);
  AudioSource* source = NewSource(clip);
  source->Play();
  FMOD::Channel* channel = source->GetChannel();
  ASSERT_NE(channel, nullptr);
  EXPECT_TRUE(source->IsPlaying());  // before the manager has started it
  EXPECT_TRUE(Paused(channel));
  EXPECT_TRUE(manager->IsScheduled(*source));
  EXPECT_EQ(AudioSource::GetSourceFromChannel(channel), source);

  manager->Update();
  EXPECT_FALSE(Paused(channel));
  EXPECT_TRUE(manager->IsPlayingListed(*source));
  manager->GetSystem()->mixBlocks(4);
  const unsigned played = Position(channel);
  EXPECT_GT(played, 0u);

  source->Pause();
  EXPECT_FALSE(source->IsPlaying());
  manager->GetSystem()->mixBlocks(4);
  EXPECT_EQ(Position(channel), played);
  source->Play();  // resumes where it stopped
  EXPECT_EQ(source->GetChannel(), channel);
  EXPECT_FALSE(Paused(channel));
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(Position(channel), played);

  // Playing a started channel again starts the clip anew on a new channel.
  source->Play();
  EXPECT_NE(source->GetChannel(), channel);
  bool playing = false;
  EXPECT_EQ(channel->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
  // A second play before the update un-pauses the scheduled channel at once.
  FMOD::Channel* scheduled = source->GetChannel();
  EXPECT_TRUE(Paused(scheduled));
  source->Pause();
  source->Play();
  EXPECT_EQ(source->GetChannel(), scheduled);
  EXPECT_FALSE(Paused(scheduled));

  source->Stop();
  EXPECT_EQ(source->GetChannel(), nullptr);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FALSE(manager->IsPlayingListed(*source));
  EXPECT_FALSE(manager->IsScheduled(*source));

  // A disabled source warns and plays all the same.
  LogCapture log;
  source->SetEnabled(false);
  source->Play();
  EXPECT_EQ(log.Count("Can not play a disabled audio source"), 1);
  EXPECT_NE(source->GetChannel(), nullptr);
}

TEST_F(AudioSourceTest, ScriptDelaysBecomeMixerSamplesAndStartOnThatFrame) {
  manager->ShutdownAudioKit();
  manager->GetSystem()->setSoftwareFormat(48000, 8);
  manager->StartAudioKit();
  EXPECT_EQ(AudioSource::MixerDelayFromScript(44100), 48000u);
  EXPECT_EQ(AudioSource::MixerDelayFromScript(1), 1u);  // 1.088… truncated
  EXPECT_EQ(AudioSource::MixerDelayFromScript(0), 0u);

  AudioClip* clip = NewClip(48000 * 3, 48000);
  AudioSource* source = NewSource(clip);
  source->Play(AudioSource::MixerDelayFromScript(44100));
  manager->Update();
  FMOD::Channel* channel = source->GetChannel();
  manager->GetSystem()->mixBlocks(46);  // 47104 frames: not started yet
  EXPECT_EQ(Position(channel), 0u);
  manager->GetSystem()->mixBlocks(1);  // up to 48128: started at frame 48000
  EXPECT_EQ(Position(channel), 128u);
}

TEST_F(AudioSourceTest, OneShotsOverlapFollowTheVolumeAndAreReclaimed) {
  AudioClip* clip = NewClip(44100 * 4);
  AudioClip* shortClip = NewClip(512);
  AudioSource* source = NewSource(clip);
  source->SetLoop(true);
  source->SetVolume(0.5f);
  source->PlayOneShot(*shortClip, 0.5f);
  source->PlayOneShot(*clip, 1.0f);
  ASSERT_EQ(source->GetOneShots().size(), 2u);
  FMOD::Channel* shot = source->GetOneShots()[1]->channel;
  void* user = nullptr;
  shot->getUserData(&user);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(user) & 1u, 1u);
  EXPECT_EQ(AudioSource::GetSourceFromChannel(shot), source);
  EXPECT_FALSE(Paused(shot));  // starts at once
  EXPECT_TRUE(manager->IsPlayingListed(*source));
  float volume = 0;
  source->GetOneShots()[0]->channel->getVolume(&volume);
  EXPECT_FLOAT_EQ(volume, 0.25f);
  source->SetVolume(1.0f);
  source->GetOneShots()[0]->channel->getVolume(&volume);
  EXPECT_FLOAT_EQ(volume, 0.5f);
  FMOD_MODE mode = 0;
  shot->getMode(&mode);
  EXPECT_TRUE(mode & FMOD_LOOP_OFF);  // a one-shot never loops

  // The short one ends; the next update frees its record.
  manager->GetSystem()->mixBlocks(2);
  manager->Update();
  ASSERT_EQ(source->GetOneShots().size(), 1u);
  EXPECT_EQ(source->GetOneShots()[0]->channel, shot);
  source->Stop();
  EXPECT_TRUE(source->GetOneShots().empty());
  bool playing = true;
  EXPECT_EQ(shot->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
}

TEST_F(AudioSourceTest, EveryChannelOfAStepTakesTheSameVelocity) {
  AudioClip* clip = NewClip(44100 * 4);
  AudioSource* source = NewSource(clip, Vector3f(0, 0, 0));
  source->Play();
  manager->Update();
  source->PlayOneShot(*clip);
  source->PlayOneShot(*clip);
  Transform* transform = source->QueryComponent<Transform>();
  transform->SetPosition(Vector3f(3, 0, 0));
  manager->Update();
  for (FMOD::Channel* channel : {source->GetOneShots()[0]->channel,
                                 source->GetOneShots()[1]->channel, source->GetChannel()}) {
    FMOD_VECTOR position, velocity;
    channel->get3DAttributes(&position, &velocity);
    EXPECT_FLOAT_EQ(position.x, 3.0f);
    EXPECT_FLOAT_EQ(velocity.x, 3.0f);  // no time manager: an inverse step of 1
  }
}

TEST_F(AudioSourceTest, PanLevelAndSpreadFollowTheListenerDistance) {
  Korva::GameObject* ear = NewObject<Korva::GameObject>();
  Transform* earTransform = NewObject<Transform>();
  earTransform->Reset();
  ear->AttachComponent(*earTransform);
  AudioListener* listener = NewObject<AudioListener>();
  ear->AttachComponent(*listener);
  ear->Activate();
  listener->AwakeFromLoad(0);
  objects.push_back(ear);

  AudioClip* clip = NewClip(44100 * 4);
  AudioSource* source = NewSource(clip, Vector3f(5, 0, 0));
  source->SetMaxDistance(10.0f);
  const Keyframe level[] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
  source->GetPanLevelCurve().SetKeysSorted(level, 2);
  const Keyframe spread[] = {Keyframe(0.0f, 0.25f)};
  source->GetSpreadCurve().SetKeysSorted(spread, 1);
  source->Play();
  manager->Update();
  // The kit keeps what it was given; read back the rendered effect through the pan level: at
  // half the maximum distance the pan-level curve gives 0.5.
  float panLevel = -1, spreadAngle = -1;
  source->GetChannel()->get3DPanLevel(&panLevel);
  source->GetChannel()->get3DSpread(&spreadAngle);
  EXPECT_NEAR(panLevel, 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(spreadAngle, 90.0f);
}

TEST_F(AudioSourceTest, TheGamePausePausesAndResumesSourcesAndOneShots) {
  AudioClip* clip = NewClip(44100 * 4);
  AudioSource* playing = NewSource(clip);
  AudioSource* stopped = NewSource(clip);
  playing->Play();
  stopped->Play();
  manager->Update();
  playing->PlayOneShot(*clip);
  manager->SetPause(true);
  EXPECT_TRUE(manager->IsPausedListed(*playing));
  EXPECT_TRUE(Paused(playing->GetChannel()));
  EXPECT_TRUE(Paused(playing->GetOneShots()[0]->channel));
  stopped->Stop();  // stopped during the pause: stays stopped
  manager->SetPause(false);
  EXPECT_TRUE(manager->IsPlayingListed(*playing));
  EXPECT_FALSE(Paused(playing->GetChannel()));
  EXPECT_FALSE(Paused(playing->GetOneShots()[0]->channel));
  EXPECT_FALSE(stopped->IsPlaying());
  EXPECT_FALSE(manager->IsPausedListed(*stopped));
}

TEST_F(AudioSourceTest, ScriptFiltersProcessTheWetGroupAndCanBeTheSound) {
  AudioClip* clip = NewClip(44100 * 4);
  AudioSource* source = NewSource(clip);
  Behaviour* reader = NewScriptBehaviour();
  source->GetGameObject().AttachComponent(*reader);
  FakeScriptHost::reader = reader;
  source->Play();
  AudioCustomFilter* filter = FakeScriptHost::Filter(*reader, false);
  ASSERT_NE(filter, nullptr);
  FMOD::DSP* dsp = filter->GetDSP();
  ASSERT_NE(dsp, nullptr);
  bool bypass = false;
  dsp->getBypass(&bypass);
  EXPECT_TRUE(bypass);  // until the script behaviour is enabled

  // The filter's read callback: the block goes through the script unless it is disabled or it
  // throws, and then passes unchanged.
  std::vector<float> in(2048, 0.5f), out(2048, 7.0f);
  FMOD_DSP_STATE state = {dsp, filter};
  FakeScriptHost::gain = 2.0f;
  AudioCustomFilter::ReadCallback(&state, in.data(), out.data(), 1024, 2, 2);
  EXPECT_EQ(out[2047], 1.0f);
  EXPECT_EQ(FakeScriptHost::channelsSeen, 2);
  FakeScriptHost::throws = true;
  AudioCustomFilter::ReadCallback(&state, in.data(), out.data(), 1024, 2, 2);
  EXPECT_EQ(out[0], 0.5f);
  FakeScriptHost::throws = false;
  reader->SetEnabled(false);
  AudioCustomFilter::ReadCallback(&state, in.data(), out.data(), 1024, 2, 2);
  EXPECT_EQ(out[0], 0.5f);
  reader->SetEnabled(true);

  // A source without a clip plays the filter as its sound; releasing the filter stops it.
  AudioSource* generator = NewSource(nullptr);
  Behaviour* generatorReader = NewScriptBehaviour();
  generator->GetGameObject().AttachComponent(*generatorReader);
  FakeScriptHost::reader = generatorReader;
  generator->Play();
  ASSERT_NE(generator->GetChannel(), nullptr);
  AudioCustomFilter* generatorFilter = FakeScriptHost::Filter(*generatorReader, false);
  EXPECT_EQ(generatorFilter->GetPlayingSource(), generator);
  FMOD_MODE mode = 0;
  generator->GetChannel()->getMode(&mode);
  EXPECT_TRUE(mode & FMOD_3D);
  generatorFilter->ReleaseDSP();
  EXPECT_EQ(generator->GetChannel(), nullptr);
  EXPECT_EQ(generatorFilter->GetPlayingSource(), nullptr);

  // Without a clip or a filter a source plays nothing and says nothing.
  LogCapture log;
  AudioSource* silent = NewSource(nullptr);
  silent->Play();
  EXPECT_EQ(silent->GetChannel(), nullptr);
  EXPECT_TRUE(log.Records().empty());
}

TEST_F(AudioSourceTest, AFinishedStreamInstanceIsReusedAndItsFormerSourceLetsGo) {
  AudioClip* clip = NewObject<AudioClip>();
  objects.push_back(clip);
  const std::vector<UInt8> file = ConstantWav(256, 44100);
  clip->GetAudioData().assign(file.data(), file.data() + file.size());
  clip->SetType(FMOD_SOUND_TYPE_OGGVORBIS);
  clip->SetStreamMode(1);
  clip->AwakeFromLoad(0);
  AudioSource* first = NewSource(clip);
  first->Play();
  manager->Update();
  manager->GetSystem()->mixBlocks(2);  // the stream ends
  AudioSource* second = NewSource(clip);
  EXPECT_FALSE(first->IsPlaying());
  second->Play();
  EXPECT_NE(second->GetChannel(), nullptr);
  EXPECT_EQ(clip->GetStreamInstanceCount(), 1u);
  manager->Update();  // the first source forgets the handle the kit has freed
  EXPECT_EQ(first->GetChannel(), nullptr);
  EXPECT_TRUE(second->IsPlaying());
}

}  // namespace
