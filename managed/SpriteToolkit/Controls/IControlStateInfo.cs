// A control's label, automatic collider and visual states, for tools and for copying settings
// between controls.
public interface IControlStateInfo
{
    string Text { get; set; }

    // Whether the label's extent is part of the automatic collider; setting rebuilds it.
    bool FitColliderToText { get; set; }

    void RefitCollider();

    // Every setting of another control of the same base.
    void CopyFrom(object source);

    // The settings selected by flags.
    void CopyFrom(object source, int flags);

    // Tooling hooks; nothing in the toolkit calls them.
    int DrawStateListEditor(int state);

    int DrawStateNameEditor(int state);

    void DrawInvokeTargetEditor();

    string[] ListStates();

    // The transitions leading into a state.
    TransitionSet TransitionsOf(int state);

    TransitionSet[] TransitionSets { get; set; }

    string StateTextOf(int state);

    void SetStateText(int state, string text);

    StateDescription DescribeState(int state);

    // The same value as IDragDropObject.UserData.
    object UserData { get; set; }
}
