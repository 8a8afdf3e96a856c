// A simple enemy that scans the squad and the followers for a target. Only its target list, which
// forgets the dead, is here yet.
using System.Collections.Generic;
using KorvaEngine;

public class SimpleUnit : UnitBase
{
    public GameObject[] targets = new GameObject[0];

    // The squad first, then the followers, in a random order; also asked for by the deployment
    // once the squad is placed.
    public void RebuildTargets()
    {
        GameObject[] squad = FindAllTagged(GameLiterals.SquadTag);
        GameObject[] followers = FindAllTagged(GameLiterals.SecondScriptedUnitTag);
        GameObject[] all = new GameObject[squad.Length + followers.Length];
        squad.CopyTo(all, 0);
        followers.CopyTo(all, squad.Length);
        targets = GameUtility.Shuffle(all);
    }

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
