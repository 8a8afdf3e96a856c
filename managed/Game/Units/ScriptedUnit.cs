// A unit that walks a scripted route once the squad comes near. Only its trigger radius, the
// count of route starts and the squad and enemy lists it forgets dead targets from are here yet.
using KorvaEngine;

public class ScriptedUnit : UnitBase
{
    public GameObject[] squadList = new GameObject[0];
    public GameObject[] enemyList = new GameObject[0];
    public float triggerRadius = 20f;
    // Set once the unit has started moving, been hit or been sent on; enemies target a follower
    // only from then on.
    public bool activated;
    public int routeStarts;
    public bool safe;  // a hostage that reached the extraction zone

    public bool listsReady;

    // The squad and the first enemies, each in a random order; also asked for by the deployment
    // once the squad is placed.
    public void RebuildLists()
    {
        squadList = GameUtility.Shuffle(FindAllTagged(GameLiterals.SquadTag));
        enemyList = GameUtility.Shuffle(FindAllTagged(GameLiterals.EnemySoldierTag));
        listsReady = true;
    }

    public override void MoveToCurrentWaypoint()
    {
        routeStarts++;
    }

    // A squad member goes from its list once; otherwise the object leaves the enemy list.
    public void ForgetTarget(GameObject gone)
    {
        int index = System.Array.IndexOf(squadList, gone);
        if (index >= 0)
        {
            squadList = GameUtility.RemoveAt(squadList, index);
            return;
        }
        enemyList = System.Array.FindAll(enemyList, o => o != gone);
    }
}
