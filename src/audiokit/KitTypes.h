// The audio kit's plain types: result codes, mode flags, sound types and formats, speaker modes,
// the create-info and DSP records and the callbacks the kit makes into the engine.
#pragma once

#include <cstdint>

namespace FMOD {
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class Reverb;
}  // namespace FMOD

// Every operation returns one of these; 0 is success. The values the engine tests are fixed
// (format error 25, invalid handle 36); the rest are the kit's own.
enum FMOD_RESULT : int {
  FMOD_OK = 0,
  FMOD_ERR_UNINITIALIZED = 1,
  FMOD_ERR_INITIALIZED = 2,
  FMOD_ERR_INVALID_PARAM = 3,
  FMOD_ERR_MEMORY = 4,
  FMOD_ERR_CHANNEL_ALLOC = 5,
  FMOD_ERR_FILE_NOTFOUND = 6,
  FMOD_ERR_FILE_BAD = 7,
  FMOD_ERR_UNSUPPORTED = 8,
  FMOD_ERR_OUTPUT_INIT = 9,
  FMOD_ERR_NULL_HANDLE = 10,
  FMOD_ERR_NOT_LOCKABLE = 11,
  FMOD_ERR_DSP_IN_USE = 12,
  FMOD_ERR_USER_CALLBACK = 13,
  FMOD_ERR_FORMAT = 25,
  FMOD_ERR_INVALID_HANDLE = 36,
};

// The kit's error-text table: a fixed English text for every result.
const char* FMOD_ErrorString(FMOD_RESULT result);

struct FMOD_VECTOR {
  float x, y, z;
};

typedef unsigned int FMOD_MODE;
// Mode flags. Loop, 2D and 3D values are the ones the engine passes and tests.
constexpr FMOD_MODE FMOD_DEFAULT = 0;
constexpr FMOD_MODE FMOD_LOOP_OFF = 0x1;
constexpr FMOD_MODE FMOD_LOOP_NORMAL = 0x2;
constexpr FMOD_MODE FMOD_LOOP_BIDI = 0x4;
constexpr FMOD_MODE FMOD_2D = 0x8;
constexpr FMOD_MODE FMOD_3D = 0x10;
constexpr FMOD_MODE FMOD_HARDWARE = 0x20;
constexpr FMOD_MODE FMOD_SOFTWARE = 0x40;
constexpr FMOD_MODE FMOD_CREATESTREAM = 0x80;
constexpr FMOD_MODE FMOD_CREATESAMPLE = 0x100;
constexpr FMOD_MODE FMOD_CREATECOMPRESSEDSAMPLE = 0x200;
constexpr FMOD_MODE FMOD_OPENUSER = 0x400;
constexpr FMOD_MODE FMOD_OPENMEMORY = 0x800;
constexpr FMOD_MODE FMOD_OPENRAW = 0x1000;
constexpr FMOD_MODE FMOD_MPEGSEARCH = 0x2000;
constexpr FMOD_MODE FMOD_3D_CUSTOMROLLOFF = 0x4000;

typedef unsigned int FMOD_TIMEUNIT;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_MS = 1;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_PCM = 2;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_PCMBYTES = 4;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_RAWBYTES = 8;

enum FMOD_SOUND_TYPE : int {
  FMOD_SOUND_TYPE_UNKNOWN = 0,
  FMOD_SOUND_TYPE_AIFF = 2,
  FMOD_SOUND_TYPE_GCADPCM = 9,
  FMOD_SOUND_TYPE_IT = 10,
  FMOD_SOUND_TYPE_MOD = 12,
  FMOD_SOUND_TYPE_MPEG = 13,
  FMOD_SOUND_TYPE_OGGVORBIS = 14,
  FMOD_SOUND_TYPE_RAW = 15,
  FMOD_SOUND_TYPE_S3M = 17,
  FMOD_SOUND_TYPE_USER = 18,
  FMOD_SOUND_TYPE_WAV = 20,
  FMOD_SOUND_TYPE_XM = 21,
  FMOD_SOUND_TYPE_XMA = 22,
  FMOD_SOUND_TYPE_AUDIOQUEUE = 24,
};

