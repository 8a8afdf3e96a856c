// The main camera's touch-zoom behaviour. Only its zoom switch is here yet: the flow clears it
// during the area cut-scene.
using KorvaEngine;

public class CameraZoomControl : MonoBehaviour
{
    public bool zoomEnabled = true;
}
