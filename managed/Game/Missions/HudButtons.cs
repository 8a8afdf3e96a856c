// The three screen-space buttons over a mission: the special command (top right), the tactical
// map (bottom left) and the pause (bottom right). They are sized to the screen's height, pinned
// to its corners and read the single touch themselves: a button shows pressed while the finger
// is on it and acts when the finger lifts on it; dragging off the command button starts placing
// the selected command.
using KorvaEngine;

public class HudButtons : MonoBehaviour
{
    public const int None = 0, Command = 1, Map = 2, Pause = 3;
    public const float HeightShare = 0.12f;
    static readonly Vector3 CloneAt = new Vector3(0, 1, 0);

    public SquadController squad;
    public TacticalMap tacticalMap;
    public MissionEventRelay eventRelay;
    public Transform mapButton;
    public Transform pauseButton;
    public Transform commandButton;
    public GUITexture mapTexture;
    public GUITexture pauseTexture;
    public GUITexture commandTexture;
    public ButtonTextureSet mapImages;
    public ButtonTextureSet pauseImages;
    public CommandTextureSet commandImages;
    public bool buttonsShown = true;
    public int commandCorner = 1;
    public int pauseCorner = 2;
    public int mapCorner = 3;
    public int pressedButton;

    static Transform Clone(Transform prefab)
    {
        return prefab != null ? ((GameObject)Instantiate(prefab.gameObject, CloneAt, prefab.rotation)).transform : null;
    }

    void Start()
    {
        mapButton = Clone(mapButton);
        pauseButton = Clone(pauseButton);
        commandButton = Clone(commandButton);
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        if (controller != null)
        {
            squad = controller.GetComponent<SquadController>();
            tacticalMap = controller.GetComponent<TacticalMap>();
            eventRelay = controller.GetComponent<MissionEventRelay>();
        }
        mapTexture = TextureOf(mapButton);
        pauseTexture = TextureOf(pauseButton);
        commandTexture = TextureOf(commandButton);
        if (mapButton != null) mapImages = mapButton.GetComponent<ButtonTextureSet>();
        if (pauseButton != null) pauseImages = pauseButton.GetComponent<ButtonTextureSet>();
        if (commandButton != null) commandImages = commandButton.GetComponent<CommandTextureSet>();
        SizeButton(mapTexture);
        SizeButton(pauseTexture);
        SizeButton(commandTexture);
        PlaceButton(mapButton, mapTexture, mapCorner);
        PlaceButton(pauseButton, pauseTexture, pauseCorner);
        PlaceButton(commandButton, commandTexture, commandCorner);
    }

    static GUITexture TextureOf(Transform clone)
    {
        return clone != null ? clone.GetComponent<GUITexture>() : null;
    }

    public static void SizeButton(GUITexture texture)
    {
        if (texture == null) return;
        float h = HeightShare * Screen.height;
        float w = 1.0f * h;
        texture.pixelInset = new Rect(-0.5f * w, -0.5f * h, w, h);
    }

    public static void PlaceButton(Transform clone, GUITexture texture, int corner)
    {
        if (clone == null || texture == null || corner < 0 || corner > 3) return;
        texture.enabled = true;
        Rect r = texture.pixelInset;
        float w = Screen.width, h = Screen.height;
        float left = Mathf.Abs(r.x) / w, right = (w - Mathf.Abs(r.x)) / w;
        float top = (h - 0.5f * r.height) / h, bottom = 0.5f * r.height / h;
        switch (corner)
        {
            case 0: clone.position = new Vector3(left, top, 0); break;
            case 1: clone.position = new Vector3(right, top, 0); break;
            case 2: clone.position = new Vector3(right, bottom, 0); break;
            default: clone.position = new Vector3(left, bottom, 0); break;
        }
    }

    // Strict on every side: a touch on the border pixels of a button misses it.
    public static bool HitTest(Transform clone, GUITexture texture, float x, float y)
    {
        if (clone == null || texture == null) return false;
        Vector3 p = clone.position;
        Rect r = texture.pixelInset;
        float w = Screen.width, h = Screen.height;
        float fx = x / w, fy = y / h;
        return p.x - Mathf.Abs(r.x) / w < fx && fx < p.x + Mathf.Abs(r.x) / w &&
               p.y - Mathf.Abs(r.y) / h < fy && fy < p.y + Mathf.Abs(r.y) / h;
    }

    public int ButtonAt(float x, float y)
    {
        if (HitTest(commandButton, commandTexture, x, y)) return Command;
        if (HitTest(mapButton, mapTexture, x, y)) return Map;
        if (HitTest(pauseButton, pauseTexture, x, y)) return Pause;
        return None;
    }

    void Update()
    {
        if (CloseOwnMap()) return;
        if (!buttonsShown || squad == null) return;
        UpdateCommandImage();
        if (eventRelay != null && eventRelay.IsOpen()) return;
        if (Input.touchCount != 1) return;
        Touch touch = Input.GetTouch(0);
        Vector2 at = touch.position;
        if (touch.phase == TouchPhase.Began || touch.phase == TouchPhase.Moved || touch.phase == TouchPhase.Stationary)
        {
            int b = ButtonAt(at.x, at.y);
            if (b != None)
            {
                pressedButton = b;
                SetButtonImage(b, true);
            }
            else
            {
                SetButtonImage(pressedButton, false);
                if (pressedButton == Command) squad.ArmSpecial();
            }
        }
        else if (touch.phase == TouchPhase.Ended)
        {
            int b = ButtonAt(at.x, at.y);
            SetButtonImage(b != None ? b : pressedButton, false);
            pressedButton = None;
            if (b != None) tapTakenFrame = Time.frameCount;
            Release(b);
        }
    }

