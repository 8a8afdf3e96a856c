// The audio manager over the real kit (no drivers: the no-sound output, pump mode): its stored
// form, start-up and output selection, restart, sound creation with the format retry, the device
// callback; and the listener's 3D update and update step.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AudioTestKit.h"
#include "LogCapture.h"
#include "ObjectModelTestSetup.h"
#include "TransferTestSupport.h"
#include "audio/AudioClasses.h"
#include "audio/AudioListener.h"
#include "audio/AudioManager.h"
#include "audiokit/ChannelGroup.h"
#include "audiokit/Sound.h"
#include "audiokit/System.h"
#include "baseclasses/GameObject.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "serialize/TypeTreeTransfer.h"

namespace {

// Runs a manager against the kit and reads results back from the kit itself, so a value the
// manager merely stores cannot pass for one it applied. SetUp changes the kit's shared settings
// before a test creates its manager, because the start-up tests depend on them. The kit tests set
// fields first, then call StartAudioKit or AwakeFromLoad, and query GetSystem() afterwards.
// TearDown destroys the scene objects while the managers still exist and restores the settings
// last.
class AudioManagerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartObjectModelForTests(&audiotest::RegisterClasses); }
  void SetUp() override {
    // Taken before the two changes below, which write through a reference into settings shared
    // with other tests.
    saved = FMOD::GetKitSettings();
    FMOD::GetKitSettings().driverCount = 0;
    FMOD::GetKitSettings().pumped = true;
  }
  void TearDown() override {
    // Scene objects go first: a listener still registered with the manager is then destroyed while
    // that manager is alive.
    for (Object* object : objects) DestroyObjectNow(object);
    DestroyAllGameManagers();
    FMOD::GetKitSettings() = saved;
  }
  // Puts the manager in its context slot but does not start the kit, so a test can still set
  // fields that count at start-up. It is not added to objects; DestroyAllGameManagers or the test
  // itself destroys it.
  AudioManager* NewManager() {
    AudioManager* manager = NewObject<AudioManager>();
    SetManagerInContext(kAudioManagerSlot, manager);
    return manager;
  }
  // The object comes back inactive, and a test that needs it active must call Activate. Parenting
  // goes through the transforms, so a parent must have a Transform, as the objects made here do.
  Korva::GameObject* NewSceneObject(Korva::GameObject* parent = nullptr) {
    Korva::GameObject* object = NewObject<Korva::GameObject>();
    Transform* transform = NewObject<Transform>();
    transform->Reset();
    object->AttachComponent(*transform);
    if (parent) transform->SetParent(parent->QueryComponent<Transform>());
    objects.push_back(object);
    return object;
  }

  FMOD::KitSettings saved;
  std::vector<Object*> objects;
};

TEST_F(AudioManagerTest, StoresSixFieldsOfFourBytes) {
  AudioManager* manager = NewManager();
  manager->SetVolume(0.5f);
  manager->SetDefaultSpeakerMode(5);
  manager->SetDSPBufferSize(512);
  const transfer_test::Bytes bytes = transfer_test::WriteBytes(*manager);
  // Fatal on a mismatch, because the copies below read 24 bytes: four floats at offset 0, then two
  // integers at offset 16.
  ASSERT_EQ(bytes.size(), 24u);
  float floats[4];
  SInt32 ints[2];
  std::memcpy(floats, bytes.data(), 16);
  std::memcpy(ints, bytes.data() + 16, 8);
  EXPECT_EQ(floats[0], 0.5f);
  // This value and the next two were not set above, so they pin the defaults.
  EXPECT_EQ(floats[1], 1.0f);
  EXPECT_EQ(floats[2], 347.0f);
  EXPECT_EQ(floats[3], 1.0f);
  EXPECT_EQ(ints[0], 5);
  EXPECT_EQ(ints[1], 512);
  TypeTree root;
  GenerateTypeTree(*manager, &root);
  EXPECT_EQ(root.m_Type, "AudioManager");
  EXPECT_EQ(root.m_ByteSize, 24);
  const char* names[] = {"m_Volume",       "Rolloff Scale",        "m_SpeedOfSound",
                         "Doppler Factor", "Default Speaker Mode", "m_DSPBufferSize"};
  const char* types[] = {"float", "float", "float", "float", "SInt32", "int"};
  ASSERT_EQ(root.m_Children.size(), 6u);
  size_t i = 0;
  // Names and types are compared by position, so swapping two fields fails here even though the
  // total stays 24 bytes.
  for (const TypeTree& child : root.m_Children) {
    EXPECT_EQ(child.m_Name, names[i]);
    EXPECT_EQ(child.m_Type, types[i]);
    EXPECT_EQ(child.m_MetaFlag, i == 0 ? 0x800 : 0) << names[i];
    ++i;
  }
  // Created without NewManager, so the context slot keeps the first manager; the test must destroy
  // this one itself.
  AudioManager* read = NewObject<AudioManager>();
  transfer_test::ReadBytes(bytes, *read);
  EXPECT_EQ(read->GetDSPBufferSize(), 512);
  DestroyObjectNow(read);
}

