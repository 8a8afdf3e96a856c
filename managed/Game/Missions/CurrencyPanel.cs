// The player's money and campaign points in one or more sets of HUD labels: money grouped by
// thousands up to 99 999 999, points up to 99. A label is written only when its value changed,
// and nothing is shown while the practice run's tutorial is active.
using System.Globalization;
using KorvaEngine;

public class CurrencyPanel : MonoBehaviour
{
    public const int MaxMoney = 99999999;
    public const int MaxPoints = 99;

    public Transform[] labelSets = new Transform[0];
    public int shownMoney = -1;
    public int shownPoints = -1;

    // The values last read, before clamping: money above the cap would otherwise differ from the
    // shown value on every frame and be written again each time.
    int readMoney = int.MinValue;
    int readPoints = int.MinValue;

    void Start()
    {
        RefreshMoney();
        RefreshPoints();
    }

    // Reading a name makes a new string: the parent's is read once, not every frame.
    Transform checkedParent;
    bool parentMarked;

    void Update()
    {
        Transform parent = transform.parent;
        if (parent != checkedParent)
        {
            checkedParent = parent;
            parentMarked = parent != null && parent.name.Contains(GameLiterals.CurrencyPanelMarker);
        }
        if (!parentMarked) return;
        RefreshMoney();
        RefreshPoints();
    }

    public void RefreshMoney()
    {
        if (SceneNavigator.TutorialActive) return;
        int money = PlayerMoney.Get();
        if (money == readMoney) return;
        readMoney = money;
        shownMoney = Mathf.Clamp(money, 0, MaxMoney);
        string text = GameUtility.GroupThousands(shownMoney.ToString(CultureInfo.InvariantCulture));
        // A label whose font is not ready yet takes no text: it is tried again next time.
        if (!WriteAll(GameLiterals.MoneyLabelName, text)) readMoney = int.MinValue;
    }

    public void RefreshPoints()
    {
        if (SceneNavigator.TutorialActive) return;
        int points = CampaignProgress.GetPoints();
        if (points == readPoints) return;
        readPoints = points;
        shownPoints = Mathf.Clamp(points, 0, MaxPoints);
        string text = shownPoints.ToString(CultureInfo.InvariantCulture);
        if (!WriteAll(GameLiterals.PointsLabelName, text)) readPoints = int.MinValue;
    }

    bool WriteAll(string label, string text)
    {
        bool taken = true;
        foreach (Transform set in labelSets)
        {
            if (set == null) continue;
            Transform group = set.Find(GameLiterals.CurrencyGroupName);
            Transform child = group != null ? group.Find(label) : null;
            SpriteText sprite = child != null ? child.GetComponent<SpriteText>() : null;
            if (sprite == null) continue;
            sprite.SetText(text);
            taken &= sprite.Font != null;
        }
        return taken;
    }
}
