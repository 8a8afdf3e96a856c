// The report of the mission just played, drawn with the engine's immediate-mode GUI over the
// whole screen: the mission's counters with the money each earned, the mission's and the
// player's money, the outcome, and the promoted, unchanged and fallen soldiers. Nothing is
// settled until the continue button is pressed; it settles like the results screen, asks the
// cloud store to synchronise and leaves.
using System.Collections.Generic;
using KorvaEngine;
using PlatformServices;

public class MissionReportScreen : MonoBehaviour
{
    public Texture2D[] rankIcons = new Texture2D[0];
    public bool campaignCompleted;

    // The counter rows' reward kinds, top to bottom, and their labels.
    public static readonly int[] CounterKinds = { 0, 1, 2, 3, 4, 20, 5, 6, 7, 8, 9, 10, 11, 12, 19 };
    static readonly string[] CounterLabels = {
        GameLiterals.ReportRowLabel0, GameLiterals.ReportRowLabel1, GameLiterals.ReportRowLabel2,
        GameLiterals.ReportRowLabel3, GameLiterals.ReportRowLabel4, GameLiterals.ReportRowLabel20,
        GameLiterals.ReportRowLabel5, GameLiterals.ReportRowLabel6, GameLiterals.ReportRowLabel7,
        GameLiterals.ReportRowLabel8, GameLiterals.ReportRowLabel9, GameLiterals.ReportRowLabel10,
        GameLiterals.ReportRowLabel11, GameLiterals.ReportRowLabel12, GameLiterals.ReportRowLabel19,
    };
    // The kinds shown together in one row below the counters.
    public static readonly int[] CombinedKinds = { 13, 15, 16, 18 };

    // Roster slots of this pass's promoted soldiers with their ranks at the mission's start, and
    // of the unchanged ones; as large as the roster needs.
    readonly List<int> promoted = new List<int>();
    readonly List<SoldierRank> oldRanks = new List<SoldierRank>();
    readonly List<int> unchanged = new List<int>();

    void Start()
    {
        PlayerPurchasedStuff.ClearMissionItems();
        rankIcons = ResourceLoader.LoadRankTextures(false);
    }

    // The share of its size the report's text is drawn at (its rows are a twentieth of the screen
    // apart, closer than the font's lines on a small screen) and the pixels the lists on the right
    // move over so that the widest counter row ends before them.
    const float RowPitch = 0.05f;
    const float ColumnGap = 8f;
    float textScale = 1f;
    float listShift;

    void Line(float x, float y, string text)
    {
        float s = textScale;
        GUI.Label(new Rect(x * Screen.width / s, y * Screen.height / s, Screen.width / s, Screen.height / s), text);
    }

    // The scale and the lists' shift for this screen and these texts.
    void FitTexts()
    {
        GUIStyle style = GUI.skin.label;
        float line = style.CalcSize("0", null).y - style.padding.vertical;
        textScale = Mathf.Clamp(RowPitch * Screen.height / line, ImmediateLayout.SmallestScale, 1f);
        float widest = 0f;
        foreach (string row in counterRows)
            if (row != null)
                widest = Mathf.Max(widest, style.CalcSize(row, null).x);
        if (combinedRow != null)
            widest = Mathf.Max(widest, style.CalcSize(combinedRow, null).x);
        listShift = Mathf.Max(0f, 0.2f * Screen.width + widest * textScale + ColumnGap - 0.45f * Screen.width);
    }

    public static string CounterRow(int row)
    {
        int kind = CounterKinds[row];
        int count = LevelStats.GetCount(kind);
        return CounterLabels[row] + ImmediateLayout.Number(count) + GameLiterals.ReportCountSeparator +
               ImmediateLayout.Number(count * GameSettings.GetReward(kind)) + GameLiterals.ReportMoneySuffix;
    }

    public static string CombinedRow()
    {
        string text = GameLiterals.ReportCombinedLabel;
        int sum = 0;
        for (int i = 0; i < CombinedKinds.Length; i++)
        {
            int count = LevelStats.GetCount(CombinedKinds[i]);
            if (i > 0) text += GameLiterals.ReportCombinedSeparator;
            text += ImmediateLayout.Number(count);
            sum += count * GameSettings.GetReward(CombinedKinds[i]);
        }
        return text + GameLiterals.ReportCountSeparator + ImmediateLayout.Number(sum) + GameLiterals.ReportMoneySuffix;
    }

    static string RankName(int rank)
    {
        return ((SoldierRank)rank).ToString();
    }

    static string Field(object value)
    {
        return GameLiterals.ReportFieldSeparator +
               System.Convert.ToString(value, System.Globalization.CultureInfo.InvariantCulture);
    }

