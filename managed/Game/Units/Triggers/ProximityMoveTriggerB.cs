// The proximity check that sends an enemy on once its target has come near.
using KorvaEngine;

public class ProximityMoveTriggerB : ProximityMoveTrigger
{
    public override void Tick()
    {
        base.Tick();
        if (!active || !reached || target == null) return;
        EnemyUnit unit = target.GetComponent<EnemyUnit>();
        if (unit != null) OrderMove(unit);
        active = false;
        reached = false;
    }
}
