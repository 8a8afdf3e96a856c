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
        if (delayTimer > 0) delayTimer -= dt;
        else slideProgress += dt * slideSpeed;
        float width = inset.width;
        float centred = -width / 2;
        if (!slidingOut)
        {
            if (slideProgress <= 1) inset.x = Mathf.Lerp(-Screen.width - width, centred, slideProgress);
            else
            {
                inset.x = centred;
                slideHoldTimer -= dt;
                if (slideHoldTimer <= 0)
                {
                    slideProgress = 0;
                    slidingOut = true;
                }
            }
        }
        else if (slideProgress <= 1) inset.x = Mathf.Lerp(centred, Screen.width + width, slideProgress);
        else inset.x = picture.pixelInset.x;
        picture.pixelInset = inset;
    }

    void Fade(float dt)
    {
        if (fadingIn)
        {
            if (fadeInTimer > 0)
            {
                fadeInTimer -= dt;
                colour = picture.color;
                if (colour.a < maxAlpha)
                {
                    colour.a = Mathf.Min(colour.a + dt / fadeInTime, maxAlpha);
                    picture.color = colour;
                }
            }
            else
            {
                fadeInTimer = fadeInTime;
                fadingIn = false;
                StartCoroutine(HoldThenFadeOut());
            }
        }
        else if (fadingOut)
        {
            if (fadeOutTimer > 0)
            {
                fadeOutTimer -= dt;
                colour = picture.color;
                if (colour.a > 0)
                {
                    colour.a = Mathf.Max(colour.a - dt / fadeOutTime, 0f);
                    picture.color = colour;
                }
            }
            else
            {
                fadeOutTimer = fadeOutTime;
                fadingOut = false;
                Object.Destroy(gameObject);
            }
        }
    }

    IEnumerator HoldThenFadeOut()
    {
        yield return new WaitForSeconds(holdTime);
        fadingOut = true;
    }
}
