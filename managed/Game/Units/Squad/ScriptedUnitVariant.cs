// An allied follower: while following it keeps near a leader from the squad, asking for a path to
// the leader once a repath interval when the leader has gone too far, and faces the leader while
// it stands. An assigned leader is kept closer than one the follower found itself.
using KorvaEngine;

public class ScriptedUnitVariant : ScriptedUnit
{
    public GameObject leader;
    public UnitBase leaderUnit;
    public bool following;
    public bool leaderAssigned;
    public float repathInterval = 1.0f;
    public float repathTimer;
    public float freeFollowDistance = 10.0f;
    public float assignedFollowDistance = 6.0f;
    public bool secured;  // handed over at the extraction zone

    // Slot 7.
    protected override void Start()
    {
        if (leader != null) Follow(leader);
        base.Start();
    }

    // Slot 5.
    protected override void Tick()
    {
        if (!dead && following) FollowStep();
        base.Tick();
    }

    void FollowStep()
    {
        if (leader == null) FindLeader();
        if (repathTimer > 0)
        {
            repathTimer -= Time.deltaTime;
        }
        else
        {
            repathTimer = repathInterval;
            float limit = leaderAssigned ? assignedFollowDistance : freeFollowDistance;
            if (leader == null || !(Vector3.Distance(transform.position, leader.transform.position) > limit))
            {
                moving = false;
            }
            else if ((leaderUnit != null && leaderUnit.moving) || leader.transform.position != destination)
            {
                MoveTo(leader.transform.position);
            }
        }
        if (!moving && leader != null)
        {
            Vector3 at = leader.transform.position;
            at.y = transform.position.y;
            transform.LookAt(at);
        }
    }

    public void StartFollowing()
    {
        following = true;
        if (!leaderAssigned) FindLeader();
    }

    public void StopFollowing()
    {
        following = false;
        base.MoveToCurrentWaypoint();
    }

    // The first squad member still alive becomes the leader; with none the leader stays.
    public void FindLeader()
    {
        foreach (GameObject member in FindAllTagged(GameLiterals.SquadTag))
        {
            if (member == null) continue;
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

    public void MoveTo(Vector3 point)
    {
        RequestPathTo(point);
        moving = true;
        destination = point;
    }
}