enum FMOD_SOUND_FORMAT : int {
  FMOD_SOUND_FORMAT_NONE = 0,
  FMOD_SOUND_FORMAT_PCM8 = 1,  // signed
  FMOD_SOUND_FORMAT_PCM16 = 2,
  FMOD_SOUND_FORMAT_PCM24 = 3,  // packed little-endian
  FMOD_SOUND_FORMAT_PCM32 = 4,
  FMOD_SOUND_FORMAT_PCMFLOAT = 5,
};

// Bytes of one sample of a format (0 for none).
int FMOD_BytesPerSample(FMOD_SOUND_FORMAT format);

// Output channels per speaker mode: raw 2, mono 1, stereo 2, quad 4, surround 5, 5.1 6, 7.1 8,
// matrix-encoded surround-in-stereo 2.
enum FMOD_SPEAKERMODE : int {
  FMOD_SPEAKERMODE_RAW = 0,
  FMOD_SPEAKERMODE_MONO = 1,
  FMOD_SPEAKERMODE_STEREO = 2,
  FMOD_SPEAKERMODE_QUAD = 3,
  FMOD_SPEAKERMODE_SURROUND = 4,
  FMOD_SPEAKERMODE_5POINT1 = 5,
  FMOD_SPEAKERMODE_7POINT1 = 6,
  FMOD_SPEAKERMODE_SRS5_1_MATRIX = 7,
};
int FMOD_SpeakerModeChannels(FMOD_SPEAKERMODE mode);

// Outputs. 2 is the no-sound output the engine selects without a driver; the others are the
// kit's own sinks.
enum FMOD_OUTPUTTYPE : int {
  FMOD_OUTPUTTYPE_AUTODETECT = 0,
  FMOD_OUTPUTTYPE_NOSOUND = 2,
  FMOD_OUTPUTTYPE_WAVWRITER = 3,
  FMOD_OUTPUTTYPE_SDL = 4,
};

typedef unsigned int FMOD_CAPS;
constexpr FMOD_CAPS FMOD_CAPS_NONE = 0;
constexpr FMOD_CAPS FMOD_CAPS_OUTPUT_MULTICHANNEL = 0x2;

typedef int FMOD_CHANNELINDEX;
constexpr FMOD_CHANNELINDEX FMOD_CHANNEL_FREE = -1;

enum FMOD_DELAYTYPE : int {
  FMOD_DELAYTYPE_END_MS = 0,
  FMOD_DELAYTYPE_DSPCLOCK_START = 1,
  FMOD_DELAYTYPE_DSPCLOCK_END = 2,
};

enum FMOD_DSP_TYPE : int {
  FMOD_DSP_TYPE_UNKNOWN = 0,
  FMOD_DSP_TYPE_SFXREVERB = 17,
};

// Parameters of the SFX reverb DSP, by index, in millibels, seconds, percent and hertz.
enum FMOD_DSP_SFXREVERB : int {
  FMOD_DSP_SFXREVERB_DRYLEVEL = 0,          // mB, -10000..0
  FMOD_DSP_SFXREVERB_ROOM = 1,              // mB, -10000..0
  FMOD_DSP_SFXREVERB_ROOMHF = 2,            // mB, -10000..0
  FMOD_DSP_SFXREVERB_DECAYTIME = 3,         // s, 0.1..20
  FMOD_DSP_SFXREVERB_DECAYHFRATIO = 4,      // 0.1..2
  FMOD_DSP_SFXREVERB_REFLECTIONSLEVEL = 5,  // mB, -10000..1000
  FMOD_DSP_SFXREVERB_REFLECTIONSDELAY = 6,  // s, 0..0.3
  FMOD_DSP_SFXREVERB_REVERBLEVEL = 7,       // mB, -10000..2000
  FMOD_DSP_SFXREVERB_REVERBDELAY = 8,       // s, 0..0.1
  FMOD_DSP_SFXREVERB_DIFFUSION = 9,         // %, 0..100
  FMOD_DSP_SFXREVERB_DENSITY = 10,          // %, 0..100
  FMOD_DSP_SFXREVERB_HFREFERENCE = 11,      // Hz, 20..20000
  FMOD_DSP_SFXREVERB_ROOMLF = 12,           // mB, -10000..0
  FMOD_DSP_SFXREVERB_LFREFERENCE = 13,      // Hz, 20..1000
  FMOD_DSP_SFXREVERB_COUNT = 14,
};

