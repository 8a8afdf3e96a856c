// What sprites, texts and screen placements share: a camera whose pixel space they size or place
// themselves in, re-applied whenever it is assigned.
using KorvaEngine;

public interface ICameraUser
{
    // Re-applies the current camera.
    void RefreshCamera();

    void SetCamera(Camera c);

    Camera ViewCamera { get; set; }
}
