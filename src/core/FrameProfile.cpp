/*
 * Splits a run's time into frames and stages, and turns the tallies into text. Each BeginFrame
 * closes the frame before it and adds it to two tallies: one for the run since construction or
 * Reset, one since the last StartInterval. A tally holds a histogram of frame times beside plain
 * sums, so its memory stays fixed however long the run is. Read derives the figures from a tally,
 * and Format prints them. Nothing here takes a lock, so callers must keep recording and reading
 * from overlapping.
 */
#include "core/FrameProfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Ticks.h"

namespace {

// Indexed by FrameStage value, so the order must follow that enum.
const char* const kStageNames[kFrameStageCount] = {
    "input",     "scripts", "physics", "path search", "animation", "culling",
    "rendering", "present", "audio",   "idle",        "other",
};

double Milliseconds(uint64_t ticks) {
  return static_cast<double>(TicksToNanoseconds(ticks)) * 1e-6;
}

// snprintf at *used, which stays below size (the text is cut where it does not fit).
template <typename... Values>
void Append(char* out, size_t size, size_t* used, const char* format, Values... values) {
  // Also keeps the subtraction below from wrapping around.
  if (*used >= size) return;
  const int n = std::snprintf(out + *used, size - *used, format, values...);
  // snprintf returns the length the whole text would have had, so the step is capped. With size 16
  // and 10 used, a 9-character text advances by 5 to 15, where the terminator sits; later appends
  // then add nothing.
  if (n > 0) *used += std::min(static_cast<size_t>(n), size - *used - 1);
}

// One frame's stages, ", "-separated in ms, and the line's end.
void AppendStages(char* out, size_t size, size_t* used, const uint64_t* stageTicks) {
  for (int i = 0; i < kFrameStageCount; ++i)
    Append(out, size, used, "%s %s %.2f", i == 0 ? "" : ",", kStageNames[i],
           Milliseconds(stageTicks[i]));
  Append(out, size, used, "\n");
}

}  // namespace

const char* GetFrameStageName(FrameStage stage) {
  return stage < kFrameStageCount ? kStageNames[stage] : "?";
}

// Cleared and set up as raw bytes, so it must stay plain data for which all zeros means empty.
struct FrameProfile::Tally {
  uint32_t bins[kBins];
  uint64_t beyond;  // frames past the last bin
  uint64_t frames;
  uint64_t ticks;
  uint64_t slowFrames;
  uint64_t stageTicks[kFrameStageCount];
  uint64_t worst;
  uint64_t worstFrame;  // after the run's first
  uint64_t worstFrameTicks;
  uint64_t worstStageTicks[kFrameStageCount];
  bool hasFirst;
  uint64_t firstTicks;
  uint64_t firstStageTicks[kFrameStageCount];
};

FrameProfile::FrameProfile(Clock clock)
    : m_Clock(clock != nullptr ? clock : &GetTicks), m_Total(new Tally), m_Interval(new Tally) {
  // new leaves the tallies uninitialised, so both need clearing before the first Add.
  Clear(*m_Total);
  Clear(*m_Interval);
}

FrameProfile::~FrameProfile() {
  delete m_Total;
  delete m_Interval;
}

void FrameProfile::Clear(Tally& tally) { std::memset(&tally, 0, sizeof tally); }

void FrameProfile::BeginFrame(FrameStage stage) {
  const uint64_t now = m_Clock();
  if (m_Running) {
    // The stage still open at the frame's end gets the time since it began.
    m_FrameStages[m_Stage] += now - m_StageStart;
    const uint64_t frame = now - m_FrameStart;
    ++m_FrameNumber;
    Add(*m_Total, frame, m_FrameStages, m_FrameNumber);
    Add(*m_Interval, frame, m_FrameStages, m_FrameNumber);
    // The observer is handed the live stage array, which is zeroed below; it must copy what it
    // wants to keep.
    if (m_Observer != nullptr) m_Observer(m_FrameNumber, frame, m_FrameStages, m_ObserverUser);
  } else {
    m_IntervalStart = now;
  }
  m_Running = true;
  std::memset(m_FrameStages, 0, sizeof m_FrameStages);
  // The same clock reading ends one frame and starts the next, so no time is lost between them.
  m_FrameStart = now;
  m_StageStart = now;
  m_Stage = stage;
}

void FrameProfile::Add(Tally& tally, uint64_t frame, const uint64_t* stages, uint64_t number) {
  const uint64_t bin = frame / kBinTicks;
  if (bin < kBins)
    ++tally.bins[bin];
  else
    ++tally.beyond;
  ++tally.frames;
  tally.ticks += frame;
  tally.slowFrames += frame > kSlowFrameTicks;
  for (int i = 0; i < kFrameStageCount; ++i) tally.stageTicks[i] += stages[i];
  // Unlike worstFrame below, this maximum includes the run's first frame.
  tally.worst = std::max(tally.worst, frame);
  // The first frame is kept apart so that a long start does not hide the worst later one. It still
  // counts in the bins and sums. As numbers start at 1, worstFrame 0 means none yet; on a tie the
  // earlier frame stays.
  if (number == 1) {
    tally.hasFirst = true;
    tally.firstTicks = frame;
    std::memcpy(tally.firstStageTicks, stages, sizeof tally.firstStageTicks);
  } else if (tally.worstFrame == 0 || frame > tally.worstFrameTicks) {
    tally.worstFrame = number;
    tally.worstFrameTicks = frame;
    std::memcpy(tally.worstStageTicks, stages, sizeof tally.worstStageTicks);
  }
}

