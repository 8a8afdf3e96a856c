// Shows a HUD marker at its own place a number of times, 2.5 s apart, starting 1 s after start.
using System.Collections;
using KorvaEngine;

public class RepeatingHudMarker : MonoBehaviour
{
    public const int MarkerKind = 11;
    public const float MarkerDuration = 0.6f;  // seconds each marker shows
    public const float Interval = 2.5f;

    public Transform Anchor;
    public HudTexturePanel Panel;
    public int Count = 5;

    void Awake()
    {
        Anchor = transform;
    }

    public void ResetCount()
    {
        Count = 5;
    }

    void Start()
    {
        GameObject controller = GameObject.FindGameObjectWithTag(GameLiterals.ControllerTag);
        if (controller != null) Panel = controller.GetComponent<HudTexturePanel>();
        StartCoroutine(PulseAfter(1.0f));
    }

    IEnumerator PulseAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        if (Panel != null) Panel.ShowMarker(MarkerKind, MarkerDuration, Anchor.position, Count);
        Count--;
        if (Count >= 1) StartCoroutine(PulseAfter(Interval));
    }
}