    // The living soldiers split by whether their rank changed since the mission's start; a slot
    // the start ranks do not cover counts as unchanged.
    public void Classify()
    {
        promoted.Clear();
        oldRanks.Clear();
        unchanged.Clear();
        SoldierStorage.SoldierData[] roster = SoldierStorage.Roster;
        if (roster == null) return;
        SoldierRank[] start = LevelStats.StartRanks ?? new SoldierRank[0];
        for (int i = 0; i < roster.Length; i++)
        {
            if (roster[i].dead) continue;
            SoldierRank now = (SoldierRank)SoldierStorage.RankFromExperience(roster[i].experience);
            if (i < start.Length && start[i] != now)
            {
                promoted.Add(i);
                oldRanks.Add(start[i]);
            }
            else
            {
                unchanged.Add(i);
            }
        }
    }

    public int PromotedCount { get { return promoted.Count; } }
    public int UnchangedCount { get { return unchanged.Count; } }

    void Icon(float y, int rank)
    {
        Texture2D icon = rank >= 0 && rank < rankIcons.Length ? rankIcons[rank] : null;
        if (icon == null) return;
        // Drawn under the report's scale: this rectangle shows at 0.45, y, 0.05, 0.05 of the screen.
        float s = textScale, w = Screen.width, h = Screen.height;
        GUI.Box(new Rect((0.45f * w + listShift) / s, y * h / s, 0.05f * w / s, 0.05f * h / s), icon);
    }

    // The texts of the last pass and the figures they were made from: a pass whose figures are
    // all the same draws the same texts again without making new ones.
    readonly List<int> figures = new List<int>();
    readonly List<int> lastFigures = new List<int>();
    readonly List<string> names = new List<string>();
    readonly List<string> lastNames = new List<string>();
    readonly string[] counterRows = new string[CounterKinds.Length];
    string combinedRow, missionMoney, playerMoney;
    readonly List<string> promotedLines = new List<string>();
    readonly List<int> promotedRanks = new List<int>();
    readonly List<string> unchangedLines = new List<string>();
    readonly List<int> unchangedRanks = new List<int>();
    readonly List<string> fallenLines = new List<string>();
    readonly List<int> fallenRanks = new List<int>();

    // A float's bit pattern, read without making garbage.
    [System.Runtime.InteropServices.StructLayout(System.Runtime.InteropServices.LayoutKind.Explicit)]
    struct FloatBits
    {
        [System.Runtime.InteropServices.FieldOffset(0)] public float value;
        [System.Runtime.InteropServices.FieldOffset(0)] public int bits;
    }

    static int Bits(float value)
    {
        FloatBits u = new FloatBits();
        u.value = value;
        return u.bits;
    }

    // Everything the report's texts show, in a fixed order.
    void GatherFigures()
    {
        figures.Clear();
        names.Clear();
        for (int kind = 0; kind < LevelStats.KindCount; kind++)
        {
            figures.Add(LevelStats.GetCount(kind));
            figures.Add(GameSettings.GetReward(kind));
        }
        figures.Add(LevelStats.MoneyEarned);
        figures.Add(PlayerMoney.Get());
        SoldierStorage.SoldierData[] roster = SoldierStorage.Roster ?? new SoldierStorage.SoldierData[0];
        SoldierRank[] start = LevelStats.StartRanks ?? new SoldierRank[0];
        figures.Add(roster.Length);
        figures.Add(start.Length);
        for (int i = 0; i < start.Length; i++) figures.Add((int)start[i]);
        for (int i = 0; i < roster.Length; i++)
        {
            figures.Add(Bits(roster[i].experience));
            figures.Add(roster[i].kills);
            figures.Add(roster[i].id);
            figures.Add(roster[i].dead ? 1 : 0);
            figures.Add(LevelStats.IsMarked(roster[i].id) ? 1 : 0);
            names.Add(roster[i].name);
        }
    }

    bool FiguresChanged()
    {
        GatherFigures();
        bool changed = figures.Count != lastFigures.Count || names.Count != lastNames.Count || combinedRow == null;
        for (int i = 0; !changed && i < figures.Count; i++) changed = figures[i] != lastFigures[i];
        for (int i = 0; !changed && i < names.Count; i++) changed = !ReferenceEquals(names[i], lastNames[i]);
        if (!changed) return false;
        lastFigures.Clear();
        lastFigures.AddRange(figures);
        lastNames.Clear();
        lastNames.AddRange(names);
        return true;
    }

