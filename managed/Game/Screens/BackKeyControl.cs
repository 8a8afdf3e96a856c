// The desktop window's back key (Escape) on a screen's own back, close or leave control: a push
// button that carries this is pressed by the key whenever a finger could press it now (enabled,
// on its camera's screen and not under another control). The key presses one control a frame,
// the one of highest priority that could take it, so a pop-up's OK closes the pop-up and not the
// menu under it.
using KorvaEngine;

public class BackKeyControl : MonoBehaviour
{
    // The key the desktop window sends for Escape.
    public const KeyCode BackKey = KeyCode.Escape;

    public UIPushButton button;  // the control pressed; this object's own when not set
    public int priority;         // of two controls that could take the key, the higher takes it

    static int s_PressedFrame = -1;

    void Start()
    {
        if (button == null) button = GetComponent<UIPushButton>();
    }

    void Update()
    {
        if (!Input.GetKeyDown(BackKey) || s_PressedFrame == Time.frameCount || !CanTakeKey()) return;
        foreach (Object found in FindObjectsOfType(typeof(BackKeyControl)))
        {
            BackKeyControl other = found as BackKeyControl;
            if (other != null && other != this && other.priority > priority && other.CanTakeKey()) return;
        }
        s_PressedFrame = Time.frameCount;
        if (button.clickSound != null) button.clickSound.PlayOneShot(button.clickSound.clip);
        if (button.targetScript != null) button.targetScript.Invoke(button.targetMethod, button.fireDelay);
    }

    // The control is on the screen and a finger could press it.
    public bool CanTakeKey()
    {
        return Pressable(button);
    }

    // Whether a finger at the control's middle would press it now: the camera that draws it sees
    // it on the screen, and the first of the touch cameras whose ray meets anything meets it.
    public static bool Pressable(UIPushButton button)
    {
        if (button == null || !button.gameObject.active || !button.IsEnabled) return false;
        Collider body = button.collider;
        if (body == null) return false;
        Camera view = button.ViewCamera != null ? button.ViewCamera : Camera.main;
        if (view == null) return false;
        Vector3 point = view.WorldToScreenPoint(body.bounds.center);
        if (point.z <= 0 || point.x < 0 || point.y < 0 || point.x >= Screen.width || point.y >= Screen.height)
            return false;
        UIManager manager = UIManager.Exists ? UIManager.Instance : null;
        if (manager == null || manager.pointerCameras == null)
            return Hits(view, -1, float.PositiveInfinity, point, body);
        foreach (UIRayCamera ray in manager.pointerCameras)
        {
            if (ray == null || ray.camera == null) continue;
            RaycastHit hit;
            if (!Physics.Raycast(ray.camera.ScreenPointToRay(point), out hit, ray.rayLength, ray.rayMask)) continue;
            return hit.collider == body;
        }
        return false;
    }

    static bool Hits(Camera view, int mask, float length, Vector3 point, Collider body)
    {
        RaycastHit hit;
        return Physics.Raycast(view.ScreenPointToRay(point), out hit, length, mask) && hit.collider == body;
    }
}
