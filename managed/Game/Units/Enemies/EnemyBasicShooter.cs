// The basic shooter: it holds its position like the lite gunner and reacts to hits as any enemy.
// It also holds the holding types' shared step and target decision.
using KorvaEngine;

public class EnemyBasicShooter : EnemyUnit
{
    // Slot 5: the holding step.
    protected override void Tick()
    {
        HoldingStep(this);
        base.Tick();
    }

    public void Engage()
    {
        HoldingEngage(this);
    }

    public static void HoldingStep(EnemyUnit unit)
    {
        if (unit.dead || unit.dying || !LevelStats.MissionRunning || !unit.aiActive) return;
        if (unit.alerted && unit.target != null) EnemyGunner.FaceLevel(unit, unit.target.position);
        unit.TickRetargetTimer();
        if (unit.retargetTimer > 0) return;
        unit.retargetTimer = unit.retargetInterval;
        HoldingEngage(unit);
    }

    // A holding unit that finds nobody is no longer alerted.
    public static void HoldingEngage(EnemyUnit unit)
    {
        if (unit.engaged) return;
        Transform found = unit.FindTarget();
        if (found == null)
        {
            unit.alerted = false;
            return;
        }
        EnemyGunner.TakeTarget(unit, found);
        if (unit.InEngageRange(Vector3.Distance(found.position, unit.transform.position))) unit.engaged = true;
        unit.alerted = true;
        unit.shotsLeft = unit.burstSize;
        unit.AlertAllies();
    }
}
