// The main camera's touch-zoom behaviour. Only its zoom switch (the flow clears it during the area
// cut-scene) and the request of an automatic zoom are here yet.
using KorvaEngine;

public class CameraZoomControl : MonoBehaviour
{
    public bool zoomOutMode = true;
    public float zoom;
    public float minZoom = 30.0f;
    public float maxZoom = 48.5f;
    public bool autoZoom;
    public bool holdZoom;
    public float zoomSpeed = 20.0f;
    public float minZoomSpeed = 1.4f;
    public bool zoomEnabled = true;

    void Start()
    {
        autoZoom = false;
        zoom = maxZoom;
    }

    // Pinching stops; with hold the zoom slows by the square of how far it is zoomed in already.
    public void StartAutoZoom(bool hold)
    {
        autoZoom = true;
        zoomOutMode = false;
        holdZoom = hold;
        if (!hold) return;
        float ratio = zoom / maxZoom;
        zoomSpeed *= ratio * ratio;
        if (zoomSpeed < minZoomSpeed) zoomSpeed = minZoomSpeed;
    }
}
