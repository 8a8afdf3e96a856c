// The transitions of one control or panel, with the copies editors make between them.
[System.Serializable]
public class TransitionSet
{
    public EZTransition[] list;

    public TransitionSet()
    {
        list = new EZTransition[0];
    }

    public TransitionSet(EZTransition[] transitions)
    {
        list = transitions;
    }

    public void CopyToAll(int index)
    {
        if (list == null || index < 0 || index >= list.Length) return;
        for (int i = 0; i < list.Length; ++i)
            if (i != index) list[i].CopyFrom(list[index]);
    }

    // Only a source with elements, and only into transitions nobody has edited.
    public void CopyToUnedited(int index)
    {
        if (list == null || index < 0 || index >= list.Length) return;
        EZTransition source = list[index];
        if (source.animationTypes == null || source.animationTypes.Length == 0) return;
        for (int i = 0; i < list.Length; ++i)
            if (i != index && !list[i].edited) list[i].CopyFrom(source);
    }

    public void MarkAllEdited()
    {
        if (list == null) return;
        for (int i = 0; i < list.Length; ++i) list[i].edited = true;
    }

    public string[] GetNames()
    {
        if (list == null) return null;
        string[] names = new string[list.Length];
        for (int i = 0; i < list.Length; ++i) names[i] = list[i].name;
        return names;
    }

    public void CopyTo(TransitionSet target)
    {
        CopyTo(target, false);
    }

    public void CopyTo(TransitionSet target, bool copyEdited)
    {
        if (target == null || target.list == null || list == null) return;
        for (int i = 0; i < list.Length && i < target.list.Length; ++i)
        {
            if (target.list[i] == null) continue;
            target.list[i].CopyFrom(list[i]);
            if (copyEdited) target.list[i].edited = list[i].edited;
        }
    }

    public void CopyToNew(TransitionSet target)
    {
        CopyToNew(target, false);
    }

    // The target's transitions are replaced by new ones named as these, then filled by CopyTo.
    public void CopyToNew(TransitionSet target, bool copyEdited)
    {
        if (target == null || target.list == null || list == null) return;
        EZTransition[] fresh = new EZTransition[list.Length];
        for (int i = 0; i < fresh.Length; ++i) fresh[i] = new EZTransition(list[i].name);
        target.list = fresh;
        CopyTo(target, copyEdited);
    }
}
