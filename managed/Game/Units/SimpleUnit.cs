// A simple enemy that scans the squad and the followers for a target. Only its target list, which
// forgets the dead, is here yet.
using System.Collections.Generic;
using KorvaEngine;

public class SimpleUnit : UnitBase
{
    public GameObject[] targets = new GameObject[0];

    public void ForgetTarget(GameObject gone)
    {
        targets = System.Array.FindAll(targets, o => o != gone);
    }

    public void AddTarget(GameObject added)
    {
        GameObject[] grown = new GameObject[targets.Length + 1];
        targets.CopyTo(grown, 0);
        grown[targets.Length] = added;
        targets = grown;
    }
}
