// A creature that hunts the squad: it asks for a path to a squad member once a repath interval,
// runs along it, and once in range (or at the path's end) bites or throws, recovering between two
// attacks. A dead chaser does nothing more, and one whose soldier died or is gone looks for
// another at its next repath.
using System.Collections;
using KorvaEngine;
using Pathfinding;

public class CreatureChaser : CreatureBase
{
    public const int ChasingState = 3;
    public const int AttackingState = 4;
    public const float MeleeDamage = 1.0f;
    public const int MeleeDamageKind = 10;
    public const float MeleePush = 200.0f;
    public const float ThrowTorque = 1000.0f;
    public const float RunFade = 0.3f;
    public const float MeleeFade = 0.001f;

    public GameObject target;
    public UnitBase targetUnit;
    public Transform projectilePrefab;
    public PathRequester pathRequester;
    public Path currentPath;
    // 0 bites, 1 throws; any other kind attacks without effect.
    public int attackType;
    public float rangeCheckInterval = 1.5f;
    public float rangeCheckTimer;
    public float attackRange = 6.0f;
    public float meleeRange = 3.0f;
    // The survival rounds add their bonuses to the cooldown and the move speed.
    public float attackCooldown = 2.5f;
    public float distanceToTarget;
    public bool canAttack = true;
    public float projectileSpeed = 15.0f;
    public float projectileDelay = 1.0f;
    public float moveSpeed = 300.0f;
    public float waypointReachDistance = 3.0f;
    public int waypointIndex;
    public float repathInterval = 1.0f;
    public float repathTimer;
    // Set by the survival waves when the creature joins in.
    public bool active;

    // Slot 7.
    protected override void Start()
    {
        FindTarget();
        pathRequester = GetComponent<PathRequester>();
        repathTimer = repathInterval;
        base.Start();
        RequestPathToTarget();
        roamState = ChasingState;
        Animation clips = animation;
        if (clips == null) return;
        clips.wrapMode = WrapMode.Loop;
        foreach (string attack in new[] { GameLiterals.ChaserMeleeClip, GameLiterals.ChaserRangedClip })
        {
            AnimationState state = clips[attack];
            if (state == null) continue;
            state.wrapMode = WrapMode.Once;
            state.layer = 1;
        }
    }

    // The first squad member that is not dead; none leaves the chaser standing.
    public void FindTarget()
    {
        target = null;
        targetUnit = null;
        foreach (GameObject member in UnitBase.FindAllTagged(GameLiterals.SquadTag))
        {
            if (member == null) continue;
            UnitBase unit = member.GetComponent<UnitBase>();
            if (unit != null && unit.dead) continue;
            target = member;
            targetUnit = unit;
            return;
        }
    }

    bool TargetLost()
    {
        return target == null || (targetUnit != null && targetUnit.dead);
    }

    // Slot 6: the range check.
    protected override void FrameTick()
    {
        if (dead || target == null) return;
        if (rangeCheckTimer > 0)
        {
            rangeCheckTimer -= Time.deltaTime;
            return;
        }
        rangeCheckTimer = rangeCheckInterval;
        distanceToTarget = Vector3.Distance(target.transform.position, transform.position);
        if (distanceToTarget < attackRange) roamState = AttackingState;
    }

    // Slot 5.
    protected override void Tick()
    {
        if (dead) return;
        if (!(repathTimer > 0))
        {
            repathTimer = repathInterval;
            if (TargetLost()) FindTarget();
            RequestPathToTarget();
        }
        else
        {
            repathTimer -= Time.deltaTime;
        }
        if (target != null)
        {
            if (roamState == ChasingState)
            {
                Animation clips = animation;
                if (clips != null && clips[GameLiterals.ChaserRunClip] != null)
                    clips.CrossFade(GameLiterals.ChaserRunClip, RunFade);
                FollowPath();
            }
            else if (roamState == AttackingState && canAttack)
            {
                Attack();
            }
        }
        base.Tick();
    }

    public void RequestPathToTarget()
    {
        if (target == null || pathRequester == null) return;
        pathRequester.RequestPath(transform.position, target.transform.position, OnPathComplete, -1);
    }

    public void OnPathComplete(Path p)
    {
        if (p == null || p.failed) return;
        currentPath = p;
        waypointIndex = 0;
    }

    public void FollowPath()
    {
        if (currentPath == null) return;
        Vector3[] points = currentPath.points;
        int count = points != null ? points.Length : 0;
        Transform self = transform;
        if (waypointIndex >= count)
        {
            waypointIndex = 0;
            roamState = AttackingState;
            if (target != null) distanceToTarget = Vector3.Distance(target.transform.position, self.position);
            return;
        }
        Vector3 waypoint = points[waypointIndex];
        Vector3 step = (waypoint - self.position).normalized * (moveSpeed * Time.fixedDeltaTime);
        if (waypointIndex + 1 < count)
        {
            Vector3 next = points[waypointIndex + 1];
            next.y = self.position.y;
            self.LookAt(next);
        }
        self.Translate(step * UnitBase.SpeedScale, TransformSpace.World);
        if (Vector3.Distance(self.position, waypoint) < waypointReachDistance) waypointIndex += 1;
    }

    public void Attack()
    {
        if (dead) return;
        canAttack = false;
        Animation clips = animation;
        if (attackType == 0)
        {
            if (clips != null && clips[GameLiterals.ChaserMeleeClip] != null)
                clips.CrossFade(GameLiterals.ChaserMeleeClip, MeleeFade);
            if (distanceToTarget < meleeRange && targetUnit != null)
                targetUnit.TakeDamage(MeleeDamage, transform, true, transform.position, MeleePush, MeleePush, false,
                                      MeleeDamageKind);
        }
        else if (attackType == 1)
        {
            if (target != null) transform.LookAt(target.transform);
            transform.Rotate(0, 180, 0, TransformSpace.Self);
            if (clips != null && clips[GameLiterals.ChaserRangedClip] != null)
                clips.CrossFade(GameLiterals.ChaserRangedClip, RunFade);
            StartCoroutine(ThrowAfter(projectileDelay));
        }
        StartCoroutine(RecoverAfter(attackCooldown));
    }

    public IEnumerator RecoverAfter(float seconds)
    {
        Animation clips = animation;
        if (clips != null && clips[GameLiterals.ChaserRecoverClip] != null)
            clips.CrossFade(GameLiterals.ChaserRecoverClip, RunFade);
        yield return new WaitForSeconds(seconds);
        canAttack = true;
        roamState = ChasingState;
    }

    public IEnumerator ThrowAfter(float seconds)
    {
        yield return new WaitForSeconds(seconds);
        if (projectilePrefab == null || dead) yield break;
        Transform thrown = (Transform)Object.Instantiate(projectilePrefab, transform.position, transform.rotation);
        Rigidbody body = thrown.rigidbody;
        if (body == null) yield break;
        body.velocity = thrown.TransformDirection(new Vector3(0, 0, -projectileSpeed));
        body.AddTorque(new Vector3(0, ThrowTorque, 0));
    }
}
