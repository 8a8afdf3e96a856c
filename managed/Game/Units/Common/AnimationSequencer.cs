// Mirrors the state of the scripted unit on its object in the object's animation: idle, the
// unit's walking clip, and the death clip, which a dying unit holds for a while.
using KorvaEngine;

public class AnimationSequencer : MonoBehaviour
{
    public ScriptedUnit unit;
    public string idleClip = GameLiterals.IdleAnimation;
    public float deathHoldTime = 3.0f;
    public bool initialised;

    void Start()
    {
        Animation clips = animation;
        if (clips != null)
        {
            clips.wrapMode = WrapMode.Loop;
            clips.Stop();
        }
        unit = GetComponent<ScriptedUnit>();
    }

    void Update()
    {
        if (!initialised)
        {
            initialised = true;
            UnitBase own = GetComponent<UnitBase>();
            if (own != null) idleClip = own.idleClip;
        }
        if (unit == null) return;
        Animation clips = animation;
        if (unit.dead && unit.dying)
        {
            if (!(deathHoldTime > 0)) return;
            deathHoldTime -= Time.deltaTime;
        }
        else if (!unit.dead)
        {
            if (clips == null) return;
            if (unit.moving)
                clips.CrossFade(unit.behaviourMode == 1 ? GameLiterals.ScriptedWalkClip : GameLiterals.RunAnimation);
            else
                clips.CrossFade(idleClip);
            return;
        }
        if (clips == null) return;
        clips.wrapMode = WrapMode.ClampForever;
        clips.CrossFade(GameLiterals.DeathClip);
    }
}