    void MakeTexts()
    {
        for (int row = 0; row < CounterKinds.Length; row++) counterRows[row] = CounterRow(row);
        combinedRow = CombinedRow();
        missionMoney = GameLiterals.ReportMissionMoneyText + ImmediateLayout.Number(LevelStats.MoneyEarned);
        playerMoney = GameLiterals.ReportPlayerMoneyText + ImmediateLayout.Number(PlayerMoney.Get());
        Classify();
        SoldierStorage.SoldierData[] roster = SoldierStorage.Roster ?? new SoldierStorage.SoldierData[0];
        promotedLines.Clear();
        promotedRanks.Clear();
        for (int k = 0; k < promoted.Count; k++)
        {
            SoldierStorage.SoldierData s = roster[promoted[k]];
            int rank = SoldierStorage.RankFromExperience(s.experience);
            promotedRanks.Add(rank);
            promotedLines.Add(s.name + Field(s.experience) + Field(oldRanks[k]) + Field(RankName(rank)) +
                              Field(s.kills) + Field(s.id) + Field(LevelStats.IsMarked(s.id)));
        }
        unchangedLines.Clear();
        unchangedRanks.Clear();
        for (int k = 0; k < unchanged.Count; k++)
        {
            SoldierStorage.SoldierData s = roster[unchanged[k]];
            int rank = SoldierStorage.RankFromExperience(s.experience);
            unchangedRanks.Add(rank);
            unchangedLines.Add(s.name + Field(s.experience) + Field(RankName(rank)) + Field(s.kills) + Field(s.id) +
                               Field(LevelStats.IsMarked(s.id)));
        }
        fallenLines.Clear();
        fallenRanks.Clear();
        for (int i = 0; i < roster.Length; i++)
        {
            if (!roster[i].dead) continue;
            SoldierStorage.SoldierData s = roster[i];
            int rank = SoldierStorage.RankFromExperience(s.experience);
            fallenRanks.Add(rank);
            fallenLines.Add(s.name + Field(s.experience) + Field(RankName(rank)) + Field(s.kills) + Field(s.id));
        }
    }

    // A header and its soldiers' rows below it, each with the insignia of its rank.
    float List(float y, string header, List<string> lines, List<int> ranks)
    {
        float x = 0.5f + listShift / Screen.width;
        Line(x, y, header);
        for (int k = 0; k < lines.Count; k++)
        {
            y += 0.05f;
            Icon(y, ranks[k]);
            Line(x, y, lines[k]);
        }
        return y;
    }

    void OnGUI()
    {
        if (FiguresChanged()) MakeTexts();
        GUI.Box(new Rect(0, 0, Screen.width, Screen.height), "");
        FitTexts();
        Matrix4x4 kept = GUI.matrix;
        GUIUtility.ScaleGUIAbout(new Vector2(textScale, textScale), Vector2.zero);
        for (int row = 0; row < CounterKinds.Length; row++)
            Line(0.2f, 0.10f + 0.05f * row, counterRows[row]);
        Line(0.2f, 0.85f, combinedRow);
        Line(0.2f, 0.90f, missionMoney);
        Line(0.2f, 0.95f, playerMoney);

        float y = 0.05f;
        Line(0.4f, y, LevelStats.BonusAwarded ? GameLiterals.ReportWonText : GameLiterals.ReportFailedText);
        y += 0.05f;
        y = List(y, GameLiterals.ReportPromotedHeader, promotedLines, promotedRanks);
        y += 0.05f;
        y = List(y, GameLiterals.ReportUnchangedHeader, unchangedLines, unchangedRanks);
        y += 0.05f;
        List(y, GameLiterals.ReportFallenHeader, fallenLines, fallenRanks);
        GUI.matrix = kept;

        if (ImmediateLayout.FitButton(ImmediateLayout.ExitRect(), GameLiterals.ReportContinueCaption)) Continue();
    }

    // Settles the mission, synchronises the cloud and leaves for the next scene.
    public void Continue()
    {
        bool replay = SceneNavigator.ReplayMode;
        if (ResultsScreen.SettleOutcome(LevelStats.BonusAwarded)) campaignCompleted = true;
        iCloudBinding.Synchronize();
        if (!replay)
        {
            SceneNavigator.LoadScene(campaignCompleted ? GameLiterals.ReportCompletionSceneName
                                                    : GameLiterals.BarracksSceneName);
            return;
        }
        SceneNavigator.ReplayMode = false;
        // From the title's scene grid the player goes back to its fourth scene.
        SceneNavigator.LoadScene(SceneNavigator.SyncFromStartScreen ? GameLiterals.RewardCodeSceneName
                                                                 : GameLiterals.ReportReplayReturnSceneName);
    }
}