TEST_F(AudioManagerTest, StartsOnTheNoSoundOutputWithoutADriver) {
  struct Case {
    int wanted, panel, inUse;
    int bufferSize;
    unsigned expectedLength;
  } cases[] = {
      {2, 2, 2, 0, 1024},     // the kit's default buffer
      {5, 2, 2, 1024, 1024},  // lowered to the driver's mode
      {7, 2, 7, 512, 512},    // the matrix mode is never lowered
      {1, 5, 1, 0, 1024},
  };
  // Each round needs a fresh manager, and the panel mode must be set before the start that reads
  // it. With 5 wanted and 2 on the panel the kit runs in 2; with 1 wanted and 5 on the panel it
  // stays at 1, so a mode is lowered but not raised.
  for (const Case& c : cases) {
    FMOD::GetKitSettings().controlPanelSpeakerMode = FMOD_SPEAKERMODE(c.panel);
    AudioManager* manager = NewManager();
    manager->SetDefaultSpeakerMode(c.wanted);
    manager->SetDSPBufferSize(c.bufferSize);
    LogCapture log;
    ASSERT_TRUE(manager->StartAudioKit());
    EXPECT_TRUE(log.Records().empty());
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    manager->GetSystem()->getOutput(&output);
    EXPECT_EQ(output, FMOD_OUTPUTTYPE_NOSOUND);
    FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_RAW;
    manager->GetSystem()->getSpeakerMode(&mode);
    EXPECT_EQ(mode, c.inUse) << c.wanted << " " << c.panel;
    unsigned length = 0;
    int count = 0;
    manager->GetSystem()->getDSPBufferSize(&length, &count);
    EXPECT_EQ(length, c.expectedLength);
    EXPECT_EQ(count, 4);
    // In the second case this gives 5 although the kit itself reports 2.
    EXPECT_EQ(manager->GetSpeakerModeInUse(), c.wanted);  // in use = wanted once started
    EXPECT_EQ(manager->GetClipBufferLength(), 4096);
    // Follows the kit's block length: 1024 gives 8192 and 512 gives 4096, while the clip buffer
    // length above stays 4096 in every case.
    EXPECT_EQ(manager->GetFilterBufferLength(), int(c.expectedLength) * 8);
    EXPECT_EQ(manager->GetSessionCategory(), 1);
    EXPECT_TRUE(manager->GetSessionMixWithOthers());
    ASSERT_NE(manager->GetMasterGroup(), nullptr);
    FMOD::ChannelGroup* parent = nullptr;
    manager->GetSecondGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetMasterGroup());
    unsigned streamSize = 0;
    manager->GetSystem()->getStreamBufferSize(&streamSize, nullptr);
    EXPECT_EQ(streamSize, 64000u);
    DestroyObjectNow(manager);
  }
}

