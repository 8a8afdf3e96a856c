// The full-screen flash of a hit squad soldier: four strips along the screen border whose opacity
// rises quickly to a peak and falls back. Low-end devices show none.
using KorvaEngine;

public class DamageFlashOverlay : MonoBehaviour
{
    const float StripDepth = 66f;
    const float Overhang = 3f;

    public Transform[] Edges = new Transform[4];
    public float Duration = 0.4f;
    public float FlashTimer;
    public float RiseTime = 0.08f;
    public float RiseTimer;
    public bool Rising = true;
    public float RiseFraction = 0.2f;
    public bool Active;
    public float RestAlpha;
    public float PeakAlpha = 0.3f;
    public Color WorkColour;

    void Start()
    {
        if (GameSettings.IsLowEndDevice()) return;
        FlashTimer = Duration;
        RiseTime = RiseFraction * Duration;
        RiseTimer = RiseTime;
        float w = Screen.width, h = Screen.height;
        Rect[] insets = {
            new Rect(StripDepth - Overhang, -(StripDepth - Overhang), w - 2 * (StripDepth - Overhang), StripDepth),
            new Rect(w - (StripDepth - Overhang), -h, StripDepth, h),
            new Rect(StripDepth - Overhang, -h - Overhang, w - 2 * (StripDepth - Overhang), StripDepth),
            new Rect(-Overhang, -h, StripDepth, h),
        };
        for (int i = 0; i < Edges.Length && i < insets.Length; i++)
        {
            if (Edges[i] == null) continue;
            Edges[i] = (Transform)Instantiate(Edges[i], new Vector3(0f, 1f, 0f), Edges[i].rotation);
            GUITexture strip = Edges[i].guiTexture;
            if (strip == null) continue;
            strip.pixelInset = insets[i];
            WorkColour = strip.color;
            WorkColour.a = RestAlpha;
            strip.color = WorkColour;
        }
    }

    // A running flash goes on with its timers: they are re-armed when a flash ends.
    public void Flash()
    {
        if (GameSettings.IsLowEndDevice()) return;
        foreach (Transform edge in Edges)
            if (edge != null && edge.guiTexture != null) edge.guiTexture.enabled = true;
        Active = true;
        Rising = true;
    }

    void Update()
    {
        if (GameSettings.IsLowEndDevice() || PauseController.IsPaused() || !Active) return;
        float dt = Time.deltaTime;
        if (FlashTimer > 0)
        {
            FlashTimer -= dt;
            if (RiseTimer > 0) RiseTimer -= dt;
            else Rising = false;
            foreach (Transform edge in Edges)
            {
                GUITexture strip = edge != null ? edge.guiTexture : null;
                if (strip == null) continue;
                WorkColour = strip.color;
                if (Rising)
                {
                    if (WorkColour.a < PeakAlpha)
                        WorkColour.a = Mathf.Min(WorkColour.a + dt * (1f / RiseTime), PeakAlpha);
                }
                else if (WorkColour.a > RestAlpha)
                {
                    WorkColour.a = Mathf.Max(WorkColour.a - dt * (1f / (Duration - RiseTime)), RestAlpha);
                }
                strip.color = WorkColour;
            }
            return;
        }
        FlashTimer = Duration;
        RiseTimer = RiseTime;
        Active = false;
        foreach (Transform edge in Edges)
        {
            GUITexture strip = edge != null ? edge.guiTexture : null;
            if (strip == null) continue;
            WorkColour = strip.color;
            WorkColour.a = RestAlpha;
            strip.color = WorkColour;
        }
    }
}
