// A short-lived picture message: its GUI texture fades in to a set alpha, holds, fades out and
// the object destroys itself. By mode it follows a world point and grows (1), grows in place (2)
// or slides in from the left edge, holds in the middle and slides out to the right (3). The
// message panel sets the mode and the timings on the fresh copy before its start runs.
using System.Collections;
using KorvaEngine;

public class GuiTextureTracker : MonoBehaviour
{
    public const float FollowGrowth = 2.0f;  // scale per second in mode 1
    public const float PlaceGrowth = 0.5f;   // scale per second in mode 2

    public float holdTime = 1.5f;
    public float fadeInTime = 0.5f;
    public float fadeOutTime = 2.0f;
    public float maxAlpha = 0.4f;
    public bool fadingIn = true;
    public bool fadingOut;
    public int mode;
    public Vector3 worldPosition;
    public Vector3 screenPosition;
    public float slideProgress;
    public float slideSpeed = 2.4f;
    public float slideHoldTime = 4.5f;
    public float slideDelay;
    public bool slidingOut;
    public float scale = 1.0f;
    public Rect baseInset;
    public Rect inset;
    public float screenYOffset;

    Transform self;
    GUITexture picture;
    float fadeInTimer, fadeOutTimer, slideHoldTimer, delayTimer;
    Color colour;

    void Awake()
    {
        self = transform;
        picture = guiTexture;
    }

    void Start()
    {
        fadeInTimer = fadeInTime;
        fadeOutTimer = fadeOutTime;
        slideHoldTimer = slideHoldTime;
        delayTimer = slideDelay;
        if (picture == null) return;
        switch (mode)
        {
            case 1:
                Camera main = Camera.main;
                if (main != null)
                {
                    Vector3 point = main.WorldToScreenPoint(worldPosition);
                    screenPosition = new Vector3(point.x / Screen.width, point.y / Screen.height, point.z);
                    self.position = screenPosition;
                }
                baseInset = picture.pixelInset;
                break;
            case 2:
                baseInset = picture.pixelInset;
                break;
            case 3:
                baseInset = picture.pixelInset;
                baseInset.x = -Screen.width - baseInset.width;
                picture.pixelInset = baseInset;
                break;
        }
    }

    void Update()
    {
        if (picture == null) return;
        float dt = Time.deltaTime;
        switch (mode)
        {
            case 1: Follow(dt); break;
            case 2: Grow(dt); break;
            case 3: Slide(dt); break;
        }
        Fade(dt);
    }

    void Follow(float dt)
    {
        Camera main = Camera.main;
        if (main != null)
        {
            Vector3 point = main.WorldToScreenPoint(worldPosition);
            self.position = new Vector3(point.x / Screen.width, (point.y + screenYOffset) / Screen.height, 0f);
        }
        scale += dt * FollowGrowth;
        inset = new Rect(baseInset.x * scale, baseInset.y * -scale, baseInset.width * scale, baseInset.height * scale);
        picture.pixelInset = inset;
    }

    void Grow(float dt)
    {
        scale += dt * PlaceGrowth;
        inset = new Rect(baseInset.x * scale, baseInset.y, baseInset.width * scale, baseInset.height * scale);
        picture.pixelInset = inset;
    }

    void Slide(float dt)
    {
        inset = baseInset;
        MessageFade.AdvanceSlide(dt, ref delayTimer, ref slideProgress, slideSpeed);
        float width = inset.width;
        float centred = -width / 2;
        if (!slidingOut)
            inset.x = MessageFade.SlideInAndHold(dt, -Screen.width - width, centred, ref slideProgress,
                                                 ref slideHoldTimer, ref slidingOut);
        else if (slideProgress <= 1) inset.x = Mathf.Lerp(centred, Screen.width + width, slideProgress);
        else inset.x = picture.pixelInset.x;
        picture.pixelInset = inset;
    }

    void Fade(float dt)
    {
        switch (MessageFade.Step(dt, picture.color, ref colour, ref fadingIn, ref fadingOut, ref fadeInTimer,
                                 ref fadeOutTimer, fadeInTime, fadeOutTime, maxAlpha))
        {
            case MessageFade.Next.SetColour:
                picture.color = colour;
                break;
            case MessageFade.Next.HoldThenFadeOut:
                StartCoroutine(HoldThenFadeOut());
                break;
            case MessageFade.Next.Destroy:
                Object.Destroy(gameObject);
                break;
        }
    }

    IEnumerator HoldThenFadeOut()
    {
        yield return new WaitForSeconds(holdTime);
        fadingOut = true;
    }
}