    void Release(int b)
    {
        if (b == Command)
        {
            squad.CycleSpecial();
            MenuController.SayChargeSelection(squad);
        }
        else if (b == Map)
        {
            if (tacticalMap == null) return;
            HideButtons();
            ShowMap();
        }
        else if (b == Pause)
        {
            HideButtons();
            PauseController.Pause();
            OpenSupportMenu();
        }
    }

    // The map is drawn over the mission's map picture on the briefing panel, which the player
    // closes with its own button; the buttons come back when it has slid away.
    void ShowMap()
    {
        GameObject holder = GameObject.Find(GameLiterals.MenuControllerObjectName);
        MenuController menu = holder != null ? holder.GetComponent<MenuController>() : null;
        if (menu != null && menu.briefingOverlay != null)
        {
            menu.OpenBriefing();
            return;
        }
        // Without the panel the map covers the middle of the screen until the next tap.
        float w = Screen.width, h = Screen.height;
        tacticalMap.Open(MapMargin * w, MapMargin * h, (1f - 2f * MapMargin) * w, (1f - 2f * MapMargin) * h);
        mapOpenedHere = true;
    }

    const float MapMargin = 0.1f;
    bool mapOpenedHere;

    // The map opened here closes on the next finished tap, which orders nothing else.
    bool CloseOwnMap()
    {
        if (!mapOpenedHere) return false;
        if (tacticalMap == null || !tacticalMap.IsOpen)
        {
            mapOpenedHere = false;
            return false;
        }
        if (Input.touchCount == 1 && Input.GetTouch(0).phase == TouchPhase.Ended)
        {
            tapTakenFrame = Time.frameCount;
            mapOpenedHere = false;
            tacticalMap.Close();
        }
        return true;
    }

    // The pause shows the support menu over the frozen mission: the menu asks the relay to open
    // (which pauses and counts the opening) and slides in; without the menu the relay opens alone.
    void OpenSupportMenu()
    {
        GameObject holder = GameObject.Find(GameLiterals.SupportMenuObjectName);
        InGameMenu menu = holder != null ? holder.GetComponent<InGameMenu>() : null;
        if (menu != null && menu.relay != null && !SceneNavigator.TutorialActive)
            menu.Open();
        else if (eventRelay != null)
            eventRelay.Open();
    }

    // A tap that lifted on one of the buttons this frame, or lies on a shown one: it is the
    // buttons' and orders nothing on the ground below them.
    static int tapTakenFrame = -1;

    public static bool TakesTap(Vector2 at)
    {
        if (tapTakenFrame == Time.frameCount) return true;
        foreach (Object found in FindObjectsOfType(typeof(HudButtons)))
        {
            HudButtons buttons = found as HudButtons;
            if (buttons == null) continue;
            if (buttons.buttonsShown && buttons.ButtonAt(at.x, at.y) != None) return true;
            if (buttons.mapOpenedHere && buttons.tacticalMap != null && buttons.tacticalMap.IsOpen) return true;
        }
        return false;
    }

    Texture CommandImage()
    {
        if (commandImages == null) return null;
        bool several = LevelStats.HasSeveralChargeTypes();
        switch (squad.selected)
        {
            case SpecialWeapon.None: return commandImages.noType;
            case SpecialWeapon.Thrown: return several ? commandImages.typeZeroOfSeveral : commandImages.typeZero;
            case SpecialWeapon.Launched: return several ? commandImages.typeOneOfSeveral : commandImages.typeOne;
            default: return null;
        }
    }

    void UpdateCommandImage()
    {
        Texture image = CommandImage();
        if (image != null && commandTexture != null) commandTexture.texture = image;
    }

    public void SetButtonImage(int b, bool pressed)
    {
        if (b == Command)
        {
            UpdateCommandImage();
        }
        else if (b == Map || b == Pause)
        {
            ButtonTextureSet images = b == Map ? mapImages : pauseImages;
            GUITexture texture = b == Map ? mapTexture : pauseTexture;
            if (images != null && texture != null) texture.texture = pressed ? images.pressed : images.normal;
        }
    }

    public void ShowButtons()
    {
        SetShown(true);
    }

    public void HideButtons()
    {
        SetShown(false);
    }

    void SetShown(bool on)
    {
        buttonsShown = on;
        foreach (GUITexture texture in new[] { mapTexture, pauseTexture, commandTexture })
            if (texture != null) texture.enabled = on;
    }

    // The buttons come back when what hid them closes (the support menu, the briefing with the
    // tactical map, a pop-up), and go while one of those covers the mission.
    public static void ShowAll()
    {
        SetAll(true);
    }

    public static void HideAll()
    {
        SetAll(false);
    }

    static void SetAll(bool on)
    {
        foreach (Object found in FindObjectsOfType(typeof(HudButtons)))
        {
            HudButtons buttons = found as HudButtons;
            if (buttons != null) buttons.SetShown(on);
        }
    }
}
