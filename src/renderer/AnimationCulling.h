// The visibility reports of Animation components that cull: type 1 through the renderers of
// their hierarchy (the first renderer of each scene object, each pointing back at the one
// animation that culls with it), types 2 and 3 through the scene's list of bounds-culled
// animations, tested against every camera with the clips' or the user's box.
#pragma once

// Puts the reports in the animation area's hands (its culling hooks).
void InstallAnimationCulling();
// Links alive: one per attached culling component.
int GetAnimationCullingLinkCount();
