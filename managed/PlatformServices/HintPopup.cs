// The controller object's text popups: each message kind (0 to 24) picks a prefab and a
// localised text, places the copy on the screen or at a world point and configures its follower;
// queued messages wait a cooldown. The operations the game's flow and missions call (tips,
// banners, numbered, objective and reward messages) map onto these, and what they asked for is
// kept in order.
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using KorvaEngine;

// The hints a level's tips list; their names make the tips' text keys.
public enum HintKind
{
    Move = 0,
    Attack = 1,
    Specials = 2,
    Pickups = 3,
    Waves = 4,
}

public class HintPopup : MessagePanel
{
    public const float ListStep = 0.15f;
    public const float ListX = -0.5f;
    public const float ListTop = 0.6f;
    public const float MessageBelowHeaderY = 0.45f;
    public const float NameRaise = 0.06f;      // of the screen height
    public const float NameHoldFactor = 2.6f;
    public static readonly Vector3 CopyOffset = new Vector3(0f, 0f, 60f);

    public Transform rotationReference;
    public GameObject countPrefab;
    public GameObject mainPrefab;
    public GameObject altPrefab;
    public GameObject labelPrefab;
    public GameObject noCountPrefab;
    public GameObject bigPrefab;
    public Vector3 anchorPoint;
    public bool anchorFound;

    // --- the queue ---

    protected override void ShowMessage(int kind, float duration, Vector3 position, int variant, int mode)
    {
        Show(kind, duration, position, DefaultItem, 0, variant, 0, 0f, mode, 0, "");
    }

    protected override void ShowHeaderPair(int kind, float duration, int variant)
    {
        Show(9, duration, new Vector3(0.5f, HeaderY, 0f), DefaultItem, 0, NoVariant, 0, 0f, 0, 0, "");
        Show(kind, duration, new Vector3(0.5f, MessageBelowHeaderY, 0f), DefaultItem, 0, variant, 0, 0f, 0, 0, "");
    }

    public static float HeaderScale(int entries)
    {
        if (entries == 1) return 0.71f;
        if (entries == 2) return 0.86f;
        return 1.0f;
    }

    public void ShowList(int kind, float duration, int[] variants)
    {
        int count = variants != null ? variants.Length : 0;
        Show(10, duration * (count == 0 ? 1.0f : HeaderScale(count)), new Vector3(0.5f, ListTop, 0f), DefaultItem, 0,
             NoVariant, 0, 0f, 0, 0, "");
        float y = ListTop;
        for (int i = 0; i < count; i++)
        {
            y -= ListStep;
            Show(kind, duration, new Vector3(ListX, y, 0f), DefaultItem, 0, variants[i], 0,
                 i * GameSettings.PopupItemTime, 3, 0, "");
        }
        cooldown = messageInterval;
    }

    // --- at once ---

    public void ShowAt(int kind, float duration, Vector3 position)
    {
        Show(kind, duration, position, DefaultItem, 0, NoVariant, 0, 0f, 1, 0, "");
    }

    public void ShowAtWithItem(int kind, float duration, Vector3 position, int itemId, int count)
    {
        Show(kind, duration, position, itemId, count, NoVariant, 0, 0f, 1, 0, "");
    }

    public void ShowCentered(int kind, float duration)
    {
        Show(kind, duration, Centre, DefaultItem, 0, NoVariant, 0, 0f, 2, 0, "");
    }

    static string Text(string key)
    {
        return LocalizedText.Get(key);
    }

    static string KindKey(int kind)
    {
        return GameLiterals.HintKindKeyPrefix + kind.ToString(CultureInfo.InvariantCulture);
    }

    public static string VariantText(int variant)
    {
        if (variant >= 0 && variant <= 9)
            return Text(GameLiterals.HintVariantKeyPrefix + variant.ToString(CultureInfo.InvariantCulture));
        if (variant == 10) return GameLiterals.HintUntranslatedText;
        return "";
    }

    static bool OnFirstScene()
    {
        return Application.loadedLevelName == GameLiterals.ScriptedFirstSceneName;
    }

    public static string ItemNameKey(int itemId)
    {
        switch (itemId)
        {
            case 13: case 15: case 18: return GameLiterals.HintItemKeyPrefix + "13";
            case 16:
            case 21:
            case 30:
                return GameLiterals.HintItemKeyPrefix + itemId.ToString(CultureInfo.InvariantCulture);
            default: return null;
        }
    }

