// The main camera's zoom (its vertical field of view): a two-finger pinch zooms in and out, a
// level script can run an automatic zoom either way instead, or a hold zoom that slows as it
// closes in. Nothing changes while the game is paused or the zoom is switched off.
using KorvaEngine;

public class CameraZoomControl : MonoBehaviour
{
    public const float PinchScale = 70.0f;

    public bool zoomOutMode = true;
    public float zoom;
    public float minZoom = 30.0f;
    public float maxZoom = 48.5f;
    public float lastPinchDistance = -1.0f;
    public Vector2 pinchDelta;
    public Vector2 lastTouch = new Vector2(-1, -1);
    public bool autoZoom;
    public bool holdZoom;
    public float speedDecay = 0.975f;
    public float zoomSpeed = 20.0f;
    public float minZoomSpeed = 1.4f;
    public float holdTarget = 10.0f;
    public bool zoomEnabled = true;

    void Start()
    {
        autoZoom = false;
        zoom = maxZoom;
        pinchDelta = Vector2.zero;
    }

    void Update()
    {
        FrameStep();
    }

    void FixedUpdate()
    {
        FixedStep();
    }

    public void FrameStep()
    {
        if (PauseController.paused || holdZoom || !zoomEnabled) return;
        if (!autoZoom)
        {
            if (TouchInput.GetTouchCount() == 2)
            {
                pinchDelta = TouchInput.GetTouchPosition(1) - TouchInput.GetTouchPosition(0);
                float distance = pinchDelta.magnitude;
                if (lastPinchDistance >= 0) zoom -= (distance - lastPinchDistance) / Screen.width * PinchScale;
                lastPinchDistance = distance;
            }
            else
            {
                pinchDelta = Vector2.zero;
                lastPinchDistance = -1.0f;
            }
        }
        else if (zoomOutMode)
        {
            if (zoom < maxZoom) zoom += Time.deltaTime * zoomSpeed;
        }
        else if (zoom > minZoom)
        {
            zoom -= Time.deltaTime * zoomSpeed;
        }
        lastTouch = new Vector2(-1, -1);
        zoom = Mathf.Clamp(zoom, minZoom, maxZoom);
        WriteZoom();
    }

    public void FixedStep()
    {
        if (!holdZoom || PauseController.paused || !zoomEnabled) return;
        if (zoom > holdTarget)
        {
            if (zoomSpeed > minZoomSpeed) zoomSpeed *= speedDecay;
            zoom -= Time.fixedDeltaTime * zoomSpeed;
        }
        if (zoom < holdTarget) zoom = holdTarget;
        if (zoom > maxZoom) zoom = maxZoom;
        WriteZoom();
    }

    void WriteZoom()
    {
        Camera main = Camera.main;
        if (main != null) main.fieldOfView = zoom;
    }

    public void ZoomOut()
    {
        zoomOutMode = true;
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

    public bool IsZoomOutMode()
    {
        return zoomOutMode;
    }
}
