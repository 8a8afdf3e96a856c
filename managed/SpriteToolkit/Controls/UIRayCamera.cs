// A camera through which the UI manager casts the mouse and touch rays, with the layers and the
// distance its ray tests use.
using KorvaEngine;

[System.Serializable]
public class UIRayCamera
{
    public Camera camera;
    public int rayMask = -1;                           // every layer
    public float rayLength = float.PositiveInfinity;   // no distance limit
}
