// FrameProfile: where each frame's time went, stage by stage, and the spread of frame times.
// The frame's code names the stage it enters; the time between two switches is counted to the
// stage that ran, so the stages of a frame add up to the frame exactly. A frame is the time from
// one BeginFrame to the next (its present, its wait for the next tick and the frame driver's own
// steps included). Per frame it costs one clock reading a switch and a few additions: the frame
// times go into fixed histograms, nothing is allocated after construction.
#pragma once

#include <cstddef>
#include <cstdint>

enum FrameStage : uint8_t {
  kFrameStageInput,       // touches, keys and the input manager's step
  kFrameStageScripts,     // behaviours, coroutines and delayed calls, OnGUI, script messages
  kFrameStagePhysics,     // the physics steps and their before- and after-steps
  kFrameStagePathSearch,  // the navigation update and the scripts' path searcher's slices
  kFrameStageAnimation,   // animations, skinning, particle simulation
  kFrameStageCulling,     // the renderers' per-frame bookkeeping and the cameras' culling
  kFrameStageRendering,   // the cameras' drawing, the device's frame begin and end
  kFrameStagePresent,     // showing the last frame's picture (and capturing it)
  kFrameStageAudio,       // the audio system's update and mixing
  kFrameStageIdle,        // waiting for the next frame: the rate limit, the frame driver's wait
  kFrameStageOther,       // loading, web streams, networking, the frame's own bookkeeping
  kFrameStageCount
};

// "input", "scripts", "path search", ...
const char* GetFrameStageName(FrameStage stage);

class FrameProfile {
 public:
  using Clock = uint64_t (*)();  // ticks of core/Ticks.h (nanoseconds)

  // The frames longer than this are counted apart (a frame of 60 a second is 16.7 ms).
  static constexpr uint64_t kSlowFrameTicks = 20000000;

  // clock null: GetTicks.
  explicit FrameProfile(Clock clock = nullptr);
  ~FrameProfile();
  FrameProfile(const FrameProfile&) = delete;
  FrameProfile& operator=(const FrameProfile&) = delete;

  // Ends the frame running (if one is) here and starts the next, in `stage`.
  void BeginFrame(FrameStage stage);
  // From now on the time counts to `stage`; answers the stage that ran until now. Before the
  // first BeginFrame the time counts to no frame.
  FrameStage Switch(FrameStage stage) {
    const FrameStage previous = m_Stage;
    if (stage != previous) {
      const uint64_t now = m_Clock();
      m_FrameStages[previous] += now - m_StageStart;
      m_StageStart = now;
      m_Stage = stage;
    }
    return previous;
  }
  FrameStage GetStage() const { return m_Stage; }

  // What a run of whole frames took. Times are ticks; the percentiles are nearest-rank, read from
  // a histogram of 10 µs bins (exact to the bin; a frame beyond its last bin, 250 ms, counts as
  // the worst frame).
  struct Figures {
    uint64_t frames = 0;
    uint64_t ticks = 0;  // the frames' sum
    uint64_t median = 0, percentile99 = 0, worst = 0;
    uint64_t slowFrames = 0;                     // longer than kSlowFrameTicks
    uint64_t stageTicks[kFrameStageCount] = {};  // summed over the frames
    // The run's first frame is set apart: it holds the level's loading and every script's
    // start, and would otherwise be the worst frame of nearly every run, hiding the slow frames
    // of play. `worst` above is of all frames; the worst frame here is the worst after the first.
    uint64_t worstFrame = 0;  // its number, from 1 in the whole run; 0 when there is none
    uint64_t worstFrameTicks = 0;
    uint64_t worstStageTicks[kFrameStageCount] = {};
    bool hasFirstFrame = false;  // the run's first frame is among these
    uint64_t firstFrameTicks = 0;
    uint64_t firstStageTicks[kFrameStageCount] = {};
  };
  // Every whole frame since construction (or Reset), and since the last StartInterval.
  Figures GetTotal() const { return Read(*m_Total); }
  Figures GetInterval() const { return Read(*m_Interval); }
  // Ticks since the last StartInterval (or the first frame's start).
  uint64_t GetIntervalAge() const;
  void StartInterval();
  void Reset();

  // The profile's lines, each ending in a newline, written into out (at most size bytes, always
  // terminated), as `prefix` then:
  //   "N frames in S s, F fps; frame time median A ms, 99th B ms, worst C ms; K over 20 ms (P %)"
  //   "stages, ms a frame: input I, scripts S, ... other O (sum T)"
  //   "worst frame #W, C ms: input I, scripts S, ..."  (the worst after the run's first)
  //   "first frame, C ms: input I, scripts S, ..."     (when the figures hold it)
  // Answers the length written, as snprintf.
  static int Format(const Figures& figures, const char* prefix, char* out, size_t size);

  // Told of every whole frame as it ends (main thread), so that a host can log the frames it
  // finds slow with where their time went; one at a time, null for none.
  using FrameObserver = void (*)(uint64_t number, uint64_t ticks, const uint64_t* stageTicks,
                                 void* user);
  void SetFrameObserver(FrameObserver observer, void* user) {
    m_Observer = observer;
    m_ObserverUser = user;
  }
  // One frame's line: prefix "frame #N, C ms: input I, scripts S, ..." and a newline.
  static int FormatFrame(uint64_t number, uint64_t ticks, const uint64_t* stageTicks,
                         const char* prefix, char* out, size_t size);

 private:
  static constexpr uint64_t kBinTicks = 10000;  // 10 µs
  static constexpr size_t kBins = 25000;        // to 250 ms
  struct Tally;
  static void Add(Tally& tally, uint64_t frame, const uint64_t* stages, uint64_t number);
  static Figures Read(const Tally& tally);
  static void Clear(Tally& tally);

  Clock m_Clock;
  FrameStage m_Stage = kFrameStageOther;
  bool m_Running = false;
  uint64_t m_FrameStart = 0;
  uint64_t m_StageStart = 0;
  uint64_t m_IntervalStart = 0;
  uint64_t m_FrameNumber = 0;
  uint64_t m_FrameStages[kFrameStageCount] = {};
  Tally* m_Total;
  Tally* m_Interval;
  FrameObserver m_Observer = nullptr;
  void* m_ObserverUser = nullptr;
};

// The process-wide profile the frame loop keeps (main thread only).
FrameProfile& GetFrameProfile();

// Switches the process-wide profile to a stage for a scope and back to the one before.
class FrameStageScope {
 public:
  explicit FrameStageScope(FrameStage stage) : m_Previous(GetFrameProfile().Switch(stage)) {}
  ~FrameStageScope() { GetFrameProfile().Switch(m_Previous); }
  FrameStageScope(const FrameStageScope&) = delete;
  FrameStageScope& operator=(const FrameStageScope&) = delete;

 private:
  FrameStage m_Previous;
};
