// The base of every combat unit. Until the units are built this holds what the entity root uses
// at a unit's death (the ground shadow that follows the unit, switched off, and the dead pose: a
// cross-fade to the dead-pose clip when the unit's animation has one), the fields the level's
// flow and the squad set and read, and the virtual operations in their order, with the least of
// each: no path walking, targeting or firing yet; a path that completes without an error is kept,
// the damage comes off the unit's health, and the launch and the throw are recorded.
using KorvaEngine;
using Pathfinding;

public class UnitBase : HitFlashBehaviour
{
    public Transform groundShadow;

    public Transform target;      // what the unit attacks
    public bool isMoving;         // walking a path
    public bool hasAttackOrder;   // set with an attack target, cleared when the target is lost
    public bool isDead;
    public bool staysTargetable;  // a valid target after it is down
    public bool isSpecialUnit;    // gets no training or equipment bonuses
    public bool onSlowSurface;
    public int burstSize = 9999;
    public int shotsLeft;              // shots left of the current order
    public float shotTimer;            // counts down to the next shot
    public bool markNextShot;          // the next projectile carries the special mark
    public float shotInterval = 3.0f;  // seconds between shots
    public float moveSpeed = 600f;     // the normal movement speed; the rounds' bonus B adds to it
    public float slowSpeed = 300f;
    public float speed = 600f;         // the current movement speed
    public bool healthBarShown;        // stands for the unit's health bar until it is built
    public Vector3 destination;
    public PathRequester pathRequester;
    public string idleAnimation = GameLiterals.IdleAnimation;
    public Path path;
    public int currentWaypoint;

    // What the last launch and throw were given.
    public Transform lastLaunchPoint;
    public Vector3 lastEjectOrigin;
    public Vector3 lastTargetPoint;

    public void PlayDeadPose()
    {
        Animation clips = animation;
        if (clips != null && clips[GameLiterals.DeadPoseClip] != null)
            clips.CrossFade(GameLiterals.DeadPoseClip);
    }

    // Hides the unit's health bar if it has one.
    public void HideHealthBar()
    {
        healthBarShown = false;
    }

    // Shows the unit's health bar with its fill.
    public void UpdateHealthBar()
    {
        healthBarShown = true;
    }

    protected override void Start()
    {
        Setup();
        base.Start();
    }

    public virtual void Cleanup()
    {
    }

    protected override void Tick()
    {
    }

    public virtual void Shoot()
    {
    }

    public virtual void Setup()
    {
        if (pathRequester == null) pathRequester = GetComponent<PathRequester>();
    }

    protected override void Awake()
    {
        base.Awake();
    }

    public virtual void LeaveSlowSurface()
    {
        onSlowSurface = false;
        speed = moveSpeed;
    }

    public virtual void EnterSlowSurface()
    {
        onSlowSurface = true;
        speed = slowSpeed;
    }

    public virtual void RequestMove()
    {
        if (pathRequester != null) pathRequester.RequestPath(transform.position, destination, OnPathComplete, -1);
    }

    public virtual void StartRoute()
    {
    }

    public virtual void TakeDamage(float damage, Transform source, bool fromBlast, Vector3 hitPosition, float knockBack,
                                   float knockUp, bool fromProjectile, int damageKind)
    {
        UnitHealth health = GetComponent<UnitHealth>();
        if (health == null || isDead) return;
        health.Current -= damage;
        if (health.Current <= 0) isDead = true;
    }

    public virtual void LaunchProjectile(Transform launchPoint, Transform owner, Vector3 targetPoint, float scale)
    {
        lastLaunchPoint = launchPoint;
        lastTargetPoint = targetPoint;
    }

    public virtual void EjectRigidbody(Vector3 origin, Transform owner, Vector3 targetPoint, float scale)
    {
        lastEjectOrigin = origin;
        lastTargetPoint = targetPoint;
    }

    // The path callback: a path without an error becomes the unit's, walked from its start.
    public void OnPathComplete(Path completed)
    {
        if (completed == null || completed.failed) return;
        path = completed;
        currentWaypoint = 0;
    }
}
