// One of the barracks' three mission variant buttons: a tap selects its variant and releases
// the other two; the selected one keeps its pressed look.
using KorvaEngine;

public class MissionVariantButton : MonoBehaviour
{
    public BarracksScreen Barracks;
    public int VariantIndex;

    UIPushButton button;

    // The barracks screen sits beside the fourth ancestor's children.
    public static BarracksScreen FindBarracks(Transform from, int levelsUp)
    {
        Transform ancestor = from;
        for (int i = 0; i < levelsUp && ancestor != null; i++)
            ancestor = ancestor.parent;
        if (ancestor == null) return null;
        Transform barracks = ancestor.FindChildNamed(GameLiterals.BarracksObjectName);
        return barracks != null ? barracks.GetComponent<BarracksScreen>() : null;
    }

    void Start()
    {
        Barracks = FindBarracks(transform, 4);
        button = GetComponent<UIPushButton>();
        if (button != null) button.SetInputHandler(OnButtonInput);
    }

    void Update()
    {
        if (Barracks != null && button != null && Barracks.SelectedMission == VariantIndex)
            button.SetButtonState(UIPushButton.ButtonState.Pressed);
    }

    public void OnButtonInput(ref POINTER_INFO ptr)
    {
        if (ptr.eventKind != PointerEventKind.Tap || Barracks == null) return;
        Barracks.SelectedMission = VariantIndex;
        Transform parent = transform.parent;
        if (parent == null) return;
        for (int i = 0; i < parent.childCount; i++)
        {
            MissionVariantButton other = parent.GetChild(i).GetComponent<MissionVariantButton>();
            if (other == null || other.VariantIndex == VariantIndex) continue;
            UIPushButton otherButton = other.GetComponent<UIPushButton>();
            if (otherButton != null) otherButton.SetButtonState(UIPushButton.ButtonState.Normal);
        }
    }
}
