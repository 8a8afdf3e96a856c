// On the barracks root: preselects the mission variant from the campaign progress, keeps either
// the briefing group or the shop group in view, and resets the shop on its button.
using KorvaEngine;

public class BarracksPanelSwitch : MonoBehaviour
{
    public static readonly Vector3 HiddenPosition = new Vector3(0f, 100000f, 0f);

    public int Mode;
    public int FramesWaited;

    // The variant the barracks opens with (0-based). A remembered choice wins outside a replay;
    // otherwise the best variant won on the previous level, or in a replay the best won on this
    // one. Always a variant of the level: a previous best of 0 (a save started later in the
    // campaign, a level picked from a list) would otherwise start "mission 0", which pays no
    // first-time reward and records no best mission.
    public static int Preselect(int level, int remembered, bool replay, int[] best)
    {
        int selected = 0;
        if (level > 1 && !replay)
        {
            selected = remembered >= 0 ? remembered : BestOf(best, level - 2) - 1;
        }
        else if (level == 1 && !replay)
        {
            selected = remembered >= 0 ? remembered : 0;
        }
        if (replay)
        {
            int v = BestOf(best, level - 1);
            if (v > 3) v = 3;
            if (v < 2) v = 1;
            selected = v - 1;
        }
        if (selected < 0) selected = 0;
        if (selected > SceneNavigator.MissionsPerLevel - 1) selected = SceneNavigator.MissionsPerLevel - 1;
        return selected;
    }

    static int BestOf(int[] best, int index)
    {
        return index >= 0 && index < best.Length ? best[index] : 0;
    }

    void Start()
    {
        Transform barracks = transform.FindChildNamed(GameLiterals.BarracksObjectName);
        BarracksScreen screen = barracks != null ? barracks.GetComponent<BarracksScreen>() : null;
        if (screen != null)
            screen.SelectedMission = Preselect(SceneNavigator.CurrentLevel, SceneNavigator.SelectedMissionIndex,
                                               SceneNavigator.ReplayMode, SceneNavigator.BestMission);
        Mode = SceneNavigator.BarracksPanelIndex;
        SceneNavigator.BarracksReplayFlag = SceneNavigator.ReplayMode;
    }

    void Update()
    {
        if (FramesWaited < 1)
        {
            FramesWaited++;
            return;
        }
        Transform briefing = transform.FindChildNamed(GameLiterals.BriefingGroupName);
        Transform shop = transform.FindChildNamed(GameLiterals.ShopGroupName);
        if (briefing != null) briefing.position = Mode == 0 ? Vector3.zero : HiddenPosition;
        if (shop != null) shop.position = Mode == 0 ? HiddenPosition : Vector3.zero;
    }

    public void ResetShop()
    {
        Mode = 0;
        SceneNavigator.BarracksPanelIndex = 0;
        GameObject shop = GameObject.Find(GameLiterals.ShopObjectName);
        InventoryPanel panel = shop != null ? shop.GetComponent<InventoryPanel>() : null;
        if (panel != null) panel.ResetView();
    }
}