    // The prefab and the text of a kind, and whether it sits at a world point; no prefab: nothing.
    GameObject Content(int kind, int variant, int number, out string text, out bool world)
    {
        text = "";
        world = false;
        switch (kind)
        {
            case 0: case 9: case 10: case 15: case 16: case 17:
                if (variant != NoVariant || kind == 0)
                {
                    text = VariantText(variant);
                    return mainPrefab;
                }
                text = Text(KindKey(kind));
                if (kind == 9 || kind == 10) return altPrefab;
                if (kind == 15 || kind == 16) return bigPrefab;
                return mainPrefab;
            case 1:
            case 2:
                text = Text(KindKey(kind) + (OnFirstScene() ? GameLiterals.HintFirstSceneSuffix : ""));
                return kind == 1 ? mainPrefab : bigPrefab;
            case 4: case 5: case 6: case 13: case 14: case 21:
                text = Text(KindKey(kind));
                world = true;
                return labelPrefab;
            case 18:
                text = Text(KindKey(kind)) + GameLiterals.HintNumberSeparator +
                       number.ToString(CultureInfo.InvariantCulture);
                return bigPrefab;
            case 19:
            case 20:
            case 23:
                text = Text(KindKey(kind));
                return bigPrefab;
            case 24:
                text = Text(KindKey(kind)) + GameLiterals.HintNumberSeparator + GameLiterals.HintSpentSign +
                       GameUtility.GroupThousands(number.ToString(CultureInfo.InvariantCulture));
                return bigPrefab;
            case 22:
                if (number < 0 || number > 2) return null;
                text = Text(KindKey(kind) + GameLiterals.HintChargeKeySeparator +
                            number.ToString(CultureInfo.InvariantCulture));
                return bigPrefab;
            default:
                return null;
        }
    }

    // The anchor the copies are placed by, looked up until found; a scene without it shows
    // nothing and says so.
    bool FindAnchor()
    {
        if (anchorFound) return true;
        GameObject anchor = GameObject.FindGameObjectWithTag(GameLiterals.HudAnchorTag);
        if (anchor == null)
        {
            Debug.LogError(GameLiterals.MissingHudAnchorError + GameLiterals.HudAnchorTag);
            return false;
        }
        anchorPoint = anchor.transform.position;
        anchorFound = true;
        return true;
    }

    WorldToScreenFollower Copy(GameObject prefab, Quaternion rotation)
    {
        GameObject copy = (GameObject)Object.Instantiate(prefab, anchorPoint + CopyOffset, rotation);
        return copy.GetComponent<WorldToScreenFollower>();
    }

    static Vector3 ScreenPoint(Vector3 position)
    {
        return new Vector3(Screen.width * position.x, Screen.height * position.y, 0f);
    }

    // The kind of message that shows an item and its count where it was earned.
    public const int ItemMessageKind = 3;

    // The copy made (null for an item message, whose copies are placed by ShowItem, and for none).
    public WorldToScreenFollower Show(int kind, float duration, Vector3 position, int itemId, int count, int variant,
                                      int extra, float delay, int mode, int number, string text)
    {
        if (kind == ItemMessageKind)
        {
            ShowItem(duration, position, itemId, count, mode);
            return null;
        }
        string shown;
        bool world;
        GameObject prefab = Content(kind, variant, number, out shown, out world);
        if (prefab == null || !FindAnchor()) return null;
        Quaternion rotation =
            prefab == mainPrefab && rotationReference != null ? rotationReference.rotation : prefab.transform.rotation;
        WorldToScreenFollower follower = Copy(prefab, rotation);
        if (follower == null) return null;
        follower.mode = mode;
        follower.holdTime = duration;
        follower.text = shown;
        if (world) follower.worldPosition = position;
        else follower.screenPosition = ScreenPoint(position);
        if (kind == 0 || kind == 17) follower.slideDelay = delay;
        return follower;
    }

    void ShowItem(float duration, Vector3 position, int itemId, int count, int mode)
    {
        GameObject prefab = count > 0 ? countPrefab : noCountPrefab;
        if (prefab == null || !FindAnchor()) return;
        string nameKey = ItemNameKey(itemId);
        WorldToScreenFollower follower = Copy(prefab, prefab.transform.rotation);
        if (follower == null) return;
        Camera main = Camera.main;
        follower.mode = mode;
        follower.holdTime = nameKey != null ? duration * GameSettings.PopupTimeScale : duration;
        follower.text = count.ToString(CultureInfo.InvariantCulture);
        follower.worldPosition = position;
        if (main != null) follower.screenPosition = main.WorldToScreenPoint(position);
        if (nameKey == null || labelPrefab == null) return;
        WorldToScreenFollower name = Copy(labelPrefab, labelPrefab.transform.rotation);
        if (name == null) return;
        name.mode = mode;
        name.holdTime = duration * NameHoldFactor;
        name.text = Text(nameKey);
        name.worldPosition = position;
        if (main != null) name.screenPosition = main.WorldToScreenPoint(position);
        name.screenRaise = Screen.height * NameRaise;
    }


    // --- what the game's flow and missions ask for, mapped onto the panel and kept in order ---

    public struct PlacedMessage
    {
        public int kind;
        public float duration;  // seconds
        public Vector3 position;
        public int valueKind;
        public int amount;
    }

