// A short message of the menus (MenuLabelFactory makes it from its number's prefab): its localised
// text in a box across the middle of the screen, drawn by the immediate-mode GUI after every
// camera, so over whichever menu asked for it; held a moment of real time (the menus may pause the
// game), then faded out, and gone.
using KorvaEngine;

public class MenuMessage : MonoBehaviour
{
    // The layout is made for a screen 320 pixels high and drawn larger on a larger one.
    const float LayoutHeight = 320f;

    public string key = "";
    public float holdSeconds = 1.5f;
    public float fadeSeconds = 0.5f;
    public string text = "";
    float shownAt = -1f;

    void Start()
    {
        text = LocalizedText.Get(key);
        shownAt = Time.realtimeSinceStartup;
    }

    // How opaque the message is now: 1 while held, then falling to 0.
    public float Alpha()
    {
        if (shownAt < 0f) return 1f;
        float t = Time.realtimeSinceStartup - shownAt - holdSeconds;
        if (t <= 0f) return 1f;
        return fadeSeconds > 0f ? Mathf.Clamp01(1f - t / fadeSeconds) : 0f;
    }

    // Where the box lies on the screen, in pixels from the top left.
    public Rect ScreenRect()
    {
        float scale = Mathf.Max(1f, Screen.height / LayoutHeight);
        float w = Screen.width / scale, h = Screen.height / scale;
        Rect r = new Rect(0.15f * w, 0.5f * h - 15f, 0.7f * w, 30f);
        return new Rect(r.x * scale, r.y * scale, r.width * scale, r.height * scale);
    }

    void Update()
    {
        if (Alpha() <= 0f) Destroy(gameObject);
    }

    void OnGUI()
    {
        float alpha = Alpha();
        if (alpha <= 0f || text.Length == 0) return;
        float scale = Mathf.Max(1f, Screen.height / LayoutHeight);
        Matrix4x4 savedMatrix = GUI.matrix;
        Color savedColour = GUI.color;
        GUI.matrix = Matrix4x4.TRS(Vector3.zero, Quaternion.identity, new Vector3(scale, scale, 1f));
        GUI.color = new Color(1f, 1f, 1f, alpha);
        Rect r = ScreenRect();
        Rect laid = new Rect(r.x / scale, r.y / scale, r.width / scale, r.height / scale);
        // Twice: the skin's box is see-through, and the message must read over any menu.
        GUI.Box(laid, "");
        GUI.Box(laid, text);
        GUI.matrix = savedMatrix;
        GUI.color = savedColour;
    }
}
