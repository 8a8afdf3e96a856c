// The packer and the view-id encoding against a minimal 64-bit-accumulator bit writer and
// reader doing the same bit layout, with a memcpy of the byte image as the upper bound. Each
// iteration writes one state (or a batch of ids) and reads it back.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "network/BitstreamPacker.h"
#include "network/NetworkViewID.h"

namespace {

// The reference: bits gather in a 64-bit accumulator and leave as big-endian 32-bit words.
struct AccumulatorWriter {
  uint8_t* out;
  uint64_t acc = 0;
  unsigned bits = 0;
  size_t bytes = 0;
  // Appends the low n bits of value. At most one word leaves per call, so the bits still pending
  // plus n must fit in 64. Bits already written stay in the accumulator above the pending ones,
  // and the narrowing casts cut them off.
  void Put(uint64_t value, unsigned n) {
    acc = (acc << n) | (value & ((n == 64 ? 0 : 1ull << n) - 1));
    bits += n;
    if (bits >= 32) {
      uint32_t word = uint32_t(acc >> (bits - 32));
      // The swap puts the earliest bit into the top of the first byte on a little-endian machine,
      // the order Get expects.
      word = __builtin_bswap32(word);
      std::memcpy(out + bytes, &word, 4);
      bytes += 4;
      bits -= 32;
    }
  }
  // Writes the pending whole bytes, then pads the last partial byte with zeros on the right. With
  // 10 bits pending, it writes one full byte and one holding 2 bits.
  void Flush() {
    while (bits >= 8) {
      out[bytes++] = uint8_t(acc >> (bits - 8));
      bits -= 8;
    }
    if (bits) out[bytes++] = uint8_t(acc << (8 - bits));
    bits = 0;
  }
};

struct AccumulatorReader {
  const uint8_t* in;
  size_t size;
  size_t pos = 0;  // bits
  // Loads eight bytes from the byte holding pos, shifts out the bits already read and returns the
  // top n. At pos 33 it loads from byte 4 and shifts by 1. The shift can cost 7 bits, so n may be
  // 1 to 57.
  uint64_t Get(unsigned n) {
    uint64_t word = 0;
    // Loads eight bytes however few are wanted, so the buffer must extend past the last written
    // byte.
    std::memcpy(&word, in + (pos >> 3), 8);
    word = __builtin_bswap64(word) << (pos & 7);
    pos += n;
    return word >> (64 - n);
  }
};

// Plain sends the values with no previous state. The delta modes compare with one: in the changed
// mode each value differs from it by 1.0, far above the threshold, and in the unchanged mode none
// differs.
enum Mode { kPlain, kDeltaChanged, kDeltaUnchanged };
constexpr float kThreshold = 1e-5f;

std::vector<float> StateValues(int count, float offset) {
  std::vector<float> v(count);
  for (int i = 0; i < count; ++i) v[i] = float(i) * 1.25f + offset;
  return v;
}

// The bits of one iteration are counted once, although it both writes and reads them: ten plain
// floats in the accumulator format count as 320 bits, or 40 bytes.
void SetCounters(benchmark::State& state, int values, int bitsPerIteration) {
  state.SetItemsProcessed(int64_t(state.iterations()) * values);
  state.SetBytesProcessed(int64_t(state.iterations()) * bitsPerIteration / 8);
  state.counters["bits/s"] = benchmark::Counter(double(state.iterations()) * bitsPerIteration,
                                                benchmark::Counter::kIsRate);
}

void BM_Packer_Ours(benchmark::State& state, int count, Mode mode) {
  std::vector<float> previous = StateValues(count, 0.0f);
  std::vector<float> now = StateValues(count, mode == kDeltaUnchanged ? 0.0f : 1.0f);
  std::vector<uint8_t> previousImage(previous.size() * 4);
  std::memcpy(previousImage.data(), previous.data(), previousImage.size());
  std::vector<uint8_t> writtenImage, readImage;
  writtenImage.reserve(previousImage.size());
  readImage.reserve(previousImage.size());
  std::vector<float> read(count);
  NetKit::BitStream stream;
  uint32_t bits = 0;
  for (auto _ : state) {
    // Each iteration writes from the start again; otherwise the stream would grow with every pass.
    stream.Reset();
    if (mode == kPlain) {
      BitstreamPacker writer(stream, false);
      for (float& v : now) writer.Serialize(v, kThreshold);
      BitstreamPacker reader(stream, true);
      for (float& v : read) reader.Serialize(v, kThreshold);
    } else {
      // Writer and reader get the same previous image, since a delta can only be rebuilt on the
      // base it was made from.
      BitstreamPacker writer(stream, &writtenImage, previousImage.data(), int(previousImage.size()),
                             false);
      for (float& v : now) writer.Serialize(v, kThreshold);
      BitstreamPacker reader(stream, &readImage, previousImage.data(), int(previousImage.size()),
                             true);
      for (float& v : read) reader.Serialize(v, kThreshold);
    }
    bits = stream.GetNumberOfBitsUsed();
    benchmark::DoNotOptimize(read.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state, count, int(bits));
}

void BM_Packer_Accumulator(benchmark::State& state, int count, Mode mode) {
  std::vector<float> previous = StateValues(count, 0.0f);
  std::vector<float> now = StateValues(count, mode == kDeltaUnchanged ? 0.0f : 1.0f);
  // A value takes at most 33 bits, which fits in five bytes; the other 16 leave room for Get's
  // eight-byte loads.
  std::vector<uint8_t> buffer(count * 5 + 16);
  std::vector<float> read(count), writtenImage(count), readImage(count);
  unsigned bits = 0;
  for (auto _ : state) {
    AccumulatorWriter w{buffer.data()};
    for (int i = 0; i < count; ++i) {
      uint32_t b;
      if (mode == kPlain) {
        std::memcpy(&b, &now[i], 4);
        w.Put(b, 32);
        continue;
      }
      // Written as a negated less-than so that a NaN, which fails every comparison, counts as
      // changed and is sent.
      bool changed = !(std::fabs(now[i] - previous[i]) < kThreshold);
      // The image keeps the previous value when nothing is sent, so it matches what the reader
      // rebuilds.
      float kept = changed ? now[i] : previous[i];
      std::memcpy(&b, &kept, 4);
      if (changed) {
        // The flag sits in bit 32, directly above the float's 32 bits, so one Put writes both.
        w.Put(uint64_t(1) << 32 | b, 33);
      } else {
        w.Put(0, 1);
      }
      writtenImage[i] = kept;
    }
    // Taken before Flush, which adds padding and clears the count. Ten changed values give 40
    // bytes and 10 pending bits, so 330.
    bits = unsigned(w.bytes * 8 + w.bits);
    w.Flush();
    AccumulatorReader r{buffer.data(), w.bytes};
    for (int i = 0; i < count; ++i) {
      uint32_t b;
      // In plain mode the test stops before Get, because the writer put no flag there.
      if (mode == kPlain || r.Get(1)) {
        b = uint32_t(r.Get(32));
        std::memcpy(&read[i], &b, 4);
      } else {
        read[i] = previous[i];
      }
      readImage[i] = read[i];
    }
    benchmark::DoNotOptimize(read.data());
    benchmark::DoNotOptimize(writtenImage.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state, count, int(bits));
}

// Takes a mode it ignores, so that the macro below can register it with the same arguments as the
// others.
void BM_Packer_Memcpy(benchmark::State& state, int count, Mode) {
  std::vector<float> now = StateValues(count, 1.0f);
  std::vector<uint8_t> image(count * 4);
  std::vector<float> read(count);
  for (auto _ : state) {
    std::memcpy(image.data(), now.data(), image.size());
    std::memcpy(read.data(), image.data(), image.size());
    benchmark::DoNotOptimize(read.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state, count, count * 32);
}

// A mix of the four compact forms.
std::vector<NetworkViewID> IdMix() {
  std::vector<NetworkViewID> ids;
  // Gives 64 ids of each form, each inside its form's limits. For i from 0 to 3 they are scene 0,
  // allocated 37, scene 1086 with prefix 2, and allocated 3016393.
  for (uint32_t i = 0; i < 256; ++i) {
    switch (i % 4) {
      case 0:
        ids.push_back(NetworkViewID::Scene(i % 1024, i % 16));
        break;
      case 1:
        ids.push_back(NetworkViewID::Allocated(i * 37 % 16384));
        break;
      case 2:
        ids.push_back(NetworkViewID::Scene(1024 + i * 31 % 15000, i % 32768));
        break;
      default:
        ids.push_back(NetworkViewID::Allocated(16384 + i * 1000003u % 500000000u));
        break;
    }
  }
  return ids;
}

void BM_ViewID_Ours(benchmark::State& state) {
  std::vector<NetworkViewID> ids = IdMix(), read(ids.size());
  NetKit::BitStream stream;
  for (auto _ : state) {
    stream.Reset();
    for (const NetworkViewID& id : ids) id.Write(stream);
    for (NetworkViewID& id : read) id.Read(stream);
    benchmark::DoNotOptimize(read.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}

void BM_ViewID_Accumulator(benchmark::State& state) {
  std::vector<NetworkViewID> ids = IdMix(), read(ids.size());
  // No form is longer than four bytes; the extra 16 cover Get's loads beyond the end.
  std::vector<uint8_t> buffer(ids.size() * 4 + 16);
  for (auto _ : state) {
    AccumulatorWriter w{buffer.data()};
    for (const NetworkViewID& id : ids) {
      // The leading bits name the form: 00 and 01 start the 16-bit ones, 100 and 101 the 32-bit
      // ones. Scene 4 with prefix 4 becomes 4 << 10 | 4, which is 4100. The short scene test comes
      // first, so the next branch takes the scenes that don't fit it.
      if (id.m_Type == NetworkViewID::kScene && id.m_ID < 1024 && id.m_LevelPrefix <= 15) {
        w.Put(uint64_t(id.m_LevelPrefix) << 10 | id.m_ID, 16);
      } else if (id.m_Type == NetworkViewID::kScene) {
        w.Put(uint64_t(0b100) << 29 | uint64_t(id.m_LevelPrefix) << 14 | id.m_ID, 32);
      } else if (id.m_ID <= 16383) {
        w.Put(uint64_t(0b01) << 14 | id.m_ID, 16);
      } else {
        w.Put(uint64_t(0b101) << 29 | id.m_ID, 32);
      }
    }
    w.Flush();
    AccumulatorReader r{buffer.data(), w.bytes};
    for (NetworkViewID& id : read) {
      if (r.Get(1) == 0) {
        if (r.Get(1)) {
          id = NetworkViewID::Allocated(uint32_t(r.Get(14)));
        } else {
          uint32_t prefix = uint32_t(r.Get(4));
          id = NetworkViewID::Scene(uint32_t(r.Get(10)), prefix);
        }
      } else {
        // Skips the second bit, which is 0 in both long forms; the third tells allocated from
        // scene.
        r.Get(1);
        if (r.Get(1)) {
          id = NetworkViewID::Allocated(uint32_t(r.Get(29)));
        } else {
          uint32_t prefix = uint32_t(r.Get(15));
          id = NetworkViewID::Scene(uint32_t(r.Get(14)), prefix);
        }
      }
    }
    benchmark::DoNotOptimize(read.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}

}  // namespace

// Registers seven benchmarks for one state size. The memcpy copy appears only in plain form, as it
// has no delta to vary.
#define KORVA_PACKER_BENCH(state_name, count)                                              \
  BENCHMARK_CAPTURE(BM_Packer_Ours, state_name##_plain, count, kPlain)                     \
      ->Name("BM_Pack" #state_name "/ours/plain");                                         \
  BENCHMARK_CAPTURE(BM_Packer_Accumulator, state_name##_plain, count, kPlain)              \
      ->Name("BM_Pack" #state_name "/accumulator/plain");                                  \
  BENCHMARK_CAPTURE(BM_Packer_Memcpy, state_name##_plain, count, kPlain)                   \
      ->Name("BM_Pack" #state_name "/memcpy/plain");                                       \
  BENCHMARK_CAPTURE(BM_Packer_Ours, state_name##_changed, count, kDeltaChanged)            \
      ->Name("BM_Pack" #state_name "/ours/delta_changed");                                 \
  BENCHMARK_CAPTURE(BM_Packer_Accumulator, state_name##_changed, count, kDeltaChanged)     \
      ->Name("BM_Pack" #state_name "/accumulator/delta_changed");                          \
  BENCHMARK_CAPTURE(BM_Packer_Ours, state_name##_unchanged, count, kDeltaUnchanged)        \
      ->Name("BM_Pack" #state_name "/ours/delta_unchanged");                               \
  BENCHMARK_CAPTURE(BM_Packer_Accumulator, state_name##_unchanged, count, kDeltaUnchanged) \
      ->Name("BM_Pack" #state_name "/accumulator/delta_unchanged");

// The second argument is the number of floats in the state.
KORVA_PACKER_BENCH(Transform, 10)
KORVA_PACKER_BENCH(Rigidbody, 13)

BENCHMARK(BM_ViewID_Ours)->Name("BM_ViewIDMix/ours");
BENCHMARK(BM_ViewID_Accumulator)->Name("BM_ViewIDMix/accumulator");

BENCHMARK_MAIN();
