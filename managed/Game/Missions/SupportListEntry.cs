// One entry of the support list: grey while its support cannot be bought (in the scripted first
// level, every entry but the one it sells), and selecting its support when pressed.
using KorvaEngine;

public class SupportListEntry : MonoBehaviour
{
    public MissionEventRelay relay;
    public InGameMenu menu;
    public int entryIndex = -1;
    public bool needsReset = true;
    public bool onScriptedFirstLevel;

    // The colour last given to the price and the slot, so that a paused frame writes nothing.
    Color shownColour = new Color(-1f, -1f, -1f, -1f);

    void Start()
    {
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        if (controller != null) relay = controller.GetComponent<MissionEventRelay>();
        onScriptedFirstLevel = Application.loadedLevelName.Contains(GameLiterals.ScriptedFirstSceneName);
        Refresh();
        GameObject holder = GameObject.Find(GameLiterals.SupportMenuObjectName);
        if (holder != null) menu = holder.GetComponent<InGameMenu>();
    }

    // The slot: the button's parent, which carries the icon and the texts.
    Transform Slot()
    {
        return transform.parent;
    }

    void Update()
    {
        if (!PauseController.IsPaused()) return;
        Refresh();
        Transform slot = Slot();
        bool inList = slot != null && slot.parent != null && slot.parent.parent != null;
        if (!inList || menu == null) return;
        if (menu.highlightedEntry == entryIndex) SetState(slot.gameObject, UIPushButton.ButtonState.Pressed);
        if (needsReset && menu.highlightedEntry == -1)
        {
            needsReset = false;
            ResetOthers(false);
        }
    }

    public void Refresh()
    {
        Color colour = Color.white;
        if (entryIndex < InGameMenu.MapSupport && (relay == null || !relay.UnitSupportAvailable)) colour = Color.gray;
        Transform slot = Slot();
        if (onScriptedFirstLevel)
        {
            string material =
                slot != null && slot.renderer != null ? InGameMenu.MaterialBaseName(slot.renderer.sharedMaterial) : "";
            if (!material.Contains(GameLiterals.ScriptedFirstAllowedEntry)) colour = Color.gray;
        }
        if (colour.r == shownColour.r && colour.g == shownColour.g && colour.b == shownColour.b &&
            colour.a == shownColour.a)
            return;
        shownColour = colour;
        Transform price = slot != null ? slot.Find(GameLiterals.SupportPriceTextName) : null;
        SpriteText label = price != null ? price.GetComponent<SpriteText>() : null;
        if (label != null) label.SetColor(colour);
        UIPushButton push = slot != null ? slot.GetComponent<UIPushButton>() : null;
        if (push != null) push.SetColor(colour);
    }

    public void Press()
    {
        if (menu == null) return;
        menu.highlightedEntry = entryIndex;
        Transform slot = Slot();
        if (slot != null && slot.renderer != null) menu.SelectByName(slot.renderer.sharedMaterial.name);
        needsReset = true;
        ResetOthers(true);
    }

    // Every entry's button of the list back to normal (but this one's when asked).
    void ResetOthers(bool keepOwn)
    {
        Transform slot = Slot();
        Transform list = slot != null && slot.parent != null ? slot.parent.parent : null;
        if (list == null) return;
        foreach (SupportListEntry other in list.GetComponentsInChildren<SupportListEntry>())
            if ((!keepOwn || other != this) && other.transform.parent != null)
                SetState(other.transform.parent.gameObject, UIPushButton.ButtonState.Normal);
    }

    static void SetState(GameObject button, UIPushButton.ButtonState state)
    {
        UIPushButton push = button.GetComponent<UIPushButton>();
        if (push != null && push.ControlState != state) push.SetButtonState(state);
    }
}
