// The state list editing both state toggles share (the atlas toggle, whose states are animations,
// and the mesh toggle, whose states are names): the editing rows, adding a state before the
// disabled look and removing one, and the array steps under them. The last state is always the
// disabled look and at least two states remain.
using KorvaEngine;

// What the editing rows ask of a toggle's own state list.
internal interface IToggleStateList
{
    int StateCount { get; }
    string StateNameOf(int index);
    void RenameState(int index, string stateName);
    void AddState();
    void RemoveState(int index);
}

internal static class ToggleStateEditing
{
    // One row: a button that adds a state before the disabled look and, while more than two
    // states remain and the selected one is not the disabled look, one that removes it.
    public static int DrawStateListRow(IToggleStateList list, int selected)
    {
        LayoutGUI.BeginHorizontal();
        if (LayoutGUI.Button(ToolkitLiterals.Toggle.AddStateCaption)) list.AddState();
        int count = list.StateCount;
        if (count > 2 && selected != count - 1 && LayoutGUI.Button(ToolkitLiterals.Toggle.RemoveStateCaption))
            list.RemoveState(selected);
        LayoutGUI.EndHorizontal();
        return UIStateToggle.StateListRowHeight;
    }

    // The selected state's name in a labelled field; the disabled look keeps its name.
    public static int DrawStateNameRow(IToggleStateList list, int selected)
    {
        LayoutGUI.Space(20);
        LayoutGUI.BeginHorizontal();
        LayoutGUI.Label(ToolkitLiterals.Toggle.StateNameCaption);
        string edited = LayoutGUI.TextField(list.StateNameOf(selected));
        LayoutGUI.EndHorizontal();
        if (selected >= 0 && selected < list.StateCount - 1) list.RenameState(selected, edited);
        return UIStateToggle.StateNameRowHeight;
    }

    // The name a state added at the index is given.
    public static string AddedStateName(int at)
    {
        return string.Format(ToolkitLiterals.Toggle.AddedStatePattern, at);
    }

    // A new state's transitions (one set of one transition named like the first state's) and its
    // label (one that keeps the current label), inserted at the index.
    public static void InsertStateRecords(int at, ref TransitionSet[] stateTransitions, ref string[] stateTexts)
    {
        stateTransitions =
            Inserted(stateTransitions, at,
                     new TransitionSet(new[] { new EZTransition(ToolkitLiterals.Toggle.FirstTransitionName) }));
        stateTexts = Inserted(stateTexts, at, ToolkitLiterals.Controls.KeepLabel);
    }

    // Drops a removed state's transitions and label, and keeps the default state among the count
    // that remain.
    public static void RemoveStateRecords(int index, int remaining, ref TransitionSet[] stateTransitions,
                                          ref string[] stateTexts, ref int defaultState)
    {
        stateTransitions = Removed(stateTransitions, index);
        if (index < stateTexts.Length) stateTexts = Removed(stateTexts, index);
        defaultState = defaultState % remaining;
    }

    public static T[] Inserted<T>(T[] items, int at, T item)
    {
        T[] grown = new T[items.Length + 1];
        for (int i = 0, j = 0; i < grown.Length; ++i) grown[i] = i == at ? item : items[j++];
        return grown;
    }

    public static T[] Removed<T>(T[] items, int at)
    {
        T[] shrunk = new T[items.Length - 1];
        for (int i = 0, j = 0; i < items.Length; ++i)
            if (i != at) shrunk[j++] = items[i];
        return shrunk;
    }
}