TEST_F(AudioManagerTest, AwakeAppliesTheSettingsAndRestartsOnANewSpeakerMode) {
  // A panel mode wide enough for quad; with a narrower one the restart below would be lowered and
  // the output count would not reach 4.
  FMOD::GetKitSettings().controlPanelSpeakerMode = FMOD_SPEAKERMODE_7POINT1;
  AudioManager* manager = NewManager();
  manager->SetVolume(0.25f);
  manager->SetDopplerFactor(2.0f);
  manager->SetRolloffScale(3.0f);
  // Starts the kit as well as applying the fields; nothing has called StartAudioKit before.
  manager->AwakeFromLoad(0);
  ASSERT_NE(manager->GetSystem(), nullptr);
  float volume = 0;
  manager->GetMasterGroup()->getVolume(&volume);
  EXPECT_EQ(volume, 0.25f);
  float doppler = 0, distance = 0, rolloff = 0;
  manager->GetSystem()->get3DSettings(&doppler, &distance, &rolloff);
  EXPECT_EQ(doppler, 2.0f);
  EXPECT_EQ(distance, 1.0f);
  EXPECT_EQ(rolloff, 3.0f);
  // A new wanted mode restarts the kit with it.
  int outputs = 0;
  manager->GetSystem()->getSoftwareFormat(nullptr, nullptr, &outputs, nullptr, nullptr);
  EXPECT_EQ(outputs, 2);
  manager->SetDefaultSpeakerMode(FMOD_SPEAKERMODE_QUAD);
  manager->AwakeFromLoad(0);
  EXPECT_EQ(manager->GetSpeakerModeInUse(), FMOD_SPEAKERMODE_QUAD);
  manager->GetSystem()->getSoftwareFormat(nullptr, nullptr, &outputs, nullptr, nullptr);
  EXPECT_EQ(outputs, 4);
  // The group is asked for again after the restart instead of keeping an earlier pointer, and the
  // volume must have been applied anew.
  manager->GetMasterGroup()->getVolume(&volume);
  EXPECT_EQ(volume, 0.25f);
}

TEST_F(AudioManagerTest, SoundsRetryAFormatErrorAsMpegAndKeepFailuresQuietly) {
  AudioManager* manager = NewManager();
  manager->AwakeFromLoad(0);
  // A WAV stream suggested as MPEG asks the Audio Queue codec first, which the kit refuses.
  std::vector<uint8_t> wav = {'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W', 'A', 'V', 'E',
                              'f',  'm',  't', ' ', 16,   0,    0, 0, 1,   0,   1,   0,
                              0x44, 0xAC, 0,   0,   0x88, 0x58, 1, 0, 2,   0,   16,  0,
                              'd',  'a',  't', 'a', 4,    0,    0, 0, 1,   0,   2,   0};
  FMOD_CREATESOUNDEXINFO info = {};
  info.cbsize = sizeof(info);
  // Memory data has no end mark, so the kit needs the length: 44 header bytes plus two 16-bit
  // samples make 48.
  info.length = unsigned(wav.size());
  info.suggestedsoundtype = FMOD_SOUND_TYPE_MPEG;
  FMOD::Sound* stream = manager->CreateSound(reinterpret_cast<const char*>(wav.data()), info,
                                             FMOD_OPENMEMORY | FMOD_CREATESTREAM, false);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(info.suggestedsoundtype, FMOD_SOUND_TYPE_MPEG);  // the retry's type
  // The structure was zeroed and the test never set this field, so the value shows that
  // CreateSound changes the caller's structure when it retries.
  EXPECT_EQ(info.audioqueuepolicy, FMOD_AUDIOQUEUE_CODECPOLICY_SOFTWAREONLY);
  FMOD_MODE mode = 0;
  stream->getMode(&mode);
  EXPECT_TRUE(mode & FMOD_LOOP_OFF);
  FMOD::Channel* channel = manager->PlaySound(stream, true);
  EXPECT_NE(channel, nullptr);

  std::vector<uint8_t> junk(64, 0x11);
  // The same structure is reused, so it still carries the MPEG type and the software-only policy
  // left by the first call.
  info.length = unsigned(junk.size());
  LogCapture log;
  EXPECT_EQ(manager->CreateSound(reinterpret_cast<const char*>(junk.data()), info, FMOD_OPENMEMORY,
                                 false),
            nullptr);
  // A failed creation gives null and logs nothing; the caller learns the reason from the stored
  // error code and text.
  EXPECT_TRUE(log.Records().empty());
  EXPECT_EQ(manager->GetLastErrorCode(), FMOD_ERR_FORMAT);
  EXPECT_EQ(manager->GetLastErrorText(), "Unsupported file or audio format.");
}

