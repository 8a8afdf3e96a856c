// Ogg Vorbis through libvorbisfile, reading the kit's byte source; frames come out as 16-bit.
#include <vorbis/vorbisfile.h>

#include <cstring>

#include "audiokit/Decoder.h"

namespace FMOD {

namespace {

// vorbisfile expects fread's answer, whole items and not bytes: 10 bytes read with size 4 count as
// 2. Size 0 leaves before the division.
size_t ReadBytes(void* destination, size_t size, size_t count, void* user) {
  if (size == 0) return 0;
  return static_cast<ByteCursor*>(user)->Read(destination, size * count) / size;
}

int SeekVorbisBytes(void* user, ogg_int64_t offset, int whence) {
  return static_cast<ByteCursor*>(user)->Seek(offset, whence) < 0 ? -1 : 0;
}

long TellBytes(void* user) { return long(static_cast<ByteCursor*>(user)->position); }

class VorbisDecoder : public Decoder {
 public:
  // m_Source has to stay declared before m_Cursor, which takes its raw pointer here.
  explicit VorbisDecoder(std::unique_ptr<ByteSource> source)
      : m_Source(std::move(source)), m_Cursor{m_Source.get(), 0} {}
  ~VorbisDecoder() override {
    if (m_Open) ov_clear(&m_File);
  }

  bool Open() {
    // The close callback is null because m_Source owns the bytes. The library keeps the address of
    // m_Cursor, so an open decoder must stay where it is.
    ov_callbacks callbacks = {ReadBytes, SeekVorbisBytes, nullptr, TellBytes};
    if (ov_open_callbacks(&m_Cursor, &m_File, nullptr, 0, callbacks) != 0) return false;
    // Set before the checks below, so that a file refused for its channels or rate still gets
    // ov_clear from the destructor.
    m_Open = true;
    vorbis_info* info = ov_info(&m_File, -1);
    if (!info || info->channels < 1 || info->channels > 8 || info->rate <= 0) return false;
    type = FMOD_SOUND_TYPE_OGGVORBIS;
    format = FMOD_SOUND_FORMAT_PCM16;
    channels = info->channels;
    bits = 16;
    frequency = float(info->rate);
    ogg_int64_t total = ov_pcm_total(&m_File, -1);
    // A negative total is an error code, for instance for a source that can't seek; it becomes 0
    // frames and the file still opens.
    frames = total > 0 ? uint64_t(total) : 0;
    return true;
  }

  uint64_t Read(void* destination, uint64_t count) override {
    char* out = static_cast<char*>(destination);
    const uint64_t frameBytes = uint64_t(channels) * 2;
    uint64_t done = 0;
    // ov_read may return less than asked, so pieces add up here: 4096 bytes of stereo are 1024
    // frames.
    while (done < count) {
      int section = 0;
      long got = ov_read(&m_File, out + done * frameBytes, int((count - done) * frameBytes), 0, 2,
                         1, &section);
      // A gap in the data isn't the end; the next call reads on after it.
      if (got == OV_HOLE) continue;
      if (got <= 0) break;
      // A chained stream whose later link has another channel count is cut there.
      vorbis_info* info = ov_info(&m_File, section);
      if (!info || info->channels != channels) break;
      done += uint64_t(got) / frameBytes;
    }
    return done;
  }

  bool Seek(uint64_t frame) override { return ov_pcm_seek(&m_File, ogg_int64_t(frame)) == 0; }

 private:
  std::unique_ptr<ByteSource> m_Source;
  ByteCursor m_Cursor;
  OggVorbis_File m_File = {};
  bool m_Open = false;
};

}  // namespace

std::unique_ptr<Decoder> OpenVorbisDecoder(std::unique_ptr<ByteSource>& source,
                                           FMOD_RESULT* result) {
  // Empties the caller's pointer, even when Open then fails.
  auto decoder = std::make_unique<VorbisDecoder>(std::move(source));
  if (!decoder->Open()) {
    *result = FMOD_ERR_FORMAT;
    return nullptr;
  }
  *result = FMOD_OK;
  return decoder;
}

}  // namespace FMOD
