// A turret's target list. Only forgetting a target that died is here yet.
using System.Collections.Generic;
using KorvaEngine;

public class WeaponAudio : MonoBehaviour
{
    public List<GameObject> targets = new List<GameObject>();

    // The squad followed by the followers, in a random order.
    public void RefreshTargets()
    {
        GameObject[] squad = UnitBase.FindAllTagged(GameLiterals.SquadTag);
        GameObject[] followers = UnitBase.FindAllTagged(GameLiterals.SecondScriptedUnitTag);
        GameObject[] all = new GameObject[squad.Length + followers.Length];
        squad.CopyTo(all, 0);
        followers.CopyTo(all, squad.Length);
        targets = new List<GameObject>(GameUtility.Shuffle(all));
    }

    public void RemoveTarget(GameObject gone)
    {
        targets.Remove(gone);
    }
}
