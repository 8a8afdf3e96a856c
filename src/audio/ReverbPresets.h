// The 27 reverb presets in the kit's property layout: 0 off, then the environments generic …
// underwater with the values of the public I3DL2 environment table, and drugged, dizzy and
// psychotic (which that table lacks) with the published EAX environment values.
#pragma once

#include "audiokit/KitTypes.h"

constexpr int kReverbPresetCount = 27;
// The preset record of index 0 … 26 (null for any other index).
const FMOD_REVERB_PROPERTIES* GetReverbPreset(int index);
