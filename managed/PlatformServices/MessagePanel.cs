// What the two message panels share: the message interval, the cooldown counting down while 0 or
// more, and the three queued forms (a queued message waits the cooldown captured at its call, a
// headed message and a next message); the panel shows a message or a header pair when the wait
// is over.
using System.Collections;
using KorvaEngine;

public abstract class MessagePanel : MonoBehaviour
{
    public const int NoVariant = 11;
    public const int DefaultItem = 17;
    public const float QueueGap = 1.5f;
    public const float IntervalFactor = 1.8f;
    public const float HeaderY = 0.6f;
    public static readonly Vector3 Centre = new Vector3(0.5f, 0.5f, 0f);

    public float messageInterval;
    public float cooldown;
    public bool shownKind1;
    public bool shownKind2;

    protected virtual void Start()
    {
        messageInterval = GameSettings.HintDisplayTime * IntervalFactor;
    }

    void Update()
    {
        if (cooldown >= 0f) cooldown -= Time.deltaTime;
    }

    // A message of the kind at the point (viewport) in the mode, with the variant, at once.
    protected abstract void ShowMessage(int kind, float duration, Vector3 position, int variant, int mode);

    // The kind-9 header and the message below it, at once.
    protected abstract void ShowHeaderPair(int kind, float duration, int variant);

    IEnumerator ShowAfter(float wait, int kind, float duration, Vector3 position, int variant, int mode)
    {
        if (wait > 0f) yield return new WaitForSeconds(wait);
        ShowMessage(kind, duration, position, variant, mode);
    }

    IEnumerator HeaderAfter(float wait, int kind, float duration, int variant)
    {
        if (wait > 0f) yield return new WaitForSeconds(wait);
        ShowHeaderPair(kind, duration, variant);
    }

    public void ShowQueued(int kind, float duration)
    {
        int mode = 0;
        if (kind == 1 && !shownKind1) { shownKind1 = true; mode = 2; }
        else if (kind == 2 && !shownKind2) { shownKind2 = true; mode = 2; }
        StartCoroutine(ShowAfter(cooldown, kind, duration, Centre, NoVariant, mode));
        cooldown = duration + QueueGap;
    }

    public void ShowWithHeader(int kind, float duration, int variant)
    {
        StartCoroutine(HeaderAfter(cooldown, kind, duration, variant));
        cooldown = messageInterval;
    }

    public void ShowNext(int kind, float duration, int variant)
    {
        StartCoroutine(ShowAfter(cooldown, kind, duration, Centre, variant, 0));
        cooldown += messageInterval;
    }
}
