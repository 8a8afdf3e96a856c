// The in-mission briefing: a panel that slides up over a darkening sheet with the mission title,
// the level's map picture with the tactical map drawn on it and up to three objective rows, the
// game paused while it is up. Its slides run on real time, since the game's clock stands still.
using System.Collections;
using KorvaEngine;

public class OverlayPanel : MonoBehaviour
{
    public const float DoneRowAlpha = 0.35f;
    static readonly Vector3 ParkedPosition = new Vector3(999, 999, 999);

    public Transform CachedTransform;
    public Transform Dimmer;
    public Transform MapImage;
    public Transform TitleText;
    public Transform ObjectivesHeading;
    public Transform ObjectiveRow1, ObjectiveRow2, ObjectiveRow3;
    public Transform ScriptedLevelMarker;
    public SpriteRoot[] PanelSprites;
    public MissionController Mission;
    public GameObject ControllerObject;
    public int FramesWaited;
    public bool IsShown;
    public bool Initialized;
    public float StartX, EndX, HiddenY, ShownY;
    public bool Opening, Closing;
    public float OpenDuration = 10f;
    public float OpenTimeScale = 30f;
    public float CloseDuration = 10f;
    public float CloseTimeScale = 30f;
    public float StartTime;
    public float Clock;
    public Color DimmerColor;
    public float MaxDimAlpha = 0.75f;
    public bool ReopenMenuOnClose;

    readonly ReadinessWait readiness = new ReadinessWait();

    void Awake()
    {
        CachedTransform = transform;
    }

    Transform Root()
    {
        return transform.parent != null ? transform.parent : transform;
    }

    static bool InScriptedFirstLevel()
    {
        return Application.loadedLevelName == GameLiterals.ScriptedFirstSceneName;
    }

    void Start()
    {
        if (Dimmer != null)
        {
            Camera eye = Camera.main;
            Quaternion turn = eye != null ? eye.transform.rotation : Quaternion.identity;
            Dimmer = ((GameObject)Instantiate(Dimmer.gameObject, ParkedPosition, turn)).transform;
        }
        PanelSprites = Root().GetComponentsInChildren<SpriteRoot>();
        Texture map;
        if (!InScriptedFirstLevel())
        {
            map = Resources.Load(GameLiterals.MapImagePrefix + SceneNavigator.CurrentLevel, typeof(Texture)) as Texture;
        }
        else
        {
            map = Resources.Load(GameLiterals.ScriptedLevelMapPath, typeof(Texture)) as Texture;
            DisableButton(Root().FindChildNamed(GameLiterals.BriefingScriptedButtonName));
        }
        if (map != null && MapImage != null && MapImage.renderer != null)
            MapImage.renderer.material.SetTexture(GameLiterals.MapTextureProperty, map);
        if (ScriptedLevelMarker != null && ScriptedLevelMarker.GetChildCount() > 0 && InScriptedFirstLevel())
        {
            GameObject second = GameObject.Find(GameLiterals.BriefingSecondScriptedButtonName);
            if (second != null) DisableButton(second.transform);
        }
        GameObject missionObject = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
        if (missionObject != null) Mission = missionObject.GetComponent<MissionController>();
        ControllerObject = GameObject.FindWithTag(GameLiterals.ControllerTag);
    }

    static void DisableButton(Transform holder)
    {
        UIPushButton button = holder != null ? holder.GetComponent<UIPushButton>() : null;
        if (button != null) button.SetButtonState(UIPushButton.ButtonState.Disabled);
    }

    public void ShowObjectives(string title, ObjectiveType[] objectives, float delay)
    {
        StartCoroutine(ShowAfter(delay, title, objectives));
    }

    public void RequestMenuOnClose()
    {
        ReopenMenuOnClose = true;
    }

