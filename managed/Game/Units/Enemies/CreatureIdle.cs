// A creature that only roams, takes hits and dies as every creature does.
using KorvaEngine;

public class CreatureIdle : CreatureBase
{
    protected override void Start()
    {
        base.Start();
    }

    protected override void Tick()
    {
        base.Tick();
    }
}
