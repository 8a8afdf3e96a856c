// The proximity check that sends a scripted unit on (or only marks it as sent on) once its target
// has come near.
using KorvaEngine;

public class ProximityMoveTriggerA : ProximityMoveTrigger
{
    public bool setUnitFlag;

    public override void Tick()
    {
        base.Tick();
        if (!active || !reached || target == null) return;
        ScriptedUnit unit = target.GetComponent<ScriptedUnit>();
        if (unit != null)
        {
            if (setUnitFlag)
                unit.activated = true;
            else
                OrderMove(unit);
        }
        active = false;
        reached = false;
    }
}
