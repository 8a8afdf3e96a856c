// An enemy soldier of the campaign's missions. Only what an attack order's alert writes is here
// yet (an alerted enemy turns on its alerter in its own update), with the targets it forgets when
// they die and the experience its death gives the squad.
using System.Collections.Generic;
using KorvaEngine;

public class EnemyUnit : UnitBase
{
    public bool alertPending;
    public Transform alerter;
    public float alertRadius = 35.0f;
    public float bonusValue;
    public List<GameObject> targets = new List<GameObject>();

    // Drops a target that died from the list the enemy picks its targets from.
    public void RemoveTarget(GameObject gone)
    {
        targets.Remove(gone);
    }
}
