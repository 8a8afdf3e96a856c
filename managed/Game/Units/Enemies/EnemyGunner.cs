// The chasing gunner: it fires through the unit's combat step, walks after a target farther than
// its stopping distance, and shares the stream gunners' hit reaction (an effect and a sound on
// each hit outside a firing pause; kind 9 hurts it not but turns it on the attacker). Gunners
// count as large units: doubled hit effects, no push-back.
using KorvaEngine;

public class EnemyGunner : EnemyUnit
{
    public const float TargetShotTimerRange = 2.5f;

    public Transform impactSoundSource;
    public AudioClip[] impactSounds = new AudioClip[0];
    public Transform impactEffectPrefab;
    public float stopDistance = 20.0f;
    public float chaseInterval = 1.0f;
    public float chaseTimer;

    // Slot 5: the chasing step.
    protected override void Tick()
    {
        if (!dead && !dying && LevelStats.MissionRunning)
        {
            if (moving && animation != null && animation[GameLiterals.HeavyWalkClip] != null)
                animation.CrossFade(GameLiterals.HeavyWalkClip);
            if (aiActive)
            {
                if (alerted)
                {
                    TickChaseTimer();
                    if (!(chaseTimer > 0))
                    {
                        chaseTimer = chaseInterval;
                        UpdateChase();
                    }
                    if (!moving && target != null) FaceLevel(this, target.position);
                }
                TickRetargetTimer();
                if (retargetTimer <= 0)
                {
                    retargetTimer = retargetInterval;
                    Engage();
                }
            }
        }
        base.Tick();
    }

    public void Engage()
    {
        if (engaged) return;
        Transform found = FindTarget();
        if (found == null) return;
        TakeTarget(this, found);
        float d = Vector3.Distance(transform.position, target.position);
        if (d <= stopDistance) moving = false;
        else ChaseTarget();
        if (InEngageRange(d))
        {
            engaged = true;
            shotsLeft = burstSize;
        }
        else
        {
            engaged = false;
        }
        AlertAllies();
    }

    void ChaseTarget()
    {
        destination = target.position;
        if (pathRequester != null) pathRequester.RequestPath(transform.position, destination, OnPathComplete, -1);
        alerted = true;
        moving = true;
    }

    public void UpdateChase()
    {
        if (target == null)
        {
            alerted = false;
            moving = false;
            return;
        }
        float d = Vector3.Distance(transform.position, target.position);
        if (!CanSee(target, sightAngle, sightRange))
        {
            destination = target.position;
            if (d >= stopDistance)
            {
                if (pathRequester != null)
                    pathRequester.RequestPath(transform.position, destination, OnPathComplete, -1);
                moving = true;
            }
            else
            {
                moving = false;
            }
            alerted = false;
            return;
        }
        // Seen: the last path is walked on, or the unit stops within its distance.
        moving = d >= stopDistance;
    }

    public void TickChaseTimer()
    {
        chaseTimer -= Time.deltaTime;
    }

    public void MoveTo(Vector3 point)
    {
        destination = point;
        PathRequester requester = GetComponent<PathRequester>();
        if (requester != null) requester.RequestPath(transform.position, point, OnPathComplete, -1);
        moving = true;
    }

    // Slot 13.
    public override void TakeDamage(float damage, Transform attacker, bool showHit, Vector3 source, float pushBack,
                                    float pushUp, bool faceAttacker, int kind)
    {
        if (StreamHitTakesDamage(this, impactSoundSource, impactSounds, impactEffectPrefab, attacker, kind))
            base.TakeDamage(damage, attacker, showHit, source, pushBack, pushUp, faceAttacker, kind);
    }

    // A new target starts its shot timer afresh.
    public static void TakeTarget(EnemyUnit unit, Transform found)
    {
        if (found != unit.target) unit.shotTimer = Random.value * TargetShotTimerRange;
        unit.target = found;
    }

    // Turns about the vertical only, toward the point taken at the unit's own height.
    public static void FaceLevel(UnitBase unit, Vector3 point)
    {
        Transform self = unit.transform;
        point.y = self.position.y;
        self.LookAt(point);
    }

    // The stream gunners' hit reaction; true when the hit's damage is to be applied. In a firing
    // pause the damage is applied without more; otherwise the hit plays its sound and effect, and
    // a kind-9 hit does no damage but turns the unit on its attacker.
    public static bool StreamHitTakesDamage(EnemyUnit unit, Transform soundSource, AudioClip[] sounds,
                                            Transform effectPrefab, Transform attacker, int kind)
    {
        if (unit.fireDelay > 0) return true;
        bool applied = kind != UnitBase.StreamImmuneKind;
        if (soundSource != null && soundSource.audio != null)
        {
            AudioSource player = soundSource.audio;
            if (sounds != null && sounds.Length > 0) player.clip = GameUtility.PickClip(sounds);
            player.Play();
        }
        if (effectPrefab != null)
        {
            Collider own = unit.collider;
            float h = own != null ? own.bounds.size.y * 0.5f : UnitBase.DefaultHitHeight;
            Transform effect = (Transform)Object.Instantiate(
                effectPrefab, unit.transform.position + new Vector3(0, h, 0), effectPrefab.rotation);
            ParticleEmitter emitter = effect.particleEmitter;
            if (emitter != null)
            {
                emitter.minSize *= 2;
                emitter.maxSize *= 2;
                emitter.emit = true;
            }
            ParticleAnimator animator = effect.GetComponent<ParticleAnimator>();
            if (animator != null) animator.autodestruct = true;
        }
        if (applied) return true;
        if (attacker != null)
        {
            unit.chosenTarget = attacker;
            unit.target = attacker;
            if (unit.InEngageRange(Vector3.Distance(attacker.position, unit.transform.position))) unit.engaged = true;
            unit.alerted = true;
            unit.AlertAllies();
        }
        return false;
    }
}
