// The small bar over a unit, an objective or a destructible after a hit: a frame, a back and a
// fill, three GUI elements placed each frame where the bar's own object projects, faded in on a
// hit, held a few seconds after the last one and faded out again.
using System.Collections;
using KorvaEngine;

public class HealthBar : MonoBehaviour
{
    const float FillDepthOffset = 5f;
    const float BackDepthOffset = 2.5f;

    public Transform Anchor;
    public Transform Back;
    public Transform Fill;
    public Transform Frame;
    public float FullWidth;
    public float WidthFraction = 0.035f;
    public float HeightFraction = 0.005f;
    public float FramePixels = 1.0f;
    public bool AlwaysVisible;
    public bool Visible;
    public float ShowDuration = 4.0f;
    public float ShowTimer;
    public float FadeInTime = 0.4f;
    public float FadeInTimer;
    public float FadeOutTime = 1.5f;
    public float FadeOutTimer;
    public bool FadingIn;
    public bool FadingOut;
    public Color WorkColour;
    public float BackAlpha = 0.32f;
    public float FillAlpha = 0.4f;
    public float FrameAlpha = 0.4f;
    public bool FinalShown;

    // The back's and the fill's opacity as the bar last wrote them, kept once the bar has started:
    // the rank badges ask every frame whether the bar shows, and reading the two textures back
    // would cost four engine calls a badge.
    bool alphasKnown;
    float backAlpha;
    float fillAlpha;

    void Awake()
    {
        Anchor = transform;
    }

    static GUITexture Element(Transform part)
    {
        return part != null ? part.guiTexture : null;
    }

    static Transform Place(Transform prefab)
    {
        return prefab != null ? (Transform)Instantiate(prefab, prefab.position, prefab.rotation) : null;
    }

    void Start()
    {
        Fill = Place(Fill);
        Back = Place(Back);
        Frame = Place(Frame);
        float w = Screen.width * WidthFraction;
        float h = Screen.height * HeightFraction;
        FullWidth = w;
        SetInset(Fill, new Rect(-w / 2, -h / 2, w, h));
        SetInset(Back, new Rect(-w / 2, -h / 2, w, h));
        SetInset(Frame, new Rect(-w / 2 - FramePixels, -h / 2 - FramePixels, w + 2 * FramePixels, h + 2 * FramePixels));
        if (AlwaysVisible) SetEnabled(true);
        float depth = GameSettings.HealthBarDepth;
        SetDepth(Fill, depth + FillDepthOffset);
        SetDepth(Back, depth + BackDepthOffset);
        SetDepth(Frame, depth);
        SetAlpha(Fill, 0f);
        SetAlpha(Back, 0f);
        SetAlpha(Frame, 0f);
        FadeInTimer = FadeInTime;
        FadeOutTimer = FadeOutTime;
        alphasKnown = true;
    }

    void NoteAlpha(Transform part, float alpha)
    {
        if ((object)part == (object)Back) backAlpha = alpha;
        if ((object)part == (object)Fill) fillAlpha = alpha;
    }

    static void SetInset(Transform part, Rect inset)
    {
        GUITexture element = Element(part);
        if (element != null) element.pixelInset = inset;
    }

    static void SetDepth(Transform part, float z)
    {
        if (part == null) return;
        Vector3 p = part.position;
        part.position = new Vector3(p.x, p.y, z);
    }

    void SetAlpha(Transform part, float alpha)
    {
        GUITexture element = Element(part);
        if (element == null) return;
        WorkColour = element.color;
        WorkColour.a = alpha;
        element.color = WorkColour;
        NoteAlpha(part, alpha);
    }

    // Moves the element's alpha by the step towards the target, not past it.
    void StepAlpha(Transform part, float step, float target)
    {
        GUITexture element = Element(part);
        if (element == null) return;
        WorkColour = element.color;
        if (step > 0 && WorkColour.a < target) WorkColour.a = Mathf.Min(WorkColour.a + step, target);
        else if (step < 0 && WorkColour.a > target) WorkColour.a = Mathf.Max(WorkColour.a + step, target);
        else return;
        element.color = WorkColour;
        NoteAlpha(part, WorkColour.a);
    }