TEST_F(AudioManagerTest, DeviceListChangesSelectTheFirstDriver) {
  AudioManager* manager = NewManager();
  manager->AwakeFromLoad(0);
  EXPECT_EQ(manager->GetSystem()->notifyDeviceListChanged(), FMOD_OK);
  // Starts at -1 so that 0 can only come from the kit. Driver 0 is selected even though the driver
  // count is 0.
  int driver = -1;
  manager->GetSystem()->getDriver(&driver);
  EXPECT_EQ(driver, 0);
  EXPECT_EQ(
      AudioSystemCallback(manager->GetSystem(), FMOD_SYSTEM_CALLBACKTYPE(3), nullptr, nullptr),
      FMOD_OK);
}

TEST_F(AudioManagerTest, ListenerVelocityAndOrientationReachTheKit) {
  AudioManager* manager = NewManager();
  manager->AwakeFromLoad(0);
  Korva::GameObject* object = NewSceneObject();
  Transform* transform = object->QueryComponent<Transform>();
  // Set before the listener wakes, so that its last position starts here and not at the origin,
  // which would add a false jump to the first velocity.
  transform->SetPosition(Vector3f(1, 2, 3));
  AudioListener* listener = NewObject<AudioListener>();
  object->AttachComponent(*listener);
  object->Activate();
  listener->AwakeFromLoad(0);
  EXPECT_EQ(manager->GetFirstListener(), listener);
  EXPECT_EQ(listener->GetLastPosition(), Vector3f(1, 2, 3));  // measured from enabling time
  transform->SetPosition(Vector3f(2, 2, 3));
  // Turns forward from (0, 0, 1) to (1, 0, 0) and leaves up unchanged, which the checks below rely
  // on.
  transform->SetRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f));  // 90 degrees about y
  // Velocity is the move since the last position times the inverse step: (2 - 1) * 1 = 1 along x.
  manager->Update();
  EXPECT_EQ(listener->GetUpdateStep(), 2);
  FMOD_VECTOR position, velocity, forward, up;
  manager->GetSystem()->get3DListenerAttributes(0, &position, &velocity, &forward, &up);
  EXPECT_FLOAT_EQ(position.x, 2);
  EXPECT_FLOAT_EQ(velocity.x, 1);  // no time manager: an inverse step of 1
  EXPECT_NEAR(forward.x, 1, 1e-5);
  EXPECT_NEAR(forward.z, 0, 1e-5);
  EXPECT_NEAR(up.y, 1, 1e-5);
  // The first update stored the new position, so this one measures no movement.
  manager->Update();
  manager->GetSystem()->get3DListenerAttributes(0, nullptr, &velocity, nullptr, nullptr);
  EXPECT_FLOAT_EQ(velocity.x, 0);  // did not move
  // Disabling takes the listener off the manager's list, without the object being destroyed.
  listener->SetEnabled(false);
  EXPECT_EQ(manager->GetFirstListener(), nullptr);
}

TEST_F(AudioManagerTest, UpdateStepFollowsARigidbodyOnTheObjectOrAnAncestor) {
  Korva::GameObject* root = NewSceneObject();
  Korva::GameObject* child = NewSceneObject(root);
  Korva::GameObject* alone = NewSceneObject();
  EXPECT_EQ(AudioManager::SelectUpdateStep(*child), 2);
  // Created by class number and attached through the component base, so the test needs no
  // Rigidbody type.
  Object* body = Object::CreateObjectOfClass(54, 0, kMemBaseObject, kCreateObjectLocked);
  root->AttachComponent(*static_cast<Korva::Component*>(body));
  // The body sits on the root only, so the child gets step 1 through its parent; the unrelated
  // object below keeps 2.
  EXPECT_EQ(AudioManager::SelectUpdateStep(*child), 1);
  EXPECT_EQ(AudioManager::SelectUpdateStep(*root), 1);
  EXPECT_EQ(AudioManager::SelectUpdateStep(*alone), 2);
}

}  // namespace