    IEnumerator ShowAfter(float delay, string title, ObjectiveType[] objectives)
    {
        // Without a delay the slide starts with the tap, not a frame later: the panel is then up
        // 1/3 s of real time after the tap plus the frame that ends the slide.
        if (delay > 0f) yield return new WaitForSeconds(delay);
        Opening = true;
        Closing = false;
        StartTime = Time.realtimeSinceStartup * OpenTimeScale;
        SetText(TitleText, title);
        int n = objectives != null ? objectives.Length : 0;
        Transform[] rows = { ObjectiveRow1, ObjectiveRow2, ObjectiveRow3 };
        if (n == 0) Deactivate(ObjectivesHeading);
        if (n <= 3)
        {
            for (int i = 0; i < rows.Length; i++)
            {
                if (i < n)
                {
                    SetText(rows[i], LocalizedText.Get(GameLiterals.ObjectiveKeyPrefix + objectives[i]));
                    SetObjectiveIcon(rows[i], objectives[i]);
                    SetObjectiveColour(rows[i], objectives[i]);
                }
                else
                {
                    Deactivate(rows[i]);
                }
            }
        }
        Camera eye = Camera.main;
        if (Dimmer != null && eye != null)
        {
            Dimmer.position = eye.transform.position + 3f * eye.transform.forward;
            Dimmer.LookAt(eye.transform.position);
            Dimmer.Rotate(90f, 0f, 0f);
        }
        PauseController.Pause();
    }

    static void Deactivate(Transform t)
    {
        if (t != null) t.gameObject.SetActiveRecursively(false);
    }

    static void SetText(Transform holder, string text)
    {
        SpriteText label = holder != null ? holder.GetComponent<SpriteText>() : null;
        if (label != null) label.SetText(text);
    }

    TacticalMap Map()
    {
        return ControllerObject != null ? ControllerObject.GetComponent<TacticalMap>() : null;
    }

    public void SetObjectiveIcon(Transform row, ObjectiveType value)
    {
        if (row == null || row.GetChildCount() == 0) return;
        Renderer icon = row.GetChild(0).renderer;
        if (icon == null) return;
        TacticalMap map = Map();
        switch ((int)value)
        {
            case 0:
            case 7:
                icon.enabled = false;
                break;
            case 1:
            case 2:
            case 9:
                if (map != null) icon.material.mainTexture = map.RingIcon;
                break;
            case 4:
            case 5:
                if (map != null) icon.material.mainTexture = map.HostageIcon;
                break;
            case 8:
                if (map != null) icon.material.mainTexture = map.ExtractionIcon;
                break;
        }
    }

    public void SetObjectiveColour(Transform row, ObjectiveType value)
    {
        if (Mission == null || row == null || !Mission.IsObjectiveDone(value)) return;
        SpriteText label = row.GetComponent<SpriteText>();
        if (label == null) return;
        Color c = label.Color;
        c.a = DoneRowAlpha;
        label.Color = c;
    }

    public void Close()
    {
        IsShown = false;
        Closing = true;
        StartTime = Time.realtimeSinceStartup * CloseTimeScale;
        TacticalMap map = Map();
        if (map != null) map.Close();
        TapRoute.ConsumeTap(ControllerObject);
    }

    public static void EnableRenderers(Transform t)
    {
        if (t.renderer != null) t.renderer.enabled = true;
        foreach (Transform child in t) EnableRenderers(child);
    }

    bool SpritesReady()
    {
        if (PanelSprites == null) return true;
        foreach (SpriteRoot sprite in PanelSprites)
            if (sprite != null && sprite.enabled && !sprite.uvsInitialized) return false;
        return true;
    }

    void Update()
    {
        if (FramesWaited < 1)
        {
            FramesWaited++;
            return;
        }
        if (!Initialized && !SetUp()) return;
        if (Opening)
            SlideIn();
        else if (Closing)
            SlideOut();
    }

    bool SetUp()
    {
        if (readiness.KeepWaiting(SpritesReady(), GameLiterals.BriefingNotReadyWarning)) return false;
        Initialized = true;
        Transform root = Root();
        StartX = EndX = root.localPosition.x;
        HiddenY = -1.3f * Screen.height;
        ShownY = root.localPosition.y;
        root.localPosition = new Vector3(root.localPosition.x, HiddenY, root.localPosition.z);
        EnableRenderers(root);
        // A slide asked for while the panel waited starts from its hidden place now.
        if (Opening) StartTime = Time.realtimeSinceStartup * OpenTimeScale;
        if (Closing) StartTime = Time.realtimeSinceStartup * CloseTimeScale;
        return true;
    }

