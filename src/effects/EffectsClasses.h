#pragma once

// Lens flares (Flare 121, LensFlare 123, FlareLayer 124) and the trail renderer (96), with the
// camera's flare step and the lights' flare handles.
void RegisterEffectsClasses();
