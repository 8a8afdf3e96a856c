// MPEG audio (Layer III, and I/II) through libmpg123, reading the kit's byte source; frames come
// out as 16-bit at the stream's own rate. The length comes from a full scan, so it is exact,
// with the encoder delay and padding removed (gapless).
#include <mpg123.h>

#include <mutex>

#include "audiokit/Decoder.h"

namespace FMOD {

namespace {

// The user pointer is the one given to mpg123_open_handle, so it is the decoder's m_Cursor, which
// must stay at the same address while the handle is open.
mpg123_ssize_t ReadBytes(void* user, void* destination, size_t count) {
  return mpg123_ssize_t(static_cast<ByteCursor*>(user)->Read(destination, count));
}

off_t SeekBytes(void* user, off_t offset, int whence) {
  return off_t(static_cast<ByteCursor*>(user)->Seek(offset, whence));
}

class MpegDecoder : public Decoder {
 public:
  explicit MpegDecoder(std::unique_ptr<ByteSource> source)
      : m_Source(std::move(source)), m_Cursor{m_Source.get(), 0} {}
  // The handle is closed before the members are destroyed, so m_Cursor and m_Source still exist if
  // mpg123 calls back. A null handle means Open never got one.
  ~MpegDecoder() override {
    if (m_Handle) {
      mpg123_close(m_Handle);
      mpg123_delete(m_Handle);
    }
  }

  // The order matters: formats are restricted before the stream opens, the first frame's format is
  // read, and the scan comes before the length is asked for. A failure midway leaves the handle to
  // the destructor.
  bool Open() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int error = 0;
    m_Handle = mpg123_new(nullptr, &error);
    if (!m_Handle) return false;
    mpg123_param(m_Handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    mpg123_param(m_Handle, MPG123_RESYNC_LIMIT, 64 * 1024, 0.0);
    mpg123_format_none(m_Handle);
    static const long kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    for (long rate : kRates)
      mpg123_format(m_Handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_replace_reader_handle(m_Handle, ReadBytes, SeekBytes, nullptr) != MPG123_OK)
      return false;
    if (mpg123_open_handle(m_Handle, &m_Cursor) != MPG123_OK) return false;
    long rate = 0;
    int channelCount = 0, encoding = 0;
    if (mpg123_getformat(m_Handle, &rate, &channelCount, &encoding) != MPG123_OK) return false;
    if (channelCount < 1 || channelCount > 2 || rate <= 0) return false;
    // Narrowing to the format just found keeps a later frame from switching the rate or channel
    // count, since Read derives its frame size from the published channels.
    mpg123_format_none(m_Handle);
    mpg123_format(m_Handle, rate, channelCount, MPG123_ENC_SIGNED_16);
    if (mpg123_scan(m_Handle) != MPG123_OK) return false;
    off_t length = mpg123_length(m_Handle);
    if (length <= 0) return false;
    type = FMOD_SOUND_TYPE_MPEG;
    format = FMOD_SOUND_FORMAT_PCM16;
    channels = channelCount;
    bits = 16;
    frequency = float(rate);
    frames = uint64_t(length);
    // Back to the first sample, so decoding starts there whatever the earlier calls consumed.
    return Seek(0);
  }

  uint64_t Read(void* destination, uint64_t count) override {
    unsigned char* out = static_cast<unsigned char*>(destination);
    const size_t frameBytes = size_t(channels) * 2;
    uint64_t done = 0;
    while (done < count) {
      size_t got = 0;
      int status =
          mpg123_read(m_Handle, out + done * frameBytes, size_t(count - done) * frameBytes, &got);
      // The byte count becomes frames: 4096 bytes of stereo are 4096 / 4 = 1024.
      done += got / frameBytes;
      // A format notice can arrive with no bytes, so it is tested before the got == 0 check, which
      // would otherwise end the read early.
      if (status == MPG123_NEW_FORMAT) continue;
      if (status != MPG123_OK || got == 0) break;
    }
    return done;
  }

  bool Seek(uint64_t frame) override { return mpg123_seek(m_Handle, off_t(frame), SEEK_SET) >= 0; }

 private:
  std::unique_ptr<ByteSource> m_Source;
  ByteCursor m_Cursor;
  mpg123_handle* m_Handle = nullptr;
};

}  // namespace

std::unique_ptr<Decoder> OpenMpegDecoder(std::unique_ptr<ByteSource>& source, FMOD_RESULT* result) {
  // The source moves into the decoder before Open runs, so the caller's pointer is empty even
  // after a failure.
  auto decoder = std::make_unique<MpegDecoder>(std::move(source));
  if (!decoder->Open()) {
    *result = FMOD_ERR_FORMAT;
    return nullptr;
  }
  *result = FMOD_OK;
  return decoder;
}

}  // namespace FMOD
