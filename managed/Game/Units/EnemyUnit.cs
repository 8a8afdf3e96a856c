// An enemy soldier of the campaign's missions. Only what an attack order's alert writes is here
// yet: an alerted enemy turns on its alerter in its own update.
using KorvaEngine;

public class EnemyUnit : UnitBase
{
    public bool engaged;
    public bool alertPending;
    public Transform alerter;
    public float alertRadius = 35.0f;
}
