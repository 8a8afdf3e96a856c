// A unit that walks a scripted route once the squad comes near. Only its trigger radius and the
// count of route starts are here yet.
using KorvaEngine;

public class ScriptedUnit : UnitBase
{
    public float triggerRadius = 20f;
    public int routeStarts;

    public override void StartRoute()
    {
        routeStarts++;
    }
}
