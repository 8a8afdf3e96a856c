#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "core/FrameProfile.h"

namespace {

// The manual clock the profile reads: nanoseconds, moved by the test.
uint64_t g_Now = 0;
uint64_t ManualClock() { return g_Now; }

constexpr uint64_t kMs = 1000000;

// One frame of the given stages: each stage named runs its time, in order; then the next frame
// starts.
struct Span {
  FrameStage stage;
  uint64_t ticks;
};

void PlayFrame(FrameProfile& profile, std::initializer_list<Span> spans) {
  for (const Span& span : spans) {
    profile.Switch(span.stage);
    g_Now += span.ticks;
  }
  profile.BeginFrame(kFrameStageOther);
}

// Known stage times on the manual clock: 98 frames of 10 ms (scripts 2, rendering 3, idle 5), one
// of 30 ms and one of 45 ms (its path search 20 ms) give a median of 10 ms, a 99th percentile
// of 30 ms, a worst of 45 ms with its stages, two frames over 20 ms, and stage sums that add up
// to the frames.
TEST(FrameProfile, PercentilesAndStagesOfKnownFrames) {
  g_Now = 5 * kMs;
  FrameProfile profile(&ManualClock);
  profile.Switch(kFrameStageScripts);  // before the first frame: counted nowhere
  g_Now += 7 * kMs;
  profile.BeginFrame(kFrameStageOther);
  for (int i = 0; i < 98; ++i) {
    if (i == 40)
      PlayFrame(profile, {{kFrameStageScripts, 10 * kMs},
                          {kFrameStagePathSearch, 20 * kMs},
                          {kFrameStageRendering, 15 * kMs}});
    if (i == 70) PlayFrame(profile, {{kFrameStagePhysics, 30 * kMs}});
    PlayFrame(profile, {{kFrameStageScripts, 2 * kMs},
                        {kFrameStageRendering, 3 * kMs},
                        {kFrameStageIdle, 5 * kMs}});
  }
  const FrameProfile::Figures total = profile.GetTotal();
  EXPECT_EQ(total.frames, 100u);
  EXPECT_EQ(total.ticks, (98 * 10 + 45 + 30) * kMs);
  EXPECT_EQ(total.median, 10 * kMs);
  EXPECT_EQ(total.percentile99, 30 * kMs);
  EXPECT_EQ(total.worst, 45 * kMs);
  EXPECT_EQ(total.slowFrames, 2u);
  EXPECT_EQ(total.worstFrame, 41u);
  uint64_t sum = 0;
  for (uint64_t ticks : total.stageTicks) sum += ticks;
  EXPECT_EQ(sum, total.ticks);
  EXPECT_EQ(total.stageTicks[kFrameStageScripts], (98 * 2 + 10) * kMs);
  EXPECT_EQ(total.stageTicks[kFrameStagePathSearch], 20 * kMs);
  EXPECT_EQ(total.stageTicks[kFrameStagePhysics], 30 * kMs);
  EXPECT_EQ(total.stageTicks[kFrameStageIdle], 98 * 5 * kMs);
  EXPECT_EQ(total.stageTicks[kFrameStageOther], 0u);
  EXPECT_EQ(total.worstStageTicks[kFrameStagePathSearch], 20 * kMs);
  EXPECT_EQ(total.worstStageTicks[kFrameStageRendering], 15 * kMs);

  char text[1024];
  FrameProfile::Format(total, "PlayerLoop: ", text, sizeof text);
  EXPECT_STREQ(text,
               "PlayerLoop: 100 frames in 1.055 s, 94.8 fps; frame time median 10.00 ms, 99th "
               "30.00 ms, worst 45.00 ms; 2 over 20 ms (2.00 %)\n"
               "PlayerLoop: stages, ms a frame: input 0.000, scripts 2.060, physics 0.300, path "
               "search 0.200, animation 0.000, culling 0.000, rendering 3.090, present 0.000, "
               "audio 0.000, idle 4.900, other 0.000 (sum 10.550)\n"
               "PlayerLoop: worst frame #41, 45.00 ms: input 0.00, scripts 10.00, physics 0.00, "
               "path search 20.00, animation 0.00, culling 0.00, rendering 15.00, present 0.00, "
               "audio 0.00, idle 0.00, other 0.00\n"
               "PlayerLoop: first frame, 10.00 ms: input 0.00, scripts 2.00, physics 0.00, path "
               "search 0.00, animation 0.00, culling 0.00, rendering 3.00, present 0.00, audio "
               "0.00, idle 5.00, other 0.00\n");

  // A short buffer holds what fits, terminated.
  char shortText[40];
  const int written = FrameProfile::Format(total, "PlayerLoop: ", shortText, sizeof shortText);
  EXPECT_EQ(std::strlen(shortText), sizeof shortText - 1);
  EXPECT_EQ(written, static_cast<int>(sizeof shortText - 1));
}

// The interval restarts its figures and its age; the whole run's stay. A frame beyond the
// histogram's last bin is the worst and the percentiles it reaches.
TEST(FrameProfile, IntervalRestartsAndLongFramesStayTheWorst) {
  g_Now = 0;
  FrameProfile profile(&ManualClock);
  profile.BeginFrame(kFrameStageOther);
  PlayFrame(profile, {{kFrameStageRendering, 16 * kMs}});
  EXPECT_EQ(profile.GetIntervalAge(), 16 * kMs);
  profile.StartInterval();
  EXPECT_EQ(profile.GetIntervalAge(), 0u);
  PlayFrame(profile, {{kFrameStageScripts, 400 * kMs}});
  const FrameProfile::Figures interval = profile.GetInterval();
  EXPECT_EQ(interval.frames, 1u);
  EXPECT_EQ(interval.median, 400 * kMs);
  EXPECT_EQ(interval.percentile99, 400 * kMs);
  EXPECT_EQ(interval.worstFrame, 2u);
  const FrameProfile::Figures total = profile.GetTotal();
  EXPECT_EQ(total.frames, 2u);
  EXPECT_EQ(total.median, 16 * kMs);
  EXPECT_EQ(total.worst, 400 * kMs);
  // Nothing profiled yet: zeros, and lines that say so.
  profile.Reset();
  char text[1024];
  FrameProfile::Format(profile.GetTotal(), "", text, sizeof text);
  EXPECT_EQ(std::string(text).substr(0, 60),
            "0 frames in 0.000 s, 0.0 fps; frame time median 0.00 ms, 99t");
}

// A run whose first frame is its slowest (a level loading): the whole run's worst and its
// percentiles count it, the worst frame named with its stages is the worst after it, and the first
// frame has its own line; an interval without it has no such line.
TEST(FrameProfile, TheFirstFrameIsSetApartFromTheWorst) {
  g_Now = 0;
  FrameProfile profile(&ManualClock);
  profile.BeginFrame(kFrameStageOther);
  PlayFrame(profile, {{kFrameStageOther, 100 * kMs}, {kFrameStageScripts, 200 * kMs}});
  PlayFrame(profile, {{kFrameStageRendering, 10 * kMs}});
  profile.StartInterval();
  PlayFrame(profile, {{kFrameStagePresent, 25 * kMs}});
  PlayFrame(profile, {{kFrameStageRendering, 10 * kMs}});
  const FrameProfile::Figures total = profile.GetTotal();
  EXPECT_EQ(total.frames, 4u);
  EXPECT_EQ(total.worst, 300 * kMs);
  EXPECT_EQ(total.percentile99, 300 * kMs);
  EXPECT_EQ(total.slowFrames, 2u);
  EXPECT_EQ(total.worstFrame, 3u);
  EXPECT_EQ(total.worstFrameTicks, 25 * kMs);
  EXPECT_EQ(total.worstStageTicks[kFrameStagePresent], 25 * kMs);
  EXPECT_EQ(total.worstStageTicks[kFrameStageScripts], 0u);
  EXPECT_TRUE(total.hasFirstFrame);
  EXPECT_EQ(total.firstFrameTicks, 300 * kMs);
  EXPECT_EQ(total.firstStageTicks[kFrameStageScripts], 200 * kMs);
  EXPECT_EQ(total.firstStageTicks[kFrameStageOther], 100 * kMs);

  char text[1024];
  FrameProfile::Format(total, "", text, sizeof text);
  const std::string lines(text);
  EXPECT_NE(lines.find("worst 300.00 ms; 2 over 20 ms"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\nworst frame #3, 25.00 ms: input 0.00, scripts 0.00,"), std::string::npos)
      << lines;
  EXPECT_NE(lines.find("\nfirst frame, 300.00 ms: input 0.00, scripts 200.00,"), std::string::npos)
      << lines;

  const FrameProfile::Figures interval = profile.GetInterval();
  EXPECT_FALSE(interval.hasFirstFrame);
  EXPECT_EQ(interval.worstFrame, 3u);
  FrameProfile::Format(interval, "", text, sizeof text);
  EXPECT_EQ(std::string(text).find("first frame"), std::string::npos) << text;

  // Only the first frame: no worst after it.
  profile.Reset();
  profile.BeginFrame(kFrameStageOther);
  PlayFrame(profile, {{kFrameStageScripts, 40 * kMs}});
  EXPECT_EQ(profile.GetTotal().worstFrame, 0u);
  EXPECT_EQ(profile.GetTotal().worst, 40 * kMs);
}

// The observer hears of every whole frame as it ends, numbered as the worst frame is, with the
// stages that add up to it (also after a reset); its line prints them.
TEST(FrameProfile, TheObserverHearsEachFrameWithItsStages) {
  struct Heard {
    uint64_t number, ticks, scripts, idle;
  };
  std::vector<Heard> heard;
  g_Now = 0;
  FrameProfile profile(&ManualClock);
  profile.SetFrameObserver(
      [](uint64_t number, uint64_t ticks, const uint64_t* stages, void* user) {
        uint64_t sum = 0;
        for (int i = 0; i < kFrameStageCount; ++i) sum += stages[i];
        EXPECT_EQ(sum, ticks);
        static_cast<std::vector<Heard>*>(user)->push_back(
            {number, ticks, stages[kFrameStageScripts], stages[kFrameStageIdle]});
      },
      &heard);
  profile.BeginFrame(kFrameStageOther);
  PlayFrame(profile, {{kFrameStageScripts, 2 * kMs}, {kFrameStageIdle, 14 * kMs}});
  PlayFrame(profile, {{kFrameStageScripts, 25 * kMs}});
  profile.Reset();
  profile.BeginFrame(kFrameStageOther);
  PlayFrame(profile, {{kFrameStageIdle, 16 * kMs}});
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].number, 1u);
  EXPECT_EQ(heard[0].ticks, 16 * kMs);
  EXPECT_EQ(heard[0].idle, 14 * kMs);
  EXPECT_EQ(heard[1].number, 2u);
  EXPECT_EQ(heard[1].scripts, 25 * kMs);
  EXPECT_EQ(heard[2].number, 1u);

  uint64_t stages[kFrameStageCount] = {};
  stages[kFrameStageScripts] = 25 * kMs;
  char line[256];
  FrameProfile::FormatFrame(2, 25 * kMs, stages, "slow ", line, sizeof line);
  EXPECT_EQ(std::string(line),
            "slow frame #2, 25.00 ms: input 0.00, scripts 25.00, physics 0.00, path search 0.00, "
            "animation 0.00, culling 0.00, rendering 0.00, present 0.00, audio 0.00, idle 0.00, "
            "other 0.00\n");
  // Cut to the buffer, always terminated.
  EXPECT_EQ(FrameProfile::FormatFrame(2, 25 * kMs, stages, "slow ", line, 12), 11);
  EXPECT_STREQ(line, "slow frame ");
}

// The stages' names as the lines print them.
TEST(FrameProfile, StageNames) {
  const char* const expected[] = {"input",     "scripts", "physics",   "path search",
                                  "animation", "culling", "rendering", "present",
                                  "audio",     "idle",    "other"};
  for (int i = 0; i < kFrameStageCount; ++i)
    EXPECT_STREQ(GetFrameStageName(static_cast<FrameStage>(i)), expected[i]);
}

}  // namespace
