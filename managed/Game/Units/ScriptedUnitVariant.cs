// An allied follower that keeps near a leader from the squad. Only choosing and taking a leader is
// here yet.
using KorvaEngine;

public class ScriptedUnitVariant : ScriptedUnit
{
    public GameObject leader;
    public UnitBase leaderUnit;
    public bool leaderAssigned;
    public bool following;
    public bool secured;  // handed over at the extraction zone

    public void StartFollowing()
    {
        following = true;
        if (!leaderAssigned) FindLeader();
    }

    public void StopFollowing()
    {
        following = false;
        MoveToCurrentWaypoint();
    }

    // The first squad member still alive becomes the leader; with none the leader stays.
    public void FindLeader()
    {
        foreach (GameObject member in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
        {
            UnitHealth memberHealth = member.GetComponent<UnitHealth>();
            if (memberHealth == null || !(memberHealth.Current > 0)) continue;
            leader = member;
            leaderUnit = member.GetComponent<UnitBase>();
            leaderAssigned = false;
            return;
        }
    }

    public void Follow(GameObject newLeader)
    {
        leader = newLeader;
        leaderUnit = newLeader != null ? newLeader.GetComponent<UnitBase>() : null;
        leaderAssigned = true;
    }
}
