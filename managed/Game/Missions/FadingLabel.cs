// A pulse on a mission HUD control: the control swells and springs back with an elastic ease
// every 1.8 s while a glow over it fades in and out in step; it can follow its own push button
// (pulsing while the button is normal, stopping once it is disabled). At start it also hands the
// screen rectangle of a corner control to the game settings, so touches on it are not orders.
using System.Collections;
using KorvaEngine;

public class FadingLabel : MonoBehaviour
{
    public Transform CachedTransform;
    public GameObject Target;
    public EZAnimation CurrentAnimation;
    public UIPushButton Button;
    public Component Glow;
    public Vector3 BaseScale;
    public bool FollowButtonState;
    public float PressedScaleFactor = 0.7f;
    public Vector3 PressedScale;
    public bool Pulsing;
    public float GrowDuration = 1.0f;
    public float ShrinkDuration = 0.8f;
    public bool FadingIn = true;
    public float FadeTimer;

    public const float GrowFactor = 1.2f;
    public const float GlowShare = 0.4f;      // of a phase: the glow's fade takes this share of it
    public const float StopDuration = 1.0f;   // seconds back to the rest size

    // The grow and shrink phases hand over to each other for as long as the label lives; a pulse
    // turned on again joins the chain already running instead of starting a second one.
    bool chainRunning;

    void Awake()
    {
        CachedTransform = transform;
        if (Target == null) Target = gameObject;
        if (Application.loadedLevelName != GameLiterals.ScriptedFirstSceneName && Glow != null)
            Object.Destroy(Glow.gameObject);
    }

    // Deactivation stops the object's coroutines, the chain with them: the next pulse starts
    // a new one.
    void OnDisable()
    {
        chainRunning = false;
    }

    void Start()
    {
        BaseScale = CachedTransform.localScale;
        if (FollowButtonState)
        {
            PressedScale = BaseScale * PressedScaleFactor;
            Button = GetComponent<UIPushButton>();
        }
        if (Target == null) return;
        string name = Target.name;
        if (name.Contains(GameLiterals.FirstHudObjectName))
        {
            if (!SceneNavigator.TutorialActive) GameSettings.HudRectA = ScreenRectOf(this);
        }
        else if (name.Contains(GameLiterals.SecondHudObjectName))
        {
            if (!SceneNavigator.TutorialActive) GameSettings.HudRectB = RightScreenRectOf(this);
        }
        else if (name.Contains(GameLiterals.TutorialRightControlName))
        {
            if (SceneNavigator.TutorialActive) GameSettings.HudRectB = RightScreenRectOf(this);
        }
    }

    void Update()
    {
        if (FollowButtonState && Button != null)
        {
            UIPushButton.ButtonState state = Button.ControlState;
            if (state == UIPushButton.ButtonState.Normal)
                StartPulse();
            else if (state == UIPushButton.ButtonState.Disabled)
                StopPulse();
        }
        if (Glow == null || !Pulsing) return;
        Renderer glowRenderer = Glow.renderer;
        if (glowRenderer == null) return;
        if (gameObject.name.Contains(GameLiterals.FirstChargeButtonName))
            glowRenderer.enabled = LevelStats.HasCharges(0);
        Color c = glowRenderer.material.color;
        FadeTimer += Time.deltaTime;
        if (FadingIn && FadeTimer < GrowDuration)
            c.a = FadeTimer / (GrowDuration * GlowShare);
        else if (!FadingIn && FadeTimer < ShrinkDuration)
            c.a = 1f - FadeTimer / (ShrinkDuration * GlowShare);
        glowRenderer.material.SetColor(GameLiterals.ColourProperty, c);
    }

    public void StartPulse()
    {
        if (Pulsing) return;
        Pulsing = true;
        FadingIn = true;
        FadeTimer = 0f;
        if (chainRunning) return;
        chainRunning = true;
        StartCoroutine(GrowPhase(0f));
    }

    public void StopPulse()
    {
        if (!Pulsing) return;
        Pulsing = false;
        ClearGlow();
        if (CurrentAnimation != null)
        {
            StopOwnTweens();
            CurrentAnimation = ScaleTween.Do(Target, EZAnimation.VALUE_MODE.To, BaseScale, EZAnimation.ElasticOut,
                                             StopDuration, 0f, null, null);
        }
    }

    // Hides the control for good: the pulse and any ease back are stopped first, so nothing
    // scales it up again afterwards.
    public void Hide()
    {
        Pulsing = false;
        StopOwnTweens();
        ClearGlow();
        CachedTransform.localScale = Vector3.zero;
    }

    // The toolkit hands a finished tween to the next caller, so a kept reference may belong to
    // another control by now: only the running scale tweens of this label's target are stopped.
    void StopOwnTweens()
    {
        CurrentAnimation = null;
        if (Target != null && AnimationScheduler.Exists())
            AnimationScheduler.Instance.StopAnimations(Target, EZAnimation.ANIM_TYPE.ScaleTween, false);
    }

    void ClearGlow()
    {
        if (Glow == null || Glow.renderer == null) return;
        Material material = Glow.renderer.material;
        Color c = material.color;
        c.a = 0f;
        material.SetColor(GameLiterals.ColourProperty, c);
    }

    public bool IsPulsing()
    {
        return Pulsing;
    }

    public static Rect ScreenRectOf(Component c)
    {
        UIPushButton button = c.GetComponent<UIPushButton>();
        if (button == null) return new Rect(0f, 0f, 0f, 0f);
        Camera cam = button.viewCamera != null ? button.viewCamera : Camera.main;
        if (cam == null) return new Rect(0f, 0f, 0f, 0f);
        Transform t = c.transform;
        Vector3 p1 = cam.WorldToScreenPoint(t.TransformPoint(button.TopLeftVertex));
        Vector3 p2 = cam.WorldToScreenPoint(t.TransformPoint(button.BottomRightVertex));
        return new Rect(0f, 0f, Mathf.Abs(p2.x - p1.x), Mathf.Abs(p2.y - p1.y));
    }

    public static Rect RightScreenRectOf(Component c)
    {
        Rect r = ScreenRectOf(c);
        r.x = Screen.width - r.width;
        return r;
    }

    public IEnumerator GrowPhase(float delay)
    {
        yield return new WaitForSeconds(delay);
        if (Pulsing)
        {
            FadingIn = true;
            FadeTimer = 0f;
            Vector3 destination = (FollowButtonState ? PressedScale : BaseScale) * GrowFactor;
            CurrentAnimation = ScaleTween.Do(Target, EZAnimation.VALUE_MODE.To, destination, EZAnimation.ElasticOut,
                                             GrowDuration, 0f, null, null);
        }
        StartCoroutine(ShrinkPhase(GrowDuration));
    }

    public IEnumerator ShrinkPhase(float delay)
    {
        yield return new WaitForSeconds(delay);
        if (Pulsing)
        {
            FadingIn = false;
            FadeTimer = 0f;
            CurrentAnimation = ScaleTween.Do(Target, EZAnimation.VALUE_MODE.To, BaseScale, EZAnimation.ElasticOut,
                                             ShrinkDuration, 0f, null, null);
        }
        StartCoroutine(GrowPhase(ShrinkDuration));
    }
}