    // A tips, numbered or banner message: its kind, how long it shows, the round number of a
    // numbered one (0 otherwise) and the hints of a tips message (null otherwise).
    public struct ShownMessage
    {
        public int kind;
        public float duration;
        public int number;
        public HintKind[] tips;
        public bool banner;
        public ObjectiveType[] objectives;  // of the briefing (null otherwise)
        public bool timed;                  // an extraction-style message with an index
    }

    public PlacedMessage lastPlaced;
    public int placedCount;
    public readonly List<ShownMessage> shown = new List<ShownMessage>();
    readonly HashSet<int> bannersShown = new HashSet<int>();

    // Every reward report comes here: the record is written in place and an item message goes
    // straight to its placing (what Show does first for that kind), since this runtime copies a
    // struct local and calls a constructor for each step it is passed through.
    public void ShowAt(int kind, float duration, float x, float y, float z, int valueKind, int amount)
    {
        lastPlaced.kind = kind;
        lastPlaced.duration = duration;
        lastPlaced.position.x = x;
        lastPlaced.position.y = y;
        lastPlaced.position.z = z;
        lastPlaced.valueKind = valueKind;
        lastPlaced.amount = amount;
        placedCount++;
        if (kind == ItemMessageKind)
            ShowItem(duration, lastPlaced.position, valueKind, amount, 1);
        else
            ShowAtWithItem(kind, duration, lastPlaced.position, valueKind, amount);
    }

    public void ShowTips(int kind, float duration, HintKind[] tips)
    {
        Record(kind, duration, 0, tips, false);
        int[] variants = new int[tips != null ? tips.Length : 0];
        for (int i = 0; i < variants.Length; i++) variants[i] = (int)tips[i];
        ShowList(kind, duration, variants);
    }

    public void ShowNumbered(int kind, float duration, int number)
    {
        Record(kind, duration, number, null, false);
        Show(kind, duration, Centre, DefaultItem, 0, NoVariant, 0, 0f, 0, number, "");
    }

    // A line over the HUD's bottom row of buttons saying what a press there chose; a new one
    // replaces the one still showing, so that quick presses do not pile their words up.
    public const float BottomLineY = 0.2f;
    WorldToScreenFollower bottomLine;

    public WorldToScreenFollower BottomLine
    {
        get { return bottomLine; }
    }

    // The HUD's controls hidden under a menu or the briefing: a line already showing goes with
    // them; one said under the menu (a purchase) waits, unseen, for the game to go on.
    bool bottomLineWaits;

    public void ClearBottomLine()
    {
        if (bottomLine == null || bottomLineWaits) return;
        Object.Destroy(bottomLine.gameObject);
        bottomLine = null;
    }

    public void ShowBottomLine(int kind, float duration, int number)
    {
        Record(kind, duration, number, null, false);
        if (bottomLine != null) Object.Destroy(bottomLine.gameObject);
        bottomLine = Show(kind, duration, new Vector3(0.5f, BottomLineY, 0f), DefaultItem, 0, NoVariant, 0, 0f, 0,
                          number, "");
        bottomLineWaits = PauseController.IsPaused();
    }

    public void ShowBanner(int kind, float duration)
    {
        if (!bannersShown.Add(kind)) return;
        Record(kind, duration, 0, null, true);
        ShowQueued(kind, duration);
    }

    public void ShowMessage(int kind, float duration)
    {
        Record(kind, duration, 0, null, false);
        ShowQueued(kind, duration);
    }

    public void ShowMessageAt(int kind, float duration, Vector3 position)
    {
        ShowAt(kind, duration, position.x, position.y, position.z, 0, 0);
    }

    public void ShowObjectives(int kind, float duration, ObjectiveType[] objectives)
    {
        Record(kind, duration, 0, null, false);
        ShownMessage last = shown[shown.Count - 1];
        last.objectives = objectives;
        shown[shown.Count - 1] = last;
        int[] variants = new int[objectives != null ? objectives.Length : 0];
        for (int i = 0; i < variants.Length; i++) variants[i] = (int)objectives[i];
        ShowList(kind, duration, variants);
    }

    // The objective's value as the number.
    public void ShowObjectiveDone(int kind, float duration, int objective)
    {
        Record(kind, duration, objective, null, false);
        ShowWithHeader(kind, duration, objective);
    }

    public void ShowTimedMessage(int kind, float duration, int index)
    {
        Record(kind, duration, index, null, false);
        ShownMessage last = shown[shown.Count - 1];
        last.timed = true;
        shown[shown.Count - 1] = last;
        ShowNext(kind, duration, index);
    }

    public void ShowReward(int kind, float duration, Vector3 position, int valueKind, int amount)
    {
        ShowAt(kind, duration, position.x, position.y, position.z, valueKind, amount);
    }

    void Record(int kind, float duration, int number, HintKind[] tips, bool banner)
    {
        ShownMessage message = new ShownMessage();
        message.kind = kind;
        message.duration = duration;
        message.number = number;
        message.tips = tips;
        message.banner = banner;
        shown.Add(message);
    }
}
