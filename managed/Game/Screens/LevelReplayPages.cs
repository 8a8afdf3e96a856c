// The paged list of completed levels to replay: three pages of ten slots chosen by tabs, a slot
// of a level completed at least once starting it again as a replay through the barracks. The
// page shown last is remembered for the rest of the run.
using System.Globalization;
using KorvaEngine;

public class LevelReplayPages : MonoBehaviour
{
    public const int SlotsPerPage = 10;
    public static readonly Color LockedTabColor = new Color(0.5f, 0.5f, 0.5f, 1f);

    public static int LastPage;
    public int CurrentPage;
    public Vector3 LockScale = new Vector3(1.2952381f, 2f, 2f);

    static string Number(int value)
    {
        return value.ToString(CultureInfo.InvariantCulture);
    }

    void Start()
    {
        ShowPage(LastPage == 2 ? 2 : LastPage == 3 ? 3 : 1);
        LockPages();
    }

    public void ShowPage1() { ShowPage(1); }
    public void ShowPage2() { ShowPage(2); }
    public void ShowPage3() { ShowPage(3); }
    public void Slot1() { SelectSlot(1); }
    public void Slot2() { SelectSlot(2); }
    public void Slot3() { SelectSlot(3); }
    public void Slot4() { SelectSlot(4); }
    public void Slot5() { SelectSlot(5); }
    public void Slot6() { SelectSlot(6); }
    public void Slot7() { SelectSlot(7); }
    public void Slot8() { SelectSlot(8); }
    public void Slot9() { SelectSlot(9); }
    public void Slot10() { SelectSlot(10); }

    public void ShowPage(int page)
    {
        if (CurrentPage == page) return;
        CurrentPage = page;
        LastPage = page;
        RefreshPage();
    }

    public static string SlotName(int slot)
    {
        return GameLiterals.LevelLabelPrefix + Number(slot) + GameLiterals.ReplaySlotSuffix;
    }

    public static string ImagePath(int page, int best)
    {
        return GameLiterals.ReplayImageFolder + GameLiterals.ReplayImagePrefix + Number(page) +
               GameLiterals.ReplayImageSeparator + Number(best);
    }

    public void RefreshPage()
    {
        for (int s = 1; s <= SlotsPerPage; s++)
        {
            int level = (CurrentPage - 1) * SlotsPerPage + s;
            int best = SceneNavigator.GetBestMission(level - 1);
            GameObject slot = GameObject.Find(SlotName(s));
            if (slot == null) continue;
            if (slot.renderer != null)
                slot.renderer.material = Resources.Load(ImagePath(CurrentPage, best), typeof(Material)) as Material;
            Transform label = slot.transform.Find(GameLiterals.ReplaySlotLabelChildName);
            if (label != null && label.GetComponent<SpriteText>() != null)
                label.GetComponent<SpriteText>().SetText(Number(level));
            ColorSwatch swatch = label != null ? label.GetComponent<ColorSwatch>() : null;
            UIPushButton button = slot.GetComponent<UIPushButton>();
            bool completed = best >= 1;
            if (button != null)
                button.SetButtonState(completed ? UIPushButton.ButtonState.Normal : UIPushButton.ButtonState.Disabled);
            if (swatch != null)
            {
                if (completed) swatch.SetCompletedTint();
                else swatch.SetPendingTint();
            }
        }
    }

    // Whether page p's tab is locked at the highest level reached: page 1 until a level is
    // completed, pages 2 and 3 until their first level is.
    public static bool TabLocked(int page, int highest)
    {
        if (page == 1) return highest == 1;
        return highest - 2 < (page - 1) * SlotsPerPage;
    }

    void LockTab(int page)
    {
        Transform tab = BarracksScreen.FindBelow(transform, GameLiterals.ReplayTabPrefix + Number(page), 2);
        if (tab == null) return;
        SpriteText text = tab.GetComponent<SpriteText>();
        if (text != null) text.Color = LockedTabColor;
        UIPushButton button = tab.GetComponent<UIPushButton>();
        if (button != null) button.SetButtonState(UIPushButton.ButtonState.Disabled);
        Transform marker = BarracksScreen.FindBelow(
            transform, GameLiterals.ReplayTabPrefix + Number(page) + GameLiterals.ReplayLockSuffix, 3);
        if (marker != null) marker.localScale = LockScale;
    }

    public void LockPages()
    {
        for (int page = 1; page <= 3; page++)
            if (TabLocked(page, SceneNavigator.HighestLevel)) LockTab(page);
    }

    public void SelectSlot(int slot)
    {
        SceneNavigator.RememberScene(GameLiterals.LevelListSceneName);
        int level = slot + (CurrentPage == 2 ? 10 : CurrentPage == 3 ? 20 : 0);
        SceneNavigator.ReplayMode = true;
        SceneNavigator.CurrentLevel = level;
        SceneNavigator.LoadScene(GameLiterals.BarracksSceneName, 0f);
    }
}
