// The mix of a kit that mixes only when asked (a pumped kit): each call mixes as many blocks as the
// frames' clock has advanced, so the sounds play in game time, and a sound's end (what scripts see
// as `isPlaying`) falls on the same frame however fast the machine runs the frames.
#pragma once

#include <cstdint>

// mixedFrames: in/out, the output frames mixed so far (start at 0).
void PumpAudio(uint64_t* mixedFrames);
