// An on-screen joystick on a GUITexture: it captures one finger, moves its knob within its travel
// box (or, as a pad, measures the finger's offset from where it came down) and publishes two axes
// in -1..1 and a tap counter. Joysticks on one screen share the fingers: a finger drives one
// joystick at a time, and the newest press wins it.
using KorvaEngine;

public class TouchJoystick : MonoBehaviour
{
    public const string ZeroSizeWarning = "TouchJoystick: the knob has no size on one axis; that axis reads 0";

    public GUITexture knob;
    public InsetBounds travel = new InsetBounds();
    public bool padMode;
    public Rect padArea;
    public Vector2 deadBand = Vector2.zero;
    public bool normaliseOutput;
    public Vector2 axes;
    public int taps;
    public int heldFingerId = -1;
    public float tapWindowLeft;
    public Vector2 pressPosition;
    public float pressTime;
    public Rect restInset;
    public Vector2 halfSize;
    public Vector2 restCentre;

    static TouchJoystick[] allJoysticks;
    static bool joysticksListed;
    public const float tapInterval = 0.3f;

    const float PadAlphaFree = 0.025f;
    const float PadAlphaHeld = 0.15f;
    bool m_WarnedZeroSize;

    void Start()
    {
        knob = (GUITexture)GetComponent(typeof(GUITexture));
        restInset = knob.pixelInset;
        Vector3 position = transform.position;
        restInset.x += position.x * Screen.width;
        restInset.y += position.y * Screen.height;
        transform.position = new Vector3(0, 0, position.z);
        if (padMode)
        {
            if (knob.texture != null)
                padArea = restInset;
            return;
        }
        halfSize = new Vector2(restInset.width * 0.5f, restInset.height * 0.5f);
        restCentre = new Vector2(restInset.x + halfSize.x, restInset.y + halfSize.y);
        travel.min = new Vector2(restInset.x - halfSize.x, restInset.y - halfSize.y);
        travel.max = new Vector2(restInset.x + halfSize.x, restInset.y + halfSize.y);
    }

    // A loaded scene brings its own joysticks: the list of the old one would name dead objects.
    void OnLevelWasLoaded(int level)
    {
        joysticksListed = false;
    }

    public void Release()
    {
        knob.pixelInset = restInset;
        heldFingerId = -1;
        axes = Vector2.zero;
        pressPosition = Vector2.zero;
        if (padMode)
            SetKnobAlpha(PadAlphaFree);
    }

    public void Hide()
    {
        gameObject.active = false;
        joysticksListed = false;
    }

    public bool IsHeld()
    {
        return heldFingerId != -1;
    }

    public void ReleaseFinger(int fingerId)
    {
        if (heldFingerId == fingerId)
            Release();
    }

    void Update()
    {
        if (!joysticksListed || ListHasDeadEntry())
        {
            Object[] found = FindObjectsOfType(typeof(TouchJoystick));
            allJoysticks = new TouchJoystick[found.Length];
            for (int i = 0; i < found.Length; i++)
                allJoysticks[i] = (TouchJoystick)found[i];
            joysticksListed = true;
        }
        if (tapWindowLeft > 0)
            tapWindowLeft -= Time.deltaTime;
        else
            taps = 0;

        int count = Input.touchCount;
        if (count == 0)
        {
            Release();
        }
        else
        {
            for (int i = 0; i < count; i++)
                FollowTouch(Input.GetTouch(i));
        }

        if (!padMode)
        {
            Rect inset = knob.pixelInset;
            axes =
                new Vector2(KnobAxis(inset.x, halfSize.x, restCentre.x), KnobAxis(inset.y, halfSize.y, restCentre.y));
        }
        axes = new Vector2(DeadBand(axes.x, deadBand.x), DeadBand(axes.y, deadBand.y));
    }

    void FollowTouch(Touch touch)
    {
        Vector2 position = touch.position;
        Vector2 knobPosition = position - halfSize;
        bool hit = padMode ? padArea.Contains(position) : knob.HitTest(new Vector3(position.x, position.y, 0));
        if (hit && touch.fingerId != heldFingerId)
        {
            if (padMode)
            {
                SetKnobAlpha(PadAlphaHeld);
                pressPosition = position;
                pressTime = Time.time;
            }
            heldFingerId = touch.fingerId;
            if (tapWindowLeft > 0)
            {
                taps++;
            }
            else
            {
                taps = 1;
                tapWindowLeft = tapInterval;
            }
            foreach (TouchJoystick other in allJoysticks)
                if (other != this && other != null)
                    other.ReleaseFinger(touch.fingerId);
        }
        if (touch.fingerId != heldFingerId)
            return;
        if (touch.tapCount > taps)
            taps = touch.tapCount;
        if (padMode)
        {
            axes.x = Mathf.Clamp((position.x - pressPosition.x) / (padArea.width / 2), -1, 1);
            axes.y = Mathf.Clamp((position.y - pressPosition.y) / (padArea.height / 2), -1, 1);
        }
        else
        {
            Rect inset = knob.pixelInset;
            inset.x = Mathf.Clamp(knobPosition.x, travel.min.x, travel.max.x);
            knob.pixelInset = inset;
            inset = knob.pixelInset;
            inset.y = Mathf.Clamp(knobPosition.y, travel.min.y, travel.max.y);
            knob.pixelInset = inset;
        }
        if (touch.phase == TouchPhase.Ended || touch.phase == TouchPhase.Canceled)
            Release();
    }

    // The knob's travel of one half size maps to -1..1; a knob without size on an axis reads 0
    // there instead of dividing by zero.
    float KnobAxis(float insetPosition, float half, float centre)
    {
        if (half == 0)
        {
            if (!m_WarnedZeroSize)
            {
                m_WarnedZeroSize = true;
                Debug.LogWarning(ZeroSizeWarning);
            }
            return 0;
        }
        return (insetPosition + half - centre) / half;
    }

    float DeadBand(float value, float band)
    {
        float a = Mathf.Abs(value);
        if (a < band)
            return 0;
        if (normaliseOutput)
            return Mathf.Sign(value) * (a - band) / (1 - band);
        return value;
    }

    void SetKnobAlpha(float alpha)
    {
        Color colour = knob.color;
        colour.a = alpha;
        knob.color = colour;
    }

    static bool ListHasDeadEntry()
    {
        if (allJoysticks == null)
            return true;
        foreach (TouchJoystick joystick in allJoysticks)
            if (joystick == null)
                return true;
        return false;
    }
}
