// Tracker modules (MOD, S3M, XM, IT) rendered through libopenmpt: the module is loaded whole
// (module files are small and the library wants them in one piece), played once, and rendered
// as interleaved float stereo at the kit's default output rate, so a tracker sound mixes like
// any other stereo sample. Looping is the kit's business, not the module's: its own repeat
// count stays 0, so the length is one pass of the song.
#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <vector>

#include "audiokit/Decoder.h"

namespace FMOD {

namespace {

// Render rate of every module: the kit's default output rate, so nothing resamples twice.
constexpr int32_t kTrackerRate = 44100;
// A module is only worth rendering up to a length the kit can address in 32-bit frame counts.
constexpr double kLongestSeconds = double(0x7FFFFFFF) / kTrackerRate;

class TrackerDecoder : public Decoder {
 public:
  ~TrackerDecoder() override {
    if (m_Module) openmpt_module_destroy(m_Module);
  }

  bool Open(ByteSource& source, FMOD_SOUND_TYPE asked) {
    std::vector<uint8_t> bytes(size_t(source.Size()));
    if (source.Read(0, bytes.data(), bytes.size()) != bytes.size()) return false;
    int error = 0;
    // The library's own messages would go to stderr: refusals are the kit's result codes.
    m_Module = openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
        nullptr, &error, nullptr, nullptr);
    if (!m_Module) return false;
    // The library reads many more formats than the four the kit names: a file must be what its
    // type says.
    const char* kind = openmpt_module_get_metadata(m_Module, "type");
    const std::string extension = kind ? kind : "";
    openmpt_free_string(kind);
    if (TypeOfExtension(extension) != asked) return false;
    openmpt_module_set_repeat_count(m_Module, 0);
    const double seconds = openmpt_module_get_duration_seconds(m_Module);
    if (!std::isfinite(seconds) || seconds <= 0.0 || seconds > kLongestSeconds) return false;
    type = asked;
    format = FMOD_SOUND_FORMAT_PCMFLOAT;
    channels = 2;
    bits = 32;
    frequency = float(kTrackerRate);
    frames = uint64_t(std::llround(seconds * kTrackerRate));
    return frames > 0;
  }

  uint64_t Read(void* destination, uint64_t count) override {
    float* out = static_cast<float*>(destination);
    if (m_Position >= frames) return 0;
    if (count > frames - m_Position) count = frames - m_Position;
    uint64_t done = 0;
    while (done < count) {
      const size_t piece = size_t(std::min<uint64_t>(count - done, 4096));
      const size_t got = openmpt_module_read_interleaved_float_stereo(m_Module, kTrackerRate, piece,
                                                                      out + 2 * done);
      if (got == 0) break;
      done += got;
    }
    // The song may end a little before its estimated length: the rest is silence, so the
    // length the kit reported stays true.
    for (uint64_t i = done; i < count; ++i) out[2 * i] = out[2 * i + 1] = 0.0f;
    m_Position += count;
    return count;
  }

  bool Seek(uint64_t frame) override {
    if (frame > frames) return false;
    openmpt_module_set_position_seconds(m_Module, double(frame) / kTrackerRate);
    m_Position = frame;
    return true;
  }

  static FMOD_SOUND_TYPE TypeOfExtension(const std::string& extension) {
    if (extension == "mod") return FMOD_SOUND_TYPE_MOD;
    if (extension == "s3m") return FMOD_SOUND_TYPE_S3M;
    if (extension == "xm") return FMOD_SOUND_TYPE_XM;
    if (extension == "it") return FMOD_SOUND_TYPE_IT;
    return FMOD_SOUND_TYPE_UNKNOWN;
  }

 private:
  openmpt_module* m_Module = nullptr;
  uint64_t m_Position = 0;
};

}  // namespace

std::unique_ptr<Decoder> OpenTrackerDecoder(std::unique_ptr<ByteSource>& source,
                                            FMOD_SOUND_TYPE type, FMOD_RESULT* result) {
  auto decoder = std::make_unique<TrackerDecoder>();
  if (!decoder->Open(*source, type)) {
    *result = FMOD_ERR_FORMAT;
    return nullptr;
  }
  *result = FMOD_OK;
  return decoder;
}

}  // namespace FMOD
