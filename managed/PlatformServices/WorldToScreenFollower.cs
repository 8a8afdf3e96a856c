// A short-lived text message on the UI camera: its bitmap-font text fades in to a set alpha,
// holds, fades out and the object destroys itself. By mode it stays where it was placed (0),
// follows a rising world point and grows (1), grows in place (2) or slides in from the left, holds
// in the middle and slides out to the right (3). It re-sets its text every frame until the text
// has taken (a text without its font ignores it), and stands still while the game is paused.
using System.Collections;
using KorvaEngine;

public class WorldToScreenFollower : MonoBehaviour
{
    public const float FollowGrowth = 1.0f;  // local scale per second in mode 1
    public const float PlaceGrowth = 0.25f;  // local scale per second in mode 2

    public float holdTime = 1.5f;
    public float fadeInTime = 0.3f;
    public float fadeOutTime = 1.3f;
    public float maxAlpha = 0.8f;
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
    public string text = "";
    public bool textConfirmed;
    public float screenRaise;
    public float riseSpeed = 40.0f;
    public float slideStartX;
    public float slideEndX;

    Transform self;
    SpriteText label;
    float depth;
    string comparedShown, comparedText;  // the texts last compared, found different
    float fadeInTimer, fadeOutTimer, slideHoldTimer, delayTimer;
    Color colour;

    void Awake()
    {
        self = transform;
        label = GetComponent<SpriteText>();
    }

    Camera UiCamera
    {
        get { return label != null ? label.ViewCamera : null; }
    }

    void Start()
    {
        int layer = LayerMask.NameToLayer(GameLiterals.PopupLayer);
        if (layer >= 0) gameObject.layer = layer;
        depth = self.position.z;
        fadeInTimer = fadeInTime;
        fadeOutTimer = fadeOutTime;
        slideHoldTimer = slideHoldTime;
        delayTimer = slideDelay;
        Camera ui = UiCamera;
        if (ui == null) return;
        switch (mode)
        {
            case 0:
            case 2:
                Place(ui, screenPosition);
                break;
            case 1:
                Place(ui, screenPosition + new Vector3(0, screenRaise, 0));
                Camera main = Camera.main;
                if (screenRaise != 0 && main != null)
                    worldPosition = main.ScreenToWorldPoint(main.WorldToScreenPoint(worldPosition) +
                                                            new Vector3(0, screenRaise, 0));
                break;
            case 3:
                Place(ui, screenPosition);
                slideStartX = Screen.width * -0.5f;
                slideEndX = Screen.width + Screen.width * 0.5f;
                break;
        }
    }

    // At the screen point through the UI camera, at the kept depth.
    void Place(Camera ui, Vector3 screen)
    {
        Vector3 at = ui.ScreenToWorldPoint(screen);
        at.z = depth;
        self.position = at;
    }

    void Update()
    {
        if (PauseController.IsPaused()) return;
        float dt = Time.deltaTime;
        // One look at the label per frame: each test of an engine object is a call into it.
        bool hasLabel = label != null;
        if (!textConfirmed && hasLabel)
        {
            // The culture-aware comparison is costly and its answer only changes with one of
            // the two texts: a text that was found different last frame is not compared again.
            string shown = label.Text;
            if (!ReferenceEquals(shown, comparedShown) || !ReferenceEquals(text, comparedText))
            {
                comparedShown = shown;
                comparedText = text;
                textConfirmed = string.Compare(shown, text, System.StringComparison.CurrentCulture) == 0;
            }
            if (!textConfirmed) label.SetText(text);
        }
        Camera ui = hasLabel ? label.ViewCamera : null;
        switch (mode)
        {
            case 1:
                Camera main = Camera.main;
                if (main != null && ui != null)
                {
                    Vector3 screen = main.WorldToScreenPoint(worldPosition);
                    Place(ui, screen);
                    worldPosition = main.ScreenToWorldPoint(screen + new Vector3(0, dt * riseSpeed, 0));
                }
                self.localScale += new Vector3(dt * FollowGrowth, dt * FollowGrowth, 0);
                break;
            case 2:
                self.localScale += new Vector3(dt * PlaceGrowth, dt * PlaceGrowth, 0);
                break;
            case 3:
                if (ui != null) Slide(ui, dt);
                break;
        }
        if (hasLabel) Fade(dt);
    }

    void Slide(Camera ui, float dt)
    {
        Vector3 screen = ui.WorldToScreenPoint(self.position);
        MessageFade.AdvanceSlide(dt, ref delayTimer, ref slideProgress, slideSpeed);
        float middle = Screen.width / 2f;
        if (!slidingOut)
            screen.x = MessageFade.SlideInAndHold(dt, slideStartX, middle, ref slideProgress, ref slideHoldTimer,
                                                  ref slidingOut);
        else screen.x = slideProgress <= 1 ? Mathf.Lerp(middle, slideEndX, slideProgress) : slideEndX;
        Place(ui, screen);
    }

    void Fade(float dt)
    {
        switch (MessageFade.Step(dt, label.Color, ref colour, ref fadingIn, ref fadingOut, ref fadeInTimer,
                                 ref fadeOutTimer, fadeInTime, fadeOutTime, maxAlpha))
        {
            case MessageFade.Next.SetColour:
                label.Color = colour;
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