    void SetEnabled(bool on)
    {
        foreach (Transform part in new[] { Back, Fill, Frame })
        {
            GUITexture element = Element(part);
            if (element != null) element.enabled = on;
        }
    }

    // The main camera, looked up once a frame for all bars: the lookup searches the scene's tags.
    static Camera frameCamera;
    static int cameraFrame = -1;

    static Camera MainCamera()
    {
        int frame = Time.frameCount;
        if (frame != cameraFrame || frameCamera == null)
        {
            frameCamera = Camera.main;
            cameraFrame = frame;
        }
        return frameCamera;
    }

    void Update()
    {
        float depth = GameSettings.HealthBarDepth;
        Camera main = Visible ? MainCamera() : null;
        if (main != null)
        {
            Vector3 screen = main.WorldToScreenPoint(Anchor.position);
            float x = screen.x / Screen.width;
            float y = screen.y / Screen.height;
            if (Fill != null) Fill.position = new Vector3(x, y, depth + FillDepthOffset);
            if (Back != null) Back.position = new Vector3(x, y, depth + BackDepthOffset);
            if (Frame != null) Frame.position = new Vector3(x, y, depth);
        }
        if (AlwaysVisible) return;
        float dt = Time.deltaTime;
        if (Visible)
        {
            ShowTimer -= dt;
            if (ShowTimer <= 0 && !FadingOut)
            {
                FadeInTimer = FadeInTime;
                FadingIn = false;
                FadeOutTimer = FadeOutTime;
                FadingOut = true;
            }
        }
        if (FadingIn)
        {
            if (FadeInTimer > 0)
            {
                FadeInTimer -= dt;
                float step = dt * (1f / FadeInTime);
                StepAlpha(Fill, step, FillAlpha);
                StepAlpha(Back, step, BackAlpha);
                StepAlpha(Frame, step, FrameAlpha);
            }
            else
            {
                FadeInTimer = FadeInTime;
                FadingIn = false;
                SetAlpha(Fill, FillAlpha);
                SetAlpha(Back, BackAlpha);
                SetAlpha(Frame, FrameAlpha);
            }
        }
        else if (FadingOut)
        {
            if (FadeOutTimer > 0)
            {
                FadeOutTimer -= dt;
                float step = -dt * (1f / FadeOutTime);
                StepAlpha(Fill, step, 0f);
                StepAlpha(Back, step, 0f);
                StepAlpha(Frame, step, 0f);
            }
            else
            {
                FadeOutTimer = FadeOutTime;
                FadingOut = false;
                SetEnabled(false);
                Visible = false;
            }
        }
    }

    // The fill's width follows the fraction (held to 0 to 1); its left edge stays.
    public void SetFill(float fraction)
    {
        GUITexture element = Element(Fill);
        if (element == null) return;
        fraction = Mathf.Clamp(fraction, 0f, 1f);
        Rect inset = element.pixelInset;
        inset.width = FullWidth * fraction;
        element.pixelInset = inset;
    }

    // A hit: the fade-in continues from the current opacity and the show time starts again.
    public void Show()
    {
        SetEnabled(true);
        FadingIn = true;
        FadingOut = false;
        FadeInTimer = FadeInTime;
        ShowTimer = ShowDuration;
        Visible = true;
    }

    // Once per bar, for one second: the bar of a unit whose health has run out.
    public void ShowFinal()
    {
        if (FinalShown) return;
        ShowDuration = 1.0f;
        Show();
        FinalShown = true;
    }

    public void Hide()
    {
        SetEnabled(false);
    }

    public IEnumerator FadeOutAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        FadeOutTimer = FadeOutTime;
        FadingOut = true;
    }

    public bool IsShowing()
    {
        if (alphasKnown) return backAlpha > 0 && fillAlpha > 0;
        GUITexture back = Element(Back);
        GUITexture fill = Element(Fill);
        return back != null && back.color.a > 0 && fill != null && fill.color.a > 0;
    }

    void OnDestroy()
    {
        alphasKnown = false;
        foreach (Transform part in new[] { Back, Fill, Frame })
            if (part != null) Destroy(part.gameObject);
    }
}
