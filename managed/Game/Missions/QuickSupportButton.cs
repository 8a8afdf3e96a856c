// A two-tap button below the support menu that orders one support directly: the first tap asks
// for confirmation in its label, a second tap on the same button orders it and closes the menu.
using KorvaEngine;

public class QuickSupportButton : MonoBehaviour
{
    public const int MenuDepth = 5;  // the menu sits this many parents up

    public int buttonIndex;
    public bool tutorialStepReported;
    public static int lastTappedIndex = -1;

    public void Tap()
    {
        if (lastTappedIndex == buttonIndex)
        {
            Order(buttonIndex);
            return;
        }
        SetLabel(LocalizedText.Get(GameLiterals.SupportConfirmKey));
        lastTappedIndex = buttonIndex;
    }

    void SetLabel(string line)
    {
        Transform label = transform.Find(GameLiterals.SupportLabelChildName);
        SpriteText text = label != null ? label.GetComponent<SpriteText>() : null;
        if (text != null) text.SetText(line);
    }

    // The item each index's purchase pays for (none for 4 and the rest).
    public static string ItemOf(int index)
    {
        switch (index)
        {
            case 0: return GameLiterals.Support0Item;
            case 1: return GameLiterals.Support1Item;
            case 2: return GameLiterals.Support2Item;
            case 3: return GameLiterals.Support4Item;
            case 5: return GameLiterals.Support3Item;
            default: return null;
        }
    }

    // The relay pays before anything is delivered and refuses what the money does not cover; an
    // order the money does not cover says so in the button's label and leaves the menu open, so
    // that the second tap is not taken for a purchase that silently did nothing.
    public void Order(int index)
    {
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        if (controller == null) return;
        string item = ItemOf(index);
        if (item != null && !ItemPriceList.CanAfford(item))
        {
            SetLabel(LocalizedText.Get(GameLiterals.SupportNoMoneyKey));
            lastTappedIndex = -1;
            return;
        }
        MissionEventRelay relay = controller.GetComponent<MissionEventRelay>();
        if (relay != null)
        {
            switch (index)
            {
                case 0: relay.BuyUnit3(); break;
                case 1: relay.BuyUnit1(); break;
                case 2:
                    ReportTutorialStep();
                    relay.BuyUnit2();
                    break;
                case 3: relay.BuyTargetedStrike(); break;
                case 5: relay.BuyUnit4(); break;
            }
        }
        lastTappedIndex = -1;
        InGameMenu menu = Menu();
        if (menu != null) menu.Close();
    }

    void ReportTutorialStep()
    {
        if (Application.loadedLevelName != GameLiterals.ScriptedFirstSceneName || tutorialStepReported) return;
        GameObject holder = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
        LevelSceneScript level = holder != null ? holder.GetComponent<LevelSceneScript>() : null;
        if (level == null || level.Step != 4) return;
        tutorialStepReported = true;
        level.NextStep();
    }

    InGameMenu Menu()
    {
        Transform up = transform;
        for (int i = 0; i < MenuDepth && up != null; i++) up = up.parent;
        return up != null ? up.GetComponent<InGameMenu>() : null;
    }
}
