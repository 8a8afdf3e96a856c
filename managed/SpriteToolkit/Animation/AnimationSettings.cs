// The parameters of one animation of a transition: what a kind's StartFromParams reads to start
// itself on the transition's subject.
using KorvaEngine;

[System.Serializable]
public class AnimationSettings
{
    protected EZTransition m_owner;
    public string clipName = "";
    public EZAnimation.VALUE_MODE mode = EZAnimation.VALUE_MODE.To;
    public float delay;
    public float duration;
    public bool pingPong;
    public bool restartOnRepeat;
    public bool restartDelayOnRepeat;
    public EZAnimation.EASING_KIND easing = EZAnimation.EASING_KIND.Linear;
    public Color color = Color.white;
    public Color color2 = Color.white;
    public Vector3 vector;
    public Vector3 vector2;
    public Vector3 vector3;
    public float value;
    public float value2;

    public AnimationSettings(EZTransition owner)
    {
        m_owner = owner;
    }

    public EZTransition owner
    {
        get { return m_owner; }
        set { m_owner = value; }
    }

    // Everything but the owner.
    public void CopyFrom(AnimationSettings other)
    {
        clipName = other.clipName;
        mode = other.mode;
        delay = other.delay;
        duration = other.duration;
        pingPong = other.pingPong;
        restartOnRepeat = other.restartOnRepeat;
        restartDelayOnRepeat = other.restartDelayOnRepeat;
        easing = other.easing;
        color = other.color;
        color2 = other.color2;
        vector = other.vector;
        vector2 = other.vector2;
        vector3 = other.vector3;
        value = other.value;
        value2 = other.value2;
    }

    // The owning transition's end handler, as the started animation's completion callback.
    public AnimationCallback OwnerHandler()
    {
        return m_owner != null ? m_owner.EndHandler : null;
    }
}