enum FMOD_SYSTEM_CALLBACKTYPE : int {
  FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
};

typedef FMOD_RESULT (*FMOD_SYSTEM_CALLBACK)(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type,
                                            void* data1, void* data2);
// Gain (0..1) of a 3D channel at a distance from the listener.
typedef float (*FMOD_3D_ROLLOFFCALLBACK)(FMOD::Channel* channel, float distance);
// Fills datalen bytes of a user sound's samples.
typedef FMOD_RESULT (*FMOD_SOUND_PCMREADCALLBACK)(FMOD::Sound* sound, void* data,
                                                  unsigned int datalen);
typedef FMOD_RESULT (*FMOD_SOUND_PCMSETPOSCALLBACK)(FMOD::Sound* sound, int subsound,
                                                    unsigned int position, FMOD_TIMEUNIT postype);

// The most bytes a user sound's read callback is asked for at once (4096 float samples).
constexpr unsigned int FMOD_PCMREAD_MAX_BYTES = 16384;

enum FMOD_AUDIOQUEUE_CODECPOLICY : int {
  FMOD_AUDIOQUEUE_CODECPOLICY_DEFAULT = 0,
  FMOD_AUDIOQUEUE_CODECPOLICY_SOFTWAREONLY = 1,
  FMOD_AUDIOQUEUE_CODECPOLICY_HARDWAREONLY = 2,
};

// Extra facts for createSound. cbsize must be sizeof(FMOD_CREATESOUNDEXINFO).
struct FMOD_CREATESOUNDEXINFO {
  int cbsize;
  unsigned int length;       // bytes of data in memory, of the file window, or of a user sound
  unsigned int fileoffset;   // start of the file window
  int numchannels;           // user and raw sounds
  int defaultfrequency;      // user and raw sounds
  FMOD_SOUND_FORMAT format;  // user and raw sounds; for PCM files, the format to decode into
  unsigned int decodebuffersize;
  FMOD_SOUND_PCMREADCALLBACK pcmreadcallback;
  FMOD_SOUND_PCMSETPOSCALLBACK pcmsetposcallback;
  FMOD_SOUND_TYPE suggestedsoundtype;
  void* userdata;
  FMOD_AUDIOQUEUE_CODECPOLICY audioqueuepolicy;
};

// What a DSP's read callback receives: the unit and its plug-in data.
struct FMOD_DSP_STATE {
  FMOD::DSP* instance;
  void* plugindata;
};
// Processes length frames: in and out are interleaved floats of inchannels / outchannels.
typedef FMOD_RESULT (*FMOD_DSP_READCALLBACK)(FMOD_DSP_STATE* state, float* inbuffer,
                                             float* outbuffer, unsigned int length, int inchannels,
                                             int outchannels);

struct FMOD_DSP_DESCRIPTION {
  char name[32];
  unsigned int version;
  int channels;  // 0: as many as the input
  FMOD_DSP_READCALLBACK read;
  void* userdata;
};

// Stored by 3D reverbs; the engine fills it from the reverb presets.
struct FMOD_REVERB_PROPERTIES {
  int Instance;
  int Environment;
  float EnvDiffusion;
  int Room;
  int RoomHF;
  int RoomLF;
  float DecayTime;
  float DecayHFRatio;
  float DecayLFRatio;
  int Reflections;
  float ReflectionsDelay;
  int Reverb;
  float ReverbDelay;
  float ModulationTime;
  float ModulationDepth;
  float HFReference;
  float LFReference;
  float Diffusion;
  float Density;
  unsigned int Flags;
};
static_assert(sizeof(FMOD_REVERB_PROPERTIES) == 80, "twenty 4-byte fields");
