// Built-in reverb filters and reverb zones over the real kit (pump mode, no drivers): the
// reverb filter's stored order and clamps, presets reaching the DSP, bypass following the
// enabled state, and the zones' kit reverbs with preset or own properties.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AudioTestKit.h"
#include "ObjectModelTestSetup.h"
#include "TransferTestSupport.h"
#include "audio/AudioClasses.h"
#include "audio/AudioManager.h"
#include "audio/AudioReverbFilter.h"
#include "audio/AudioReverbZone.h"
#include "audio/ReverbPresets.h"
#include "audiokit/DSP.h"
#include "audiokit/Reverb.h"
#include "audiokit/System.h"
#include "baseclasses/GameObject.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "serialize/TypeTreeTransfer.h"

namespace {

// Components here need a game object with a position around them, while the storage test uses a
// bare filter without one.
class AudioFilterTest : public audiotest::AudioKitTest {
 protected:
  // Assembles a live component: the transform is attached first, then the component, and
  // activation comes last so that it sees the final position and enabled state. Only the game
  // object is added to objects, not its components.
  template <class T>
  T* NewComponent(bool enabled, Vector3f position = Vector3f(0, 0, 0)) {
    Korva::GameObject* object = NewObject<Korva::GameObject>();
    Transform* transform = NewObject<Transform>();
    transform->Reset();
    transform->SetPosition(position);
    object->AttachComponent(*transform);
    T* component = NewObject<T>();
    component->Reset();
    component->SetEnabled(enabled);
    object->AttachComponent(*component);
    object->Activate();
    objects.push_back(object);
    return component;
  }
  // Reads the parameters back from the kit in its own index order. The count is that of the SFX
  // reverb, so pass no other kind of DSP.
  static std::vector<float> Parameters(FMOD::DSP* dsp) {
    std::vector<float> values(FMOD_DSP_SFXREVERB_COUNT);
    for (int i = 0; i < FMOD_DSP_SFXREVERB_COUNT; ++i) dsp->getParameter(i, &values[size_t(i)]);
    return values;
  }
};

// The tree check fixes the field order, the byte check confirms the place of the reflections
// delay, and the read shows out-of-range values being limited.
TEST_F(AudioFilterTest, ReverbFilterStoresTheReflectionsDelayLastAndClampsOnLoading) {
  AudioReverbFilter* filter = NewObject<AudioReverbFilter>();
  objects.push_back(filter);
  filter->Reset();
  TypeTree root;
  GenerateTypeTree(*filter, &root);
  EXPECT_EQ(root.m_Type, "AudioReverbFilter");
  const char* names[] = {"m_GameObject",       "m_Enabled",     "m_DryLevel",    "m_Room",
                         "m_RoomHF",           "m_RoomRolloff", "m_DecayTime",   "m_DecayHFRatio",
                         "m_ReflectionsLevel", "m_ReverbLevel", "m_ReverbDelay", "m_Diffusion",
                         "m_Density",          "m_HFReference", "m_RoomLF",      "m_LFReference",
                         "m_ReflectionsDelay", "m_ReverbPreset"};
  ASSERT_EQ(root.m_Children.size(), std::size(names));
  size_t i = 0;
  for (const TypeTree& child : root.m_Children) {
    EXPECT_EQ(child.m_Name, names[i]);
    // The first two entries are the object link and the enabled flag. The 16 after them are the
    // filter's own: 15 floats, then the preset as an int.
    if (i >= 2) {
      EXPECT_EQ(child.m_MetaFlag, 0) << names[i];
      EXPECT_EQ(child.m_Type, i == 17 ? "int" : "float") << names[i];
    }
    ++i;
  }

  // 25 and 12000 lie above the limits of 20 and 10000 expected after CheckConsistency. The delay
  // of 5 is within range and has to come through unchanged.
  filter->m_DecayTime = 25.0f;
  filter->m_LFReference = 12000.0f;
  filter->m_ReflectionsDelay = 5.0f;
  const transfer_test::Bytes bytes = transfer_test::WriteBytes(*filter);
  ASSERT_EQ(bytes.size(), 12u + 16 * 4);
  float delay = 0;
  // 14 four-byte fields lie between the 12 leading bytes and the delay, which puts it at offset
  // 68. memcpy reads it without assuming float alignment in the byte buffer.
  std::memcpy(&delay, bytes.data() + 12 + 14 * 4, 4);
  EXPECT_EQ(delay, 5.0f);
  AudioReverbFilter* read = NewObject<AudioReverbFilter>();
  objects.push_back(read);
  transfer_test::ReadBytes(bytes, *read);
  read->CheckConsistency();
  EXPECT_EQ(read->m_DecayTime, 20.0f);
  EXPECT_EQ(read->m_LFReference, 10000.0f);
  EXPECT_EQ(read->m_ReflectionsDelay, 5.0f);
}

TEST_F(AudioFilterTest, PresetsAndOwnValuesReachTheReverbDSP) {
  AudioReverbFilter* filter = NewComponent<AudioReverbFilter>(false);
  filter->m_DryLevel = -500.0f;
  filter->m_ReflectionsDelay = 0.05f;
  filter->m_ReverbPreset = 23;  // underwater
  // Taken while the filter is still disabled; the same DSP pointer is used to the end of the test,
  // through enabling and disabling.
  FMOD::DSP* dsp = filter->GetDSP();
  ASSERT_NE(dsp, nullptr);
  bool bypass = false;
  dsp->getBypass(&bypass);
  EXPECT_TRUE(bypass);  // made while disabled

  // Enabling lifts the bypass and also copies the preset into the filter's own fields, replacing
  // what they held. The dry level and reflections delay are not part of that and keep the values
  // set above.
  filter->SetEnabled(true);
  dsp->getBypass(&bypass);
  EXPECT_FALSE(bypass);
  EXPECT_EQ(filter->m_Room, -1000.0f);
  EXPECT_EQ(filter->m_RoomHF, -4000.0f);
  EXPECT_EQ(filter->m_DecayTime, 1.49f);
  EXPECT_EQ(filter->m_ReflectionsLevel, -449.0f);
  EXPECT_EQ(filter->m_ReverbLevel, 1700.0f);
  const std::vector<float> sent = Parameters(dsp);
  // This is the DSP's order, not the stored one: the reflections delay is at index 6 here but near
  // the end in the file. The -500 and 0.05 are the filter's own values between the preset's.
  const std::vector<float> expected = {-500, -1000,  -4000, 1.49f, 0.10f, -449, 0.05f,
                                       1700, 0.011f, 100,   100,   5000,  0,    250};
  EXPECT_EQ(sent, expected);

  // 27: the stored values go as they are.
  filter->m_ReverbPreset = 27;
  filter->m_Room = -2000.0f;
  // Assigning a field changes only the filter; Update is what sends the values on to the DSP.
  filter->Update();
  EXPECT_EQ(Parameters(dsp)[1], -2000.0f);
  filter->SetEnabled(false);
  dsp->getBypass(&bypass);
  EXPECT_TRUE(bypass);
}

TEST_F(AudioFilterTest, ZonesGiveTheKitAPresetOrTheirOwnValues) {
  // Preset 0 is the off entry, with environment -1. Entry i has environment i - 1, so 1 maps to 0.
  // Number 27 has no entry, because it stands for the component's own values.
  const FMOD_REVERB_PROPERTIES* off = GetReverbPreset(0);
  ASSERT_NE(off, nullptr);
  EXPECT_EQ(off->Environment, -1);
  EXPECT_EQ(off->Flags, 0x33fu);
  EXPECT_EQ(GetReverbPreset(27), nullptr);
  EXPECT_EQ(GetReverbPreset(-1), nullptr);
  for (int i = 1; i < kReverbPresetCount; ++i) EXPECT_EQ(GetReverbPreset(i)->Environment, i - 1);
  static_assert(sizeof(FMOD_REVERB_PROPERTIES) == 80, "the kit's 80-byte property record");

  AudioReverbZone* zone = NewComponent<AudioReverbZone>(true, Vector3f(1, 2, 3));
  zone->m_ReverbPreset = 27;
  zone->m_Room = -123;
  zone->m_DecayTime = 2.5f;
  zone->m_Density = 40.0f;
  // The object was already activated in NewComponent, before these fields were set, so this call
  // follows them to bring the kit's reverb up to date.
  zone->Activate();
  FMOD::Reverb* reverb = zone->GetReverb();
  ASSERT_NE(reverb, nullptr);
  zone->Activate();
  EXPECT_EQ(zone->GetReverb(), reverb);  // created once
  FMOD_REVERB_PROPERTIES properties;
  reverb->getProperties(&properties);
  EXPECT_EQ(properties.Room, -123);
  EXPECT_EQ(properties.DecayTime, 2.5f);
  EXPECT_EQ(properties.Density, 40.0f);
  // The environment and flags are not taken from the zone's settings; they equal those of preset 0
  // checked above.
  EXPECT_EQ(properties.Environment, -1);
  EXPECT_EQ(properties.Flags, 0x33fu);
  EXPECT_EQ(properties.ModulationTime, 0.25f);
  FMOD_VECTOR position;
  float minDistance = 0, maxDistance = 0;
  reverb->get3DAttributes(&position, &minDistance, &maxDistance);
  // The y of the position given to NewComponent, which shows that the reverb is placed at the
  // object's transform.
  EXPECT_EQ(position.y, 2.0f);
  EXPECT_EQ(maxDistance, zone->m_MaxDistance);
  bool active = false;
  reverb->getActive(&active);
  EXPECT_TRUE(active);

  zone->m_ReverbPreset = 11;  // the hangar, whatever the own values
  zone->UpdateReverb();
  reverb->getProperties(&properties);
  // Comparing the whole record would expose any own value, such as the room of -123, that still
  // leaked into the preset.
  EXPECT_EQ(0, std::memcmp(&properties, GetReverbPreset(11), sizeof(properties)));

  // The manager's shutdown releases every zone's reverb.
  manager->ShutdownAudioKit();
  // The zone has to forget its pointer as well, or it would keep using a reverb that went away
  // with the kit.
  EXPECT_EQ(zone->GetReverb(), nullptr);
}

}  // namespace
