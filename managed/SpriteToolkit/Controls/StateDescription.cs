// One visual state of a control as tools see it: its animation, the transitions into it and its
// label.
public class StateDescription
{
    public string name;               // left empty by the controls
    public FrameAnimation animation;  // none for mesh-drawn controls
    public TransitionSet transitions;
    public string label;

    public StateDescription(FrameAnimation animation, TransitionSet transitions, string label)
    {
        this.animation = animation;
        this.transitions = transitions;
        this.label = label;
    }
}