FrameProfile::Figures FrameProfile::Read(const Tally& tally) {
  Figures figures;
  figures.frames = tally.frames;
  figures.ticks = tally.ticks;
  figures.worst = tally.worst;
  figures.slowFrames = tally.slowFrames;
  figures.worstFrame = tally.worstFrame;
  figures.worstFrameTicks = tally.worstFrameTicks;
  figures.hasFirstFrame = tally.hasFirst;
  figures.firstFrameTicks = tally.firstTicks;
  std::memcpy(figures.stageTicks, tally.stageTicks, sizeof figures.stageTicks);
  std::memcpy(figures.worstStageTicks, tally.worstStageTicks, sizeof figures.worstStageTicks);
  std::memcpy(figures.firstStageTicks, tally.firstStageTicks, sizeof figures.firstStageTicks);
  if (tally.frames == 0) return figures;
  // Nearest rank: the smallest time that at least that share of the frames does not exceed.
  auto percentile = [&tally](uint64_t percent) {
    // The share is rounded up: for 150 frames the 99th percentile has rank (14850 + 99) / 100 =
    // 149, the median rank 75.
    const uint64_t rank = std::max<uint64_t>(1, (tally.frames * percent + 99) / 100);
    uint64_t seen = 0;
    for (size_t bin = 0; bin < kBins; ++bin) {
      seen += tally.bins[bin];
      // The result is the lower edge of the bin, so it is exact only to kBinTicks.
      if (seen >= rank) return std::min<uint64_t>(bin * kBinTicks, tally.worst);
    }
    // The rank falls among the frames past the last bin, whose times were not kept singly; the
    // maximum stands in.
    return tally.worst;
  };
  figures.median = percentile(50);
  figures.percentile99 = percentile(99);
  return figures;
}

// Stays 0 until the first BeginFrame, which sets the interval's start.
uint64_t FrameProfile::GetIntervalAge() const {
  return m_Running ? m_Clock() - m_IntervalStart : 0;
}

// A frame in progress is not split: when it ends, it counts in full in the new interval.
void FrameProfile::StartInterval() {
  Clear(*m_Interval);
  m_IntervalStart = m_Clock();
}

// The frame in progress is dropped, and the next BeginFrame only starts timing, as after
// construction. The clock and the observer stay.
void FrameProfile::Reset() {
  Clear(*m_Total);
  Clear(*m_Interval);
  m_Running = false;
  m_Stage = kFrameStageOther;
  m_FrameNumber = 0;
  std::memset(m_FrameStages, 0, sizeof m_FrameStages);
}

// Returns the length written without the terminator, which is less than size even when the text is
// cut; a size of 0 leaves out untouched.
int FrameProfile::Format(const Figures& figures, const char* prefix, char* out, size_t size) {
  if (size == 0) return 0;
  out[0] = '\0';
  size_t used = 0;
  auto append = [&](const char* format, auto... values) {
    Append(out, size, &used, format, values...);
  };
  const double seconds = Milliseconds(figures.ticks) * 1e-3;
  const double fps = seconds > 0.0 ? static_cast<double>(figures.frames) / seconds : 0.0;
  const double share = figures.frames == 0 ? 0.0
                                           : 100.0 * static_cast<double>(figures.slowFrames) /
                                                 static_cast<double>(figures.frames);
  // The 20 ms is literal text while the count follows kSlowFrameTicks, so change both together.
  append(
      "%s%llu frames in %.3f s, %.1f fps; frame time median %.2f ms, 99th %.2f ms, worst "
      "%.2f ms; %llu over 20 ms (%.2f %%)\n",
      prefix, static_cast<unsigned long long>(figures.frames), seconds, fps,
      Milliseconds(figures.median), Milliseconds(figures.percentile99), Milliseconds(figures.worst),
      static_cast<unsigned long long>(figures.slowFrames), share);
  // 1 in place of 0 frames avoids a division by zero; the stage sums are then 0 anyway.
  const double frames = figures.frames == 0 ? 1.0 : static_cast<double>(figures.frames);
  append("%sstages, ms a frame:", prefix);
  uint64_t sum = 0;
  for (int i = 0; i < kFrameStageCount; ++i) {
    append("%s %s %.3f", i == 0 ? "" : ",", kStageNames[i],
           Milliseconds(figures.stageTicks[i]) / frames);
    sum += figures.stageTicks[i];
  }
  append(" (sum %.3f)\n", Milliseconds(sum) / frames);
  // Shows #0 while the tally holds no frame besides the run's first.
  append("%sworst frame #%llu, %.2f ms:", prefix,
         static_cast<unsigned long long>(figures.worstFrame),
         Milliseconds(figures.worstFrameTicks));
  AppendStages(out, size, &used, figures.worstStageTicks);
  if (figures.hasFirstFrame) {
    append("%sfirst frame, %.2f ms:", prefix, Milliseconds(figures.firstFrameTicks));
    AppendStages(out, size, &used, figures.firstStageTicks);
  }
  return static_cast<int>(used);
}

int FrameProfile::FormatFrame(uint64_t number, uint64_t ticks, const uint64_t* stageTicks,
                              const char* prefix, char* out, size_t size) {
  if (size == 0) return 0;
  out[0] = '\0';
  size_t used = 0;
  Append(out, size, &used, "%sframe #%llu, %.2f ms:", prefix,
         static_cast<unsigned long long>(number), Milliseconds(ticks));
  AppendStages(out, size, &used, stageTicks);
  return static_cast<int>(used);
}

// Built on the first call, with the constructor's default clock; the language makes that
// construction happen once even with several threads.
FrameProfile& GetFrameProfile() {
  static FrameProfile profile;
  return profile;
}
