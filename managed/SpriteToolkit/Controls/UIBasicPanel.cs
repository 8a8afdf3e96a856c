// A plain panel: the four show and hide transitions and no behaviour of its own.
using KorvaEngine;

public class UIBasicPanel : UIPanelBase
{
    public TransitionSet transitions = ShowHideTransitions();

    // The four transitions every panel kind has, by ShowMode.
    public static TransitionSet ShowHideTransitions()
    {
        string[] names = ToolkitLiterals.Panels.ShowHideNames;
        EZTransition[] list = new EZTransition[names.Length];
        for (int i = 0; i < names.Length; ++i) list[i] = new EZTransition(names[i]);
        return new TransitionSet(list);
    }

    public override TransitionSet Transitions
    {
        get { return transitions; }
    }

    public static UIBasicPanel Create(string name, Vector3 position)
    {
        return Create(name, position, Quaternion.identity);
    }

    public static UIBasicPanel Create(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIBasicPanel>();
    }
}
