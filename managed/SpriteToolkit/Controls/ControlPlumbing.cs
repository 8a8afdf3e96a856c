// What the controls and containers of the toolkit do alike with their container and their label,
// whatever they derive from (the atlas controls, the mesh controls, the panels, the item list,
// the render-texture proxy): the nearest-container search, the relay of a pointer record to the
// container, the check before a label is made, the label's holder object, the step a drag
// takes when its lift changes, the subjects the state transitions move, and the label a copy
// takes over.
using KorvaEngine;

public static class ControlPlumbing
{
    // Whether the candidate's object is the control's nearest ancestor that carries a component
    // of containerType: a nearer container refuses it.
    public static bool IsNearestContainer(Transform control, IControlContainer candidate, System.Type containerType)
    {
        Component owner = candidate as Component;
        if (owner == null) return false;
        for (Transform t = control.parent; t != null; t = t.parent)
        {
            if (t == owner.transform) return true;
            if (t.gameObject.GetComponent(containerType) != null) return false;
        }
        return false;
    }

    // Every transition of sets moves host, and the label along with it when there is one.
    public static void TakeTransitionSubjects(TransitionSet[] sets, GameObject host, SpriteText label)
    {
        foreach (TransitionSet set in sets)
        {
            foreach (EZTransition transition in set.list)
            {
                transition.MainSubject = host;
                if (label != null) transition.AddExtraSubject(label.gameObject);
            }
        }
    }

    // The label of a control that copies source's: own when it has one, else a copy of source's
    // label object under host (placed as source's is), owned by host; null when neither has one.
    public static SpriteText LabelForCopy(MonoBehaviour host, SpriteText own, SpriteText source)
    {
        if (own != null || source == null) return own;
        Transform sourceLabel = source.transform;
        GameObject copy = (GameObject)Object.Instantiate(source.gameObject);
        copy.transform.parent = host.transform;
        copy.transform.localPosition = sourceLabel.localPosition;
        copy.transform.localScale = sourceLabel.localScale;
        copy.transform.localRotation = sourceLabel.localRotation;
        SpriteText label = copy.GetComponent<SpriteText>();
        if (label != null) label.Parent = host;
        return label;
    }

    // The container hears of the record, marked relayed; nothing without a container.
    public static void RelayToContainer(IControlContainer container, ref POINTER_INFO ptr)
    {
        if (container == null) return;
        ptr.relayed = true;
        ((IUIObject)container).ReceivePointer(ptr);
    }

    // The manager a label of the text can be made with, or null (warned, naming the control) when
    // the text is empty, there is no manager or the manager has no fallback font.
    public static UIManager LabelMaker(string text, string controlName)
    {
        if (text == "") return null;
        if (!UIManager.Exists)
        {
            Debug.LogWarning(ToolkitLiterals.Controls.NoManagerForLabel + controlName);
            return null;
        }
        UIManager manager = UIManager.Instance;
        if (manager.fallbackFont == null)
        {
            Debug.LogWarning(ToolkitLiterals.Controls.NoFontForLabel + controlName);
            return null;
        }
        return manager;
    }

    // The label's object under the control, on its layer and at its origin, with a mesh filter and
    // a renderer drawing the manager's fallback font material.
    public static GameObject NewLabelHolder(Component control, UIManager manager)
    {
        GameObject holder = new GameObject(ToolkitLiterals.Controls.LabelObjectName);
        holder.layer = control.gameObject.layer;
        holder.transform.parent = control.transform;
        holder.transform.localPosition = Vector3.zero;
        holder.transform.localRotation = Quaternion.identity;
        holder.AddComponent<MeshFilter>();
        MeshRenderer drawn = holder.AddComponent<MeshRenderer>();
        drawn.sharedMaterial = manager.fallbackFontMaterial;
        return holder;
    }

    // Whether a state's label is shown: not one that keeps the current label, nor an empty one
    // while there is no label.
    public static bool ShowsStateText(string label, SpriteText textMesh)
    {
        if (label == ToolkitLiterals.Controls.KeepLabel) return false;
        return label != "" || textMesh != null;
    }

    // A lift changed during a drag moves the dragged control to it at once.
    public static void FollowDragLift(DragDropController dragControl, IUIObject control)
    {
        if (!dragControl.DragInProgress || !UIManager.Exists) return;
        POINTER_INFO ptr;
        if (UIManager.Instance.GetPointerTargeting(control, out ptr)) dragControl.StepDragPosition(ptr);
    }
}
