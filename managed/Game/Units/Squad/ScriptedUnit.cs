// An allied unit with a script of its own: it stands until a fighter near it (a squad member or
// an enemy) is in combat, then walks its waypoints in the way its mode says, alerts the allies of
// its own tag around it, and after a hit takes cover for a while. Firing, damage, death and the
// walk itself are the base unit's.
using KorvaEngine;

public class ScriptedUnit : UnitBase
{
    public GameObject[] squadList = new GameObject[0];
    public GameObject[] enemyList = new GameObject[0];
    public bool aiActive;
    // 0 stands and takes cover, 1 walks its own clip and stops scanning once sent, 2 walks and
    // never takes cover, 3 walks and takes cover, 4 walks the walk clip and never takes cover.
    public int behaviourMode;
    public bool takingCover;
    public float detectRange = 35.0f;
    public float scanInterval = 0.5f;
    public float scanTimer;
    public bool listsReady;
    public float alertRadius = 15.0f;
    // Set once the unit has started moving, been hit or been sent on; enemies target a follower
    // only from then on.
    public bool activated;
    public float coverTime = 15.0f;
    public float coverTimer;
    public float walkClipSpeed = 1.25f;
    public float runClipSpeed = 1.75f;

    // How near the squad controller's trigger point must come to send the unit on.
    public float triggerRadius = 20f;
    public bool safe;  // a hostage that reached the extraction zone

    // Slot 7.
    protected override void Start()
    {
        RebuildLists();
        coverTimer = coverTime;
        Animation clips = animation;
        if (clips != null)
        {
            AnimationState walk = clips[GameLiterals.FirstWalkClip];
            if (walk != null) walk.speed = walkClipSpeed;
            AnimationState run = clips[GameLiterals.RunAnimation];
            if (run != null) run.speed = runClipSpeed;
        }
        base.Start();
    }

    public void RebuildLists()
    {
        squadList = GameUtility.Shuffle(FindAllTagged(GameLiterals.SquadTag));
        enemyList = GameUtility.Shuffle(FindAllTagged(GameLiterals.EnemySoldierTag));
        listsReady = true;
    }

    public bool GetListsReady() { return listsReady; }

    // The clip the unit walks with in its mode.
    public string WalkingClip()
    {
        if (behaviourMode == 1) return GameLiterals.ScriptedWalkClip;
        if (behaviourMode == 4) return GameLiterals.FirstWalkClip;
        return GameLiterals.RunAnimation;
    }

    // Modes 0 and 3 sit a hit out in cover; the others only stop scanning while the flag is set.
    bool CoversAfterHit()
    {
        return behaviourMode == 0 || behaviourMode == 3;
    }

    void CrossFadeIfPresent(string clip)
    {
        Animation clips = animation;
        if (clips != null && clips[clip] != null) clips.CrossFade(clip);
    }

    // Slot 5.
    protected override void Tick()
    {
        if (!dead)
        {
            CrossFadeIfPresent(moving ? WalkingClip() : idleClip);
            if (aiActive)
            {
                if (takingCover && CoversAfterHit())
                {
                    moving = false;
                    CrossFadeIfPresent(GameLiterals.CoverClip);
                    if (coverTimer > 0)
                    {
                        coverTimer -= Time.fixedDeltaTime;
                    }
                    else
                    {
                        coverTimer = coverTime;
                        takingCover = false;
                        CrossFadeIfPresent(idleClip);
                    }
                }
                else if (!takingCover)
                {
                    scanTimer -= Time.deltaTime;
                    if (scanTimer <= 0)
                    {
                        scanTimer = scanInterval;
                        ScanForFighting();
                    }
                }
            }
        }
        base.Tick();
    }

    public void ScanForFighting()
    {
        if (FindActiveFighter() == null) return;
        MoveToCurrentWaypoint();
        AlertNearby();
    }

    // The first squad member, then enemy, within reach that is fighting.
    public Transform FindActiveFighter()
    {
        Transform found = FirstEngaged(squadList);
        return found != null ? found : FirstEngaged(enemyList);
    }

    Transform FirstEngaged(GameObject[] list)
    {
        if (list == null) return null;
        Vector3 own = transform.position;
        foreach (GameObject entry in list)
        {
            engaged = false;
            if (entry == null) continue;
            UnitBase unit = entry.GetComponent<UnitBase>();
            if (unit == null) continue;
            if (health == null || !(health.Current > 0)) continue;
            if (!(Vector3.Distance(entry.transform.position, own) < detectRange)) continue;
            if (unit.engaged) return entry.transform;
        }
        return null;
    }

    // Every unit of this unit's tag within the alert radius, this one too, sets out.
    public void AlertNearby()
    {
        Vector3 own = transform.position;
        double limit = SquaredDistanceLimit(alertRadius);
        foreach (GameObject o in FindAllTagged(tag))
        {
            if (o == null) continue;
            if (!WithinLimit(o.transform.position, own, limit)) continue;
            ScriptedUnit ally = o.GetComponent<ScriptedUnit>();
            if (ally != null) ally.MoveToCurrentWaypoint();
        }
    }

    // Slot 12: a walk to the current waypoint, except in mode 0.
    public override void MoveToCurrentWaypoint()
    {
        if (behaviourMode >= 1 && behaviourMode <= 4 && waypoints != null && waypointIndex >= 0 &&
            waypointIndex < waypoints.Length && waypoints[waypointIndex] != null)
        {
            MarkWaypointVisited();
            destination = waypoints[waypointIndex].position;
            RequestPathTo(destination);
            moving = true;
            if (behaviourMode == 1) takingCover = true;
        }
        activated = true;
    }

    // Slot 11.
    public override void RequestMove()
    {
        activated = true;
        base.RequestMove();
    }

    // Slot 13.
    public override void TakeDamage(float damage, Transform attacker, bool showHit, Vector3 source, float pushBack,
                                    float pushUp, bool faceAttacker, int kind)
    {
        if (behaviourMode != 2 && behaviourMode != 4)
        {
            takingCover = true;
            activated = true;
            AlertNearby();
        }
        base.TakeDamage(damage, attacker, showHit, source, pushBack, pushUp, faceAttacker, kind);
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

    public void AddTarget(GameObject added)
    {
        if (added == null) return;
        if (added.GetComponent<SquadSoldier>() != null) squadList = Grown(squadList, added);
        else if (added.GetComponent<EnemyUnit>() != null) enemyList = Grown(enemyList, added);
    }

    static GameObject[] Grown(GameObject[] list, GameObject added)
    {
        GameObject[] old = list ?? new GameObject[0];
        GameObject[] grown = new GameObject[old.Length + 1];
        old.CopyTo(grown, 0);
        grown[old.Length] = added;
        return grown;
    }
}
