// Grab passes: the texture a GrabPass fills from the current camera's target before the passes
// after it draw, and the temporary render textures that hold those grabs until the camera has
// finished rendering.
#pragma once

namespace ShaderLab {
class Pass;
}

// Fills the pass's texture ("_GrabTexture", or the pass's own name) from the current target;
// installed as ShaderLab's grab-pass handler by the camera class.
void FillGrabPassTexture(ShaderLab::Pass& pass);
// Returns every grab texture to the temporary pool; the end of each camera's rendering.
void ReleaseGrabTextures();
// Forgets the grab textures without returning them (the pool itself was destroyed).
void ForgetGrabTextures();
