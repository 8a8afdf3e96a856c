// A soldier's rank badge: a small square GUI texture of its rank drawn over the soldier, which
// fades to a faint 0.4 while the soldier's health bar is hidden and out while the bar shows.
using KorvaEngine;

public class GuiTextureOverlay : MonoBehaviour
{
    public Transform anchor;
    public Transform badge;
    public Transform healthBarOwner;
    public HealthBar healthBar;
    public float sizeFraction = 0.02f;
    public float fadeInDuration = 0.7f;
    public float fadeInTimer;
    public float fadeOutDuration = 0.7f;
    public float fadeOutTimer;
    public Color colour;
    public float maxAlpha = 0.4f;
    public bool fadingIn;
    public bool fadingOut;

    static string[] s_Words = new string[0];
    // Looked up once: the frame step would otherwise ask the engine for it every frame.
    GUITexture badgeTexture;
    // Where the badge was last put, so that a still soldier under a still camera writes nothing.
    Vector3 placed;

    // The main camera and the screen's size, asked of the engine once a frame for all badges.
    static Camera frameView;
    static int viewFrame = -1;
    static float screenWidth;
    static float screenHeight;

    void Awake()
    {
        anchor = transform;
    }

    void Start()
    {
        SoldierIdentity identity = anchor.parent.GetComponent<SoldierIdentity>();
        badge.guiTexture.texture = ResourceLoader.GetRankTexture(identity.Rank, false);
        badge = (Transform)Instantiate(badge, badge.position, badge.rotation);
        badgeTexture = badge.guiTexture;
        float h = Screen.width * sizeFraction;
        // The whole-number aspect keeps the badge square on landscape screens; a portrait screen's
        // 0 would give no badge at all, so it counts as 1.
        float w = h * Mathf.Max(1, Screen.width / Screen.height);
        badgeTexture.pixelInset = new Rect(-w / 2, -h / 2, w, h);
        // The badge is the only writer of its colour: it is read once and kept here.
        colour = badgeTexture.color;
        placed = badge.position;
        Place(true);
        healthBar = healthBarOwner.GetComponent<HealthBar>();
    }

    // The camera found is asked for again only once it is gone or switched off.
    static Camera View()
    {
        int frame = Time.frameCount;
        if (frame != viewFrame)
        {
            viewFrame = frame;
            if (frameView == null || !frameView.enabled) frameView = Camera.main;
            screenWidth = Screen.width;
            screenHeight = Screen.height;
        }
        return frameView;
    }

    void Place(bool always)
    {
        Camera view = View();
        if ((object)view == null) return;
        Vector3 screen = view.WorldToScreenPoint(anchor.position);
        Vector3 at = new Vector3(screen.x / screenWidth, screen.y / screenHeight, GameSettings.OverlayDepth);
        if (!always && at == placed) return;
        placed = at;
        badge.position = at;
    }

    void Update()
    {
        Place(false);
        float alpha = colour.a;
        // A destroyed bar reports itself hidden: no engine call is needed to ask it.
        bool showing = (object)healthBar != null && healthBar.IsShowing();
        if (!showing)
        {
            if (colour.a < maxAlpha) fadingIn = true;
            if (fadingIn)
            {
                float dt = Time.deltaTime;
                if (fadeInTimer > 0)
                {
                    fadeInTimer -= dt;
                    if (colour.a < maxAlpha) colour.a = Mathf.Min(maxAlpha, colour.a + dt / fadeInDuration);
                }
                else
                {
                    fadeInTimer = fadeInDuration;
                    fadingIn = false;
                }
            }
        }
        else
        {
            if (colour.a > 0) fadingOut = true;
            if (fadingOut)
            {
                float dt = Time.deltaTime;
                if (fadeOutTimer > 0)
                {
                    fadeOutTimer -= dt;
                    if (colour.a > 0) colour.a = Mathf.Max(0, colour.a - dt / fadeOutDuration);
                }
                else
                {
                    fadeOutTimer = fadeOutDuration;
                    fadingOut = false;
                }
            }
        }
        if (colour.a != alpha) badgeTexture.color = colour;
    }

    void OnDestroy()
    {
        if (badge != null) Destroy(badge.gameObject);
    }

    // Splits the localized word list at single spaces.
    public static void InitWordList()
    {
        s_Words = LocalizedText.Get(GameLiterals.MarkerWordListKey).Split(' ');
    }

    public static string WordAt(int index)
    {
        return s_Words[index];
    }
}