    void Place(float t)
    {
        Transform root = Root();
        t = Mathf.Clamp01(t);
        root.localPosition = new Vector3(StartX + (EndX - StartX) * t, HiddenY + (ShownY - HiddenY) * t,
                                         root.localPosition.z);
    }

    float DimAlpha()
    {
        if (Dimmer == null || Dimmer.renderer == null) return 0f;
        DimmerColor = Dimmer.renderer.material.color;
        return DimmerColor.a;
    }

    void SetDimAlpha(float alpha)
    {
        if (Dimmer == null || Dimmer.renderer == null) return;
        DimmerColor = Dimmer.renderer.material.color;
        DimmerColor.a = alpha;
        Dimmer.renderer.material.color = DimmerColor;
    }

    void SlideIn()
    {
        Clock = Time.realtimeSinceStartup * OpenTimeScale;
        float e = Clock - StartTime;
        if (e <= OpenDuration)
        {
            float t = e / OpenDuration;
            Place(t);
            if (DimAlpha() < MaxDimAlpha) SetDimAlpha(Mathf.Min(t, MaxDimAlpha));
            return;
        }
        Place(1f);
        SetDimAlpha(MaxDimAlpha);
        Opening = false;
        IsShown = true;
        OpenMapOverImage();
    }

    // The tactical map is drawn by the immediate-mode GUI, whose y runs down from the top: the
    // picture's world rectangle is mirrored in y before it goes to the screen.
    void OpenMapOverImage()
    {
        TacticalMap map = Map();
        if (map == null || MapImage == null) return;
        SpriteRoot sprite = MapImage.GetComponent<SpriteRoot>();
        Camera c = sprite != null && sprite.viewCamera != null ? sprite.viewCamera : Camera.main;
        Collider box = MapImage.GetComponent<Collider>();
        if (c == null || box == null) return;
        Vector3 p = MapImage.position;
        Vector3 s = box.bounds.size;
        float f = Mathf.Abs(c.ScreenToWorldPoint(new Vector3(0, 0, 0)).y +
                            c.ScreenToWorldPoint(new Vector3(0, Screen.height, 0)).y);
        Vector3 a = c.WorldToScreenPoint(new Vector3(p.x - s.x / 2, f - (p.y + s.y / 2), p.z));
        Vector3 b = c.WorldToScreenPoint(new Vector3(p.x + s.x / 2, f - (p.y - s.y / 2), p.z));
        map.Open(a.x, a.y, b.x - a.x, b.y - a.y);
    }

    void SlideOut()
    {
        Clock = Time.realtimeSinceStartup * CloseTimeScale;
        float e = Clock - StartTime;
        if (e <= CloseDuration)
        {
            float t = (CloseDuration - e) / CloseDuration;
            Place(t);
            if (t <= MaxDimAlpha && DimAlpha() > 0f) SetDimAlpha(Mathf.Max(t, 0f));
            return;
        }
        Place(0f);
        SetDimAlpha(0f);
        Closing = false;
        PauseController.Resume();
        GameObject menuHolder = GameObject.Find(GameLiterals.MenuControllerObjectName);
        MenuController menu = menuHolder != null ? menuHolder.GetComponent<MenuController>() : null;
        if (menu != null) menu.ShowControls();
        if (InScriptedFirstLevel())
        {
            GameObject missionObject = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
            LevelSceneScript level = missionObject != null ? missionObject.GetComponent<LevelSceneScript>() : null;
            if (level != null)
            {
                level.ShowText();
                if (level.Step == 13) level.NextStep();
            }
        }
        if (Dimmer != null) Dimmer.position = ParkedPosition;
        if (ReopenMenuOnClose)
        {
            ReopenMenuOnClose = false;
            GameObject support = GameObject.Find(GameLiterals.SupportMenuObjectName);
            if (support != null)
            {
                support.SendMessage("Open", MessageReceiverOption.DontRequireReceiver);
                support.SendMessage("SelectByName", InGameMenu.SupportNames[InGameMenu.MapSupport]);
            }
        }
    }
}
