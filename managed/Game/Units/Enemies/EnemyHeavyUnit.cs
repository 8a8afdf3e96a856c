// The heavy enemy: it chases its target to a stopping distance and fires, or, as a close-combat
// heavy (no kill reward), attacks in one of four modes: a timed strike, a flame that burns twice
// per attack, a blast that destroys itself, or a blast from a point of its body. It growls, plays
// an arrival sound once, turns its sounds down with the distance to the squad, runs a charge the
// game flow orders, and leaves one health pickup when it dies.
using System.Collections;
using KorvaEngine;

public class EnemyHeavyUnit : EnemyUnit
{
    // Attack modes.
    public const int StrikeMode = 0;
    public const int FlameMode = 1;
    public const int SelfBlastMode = 2;
    public const int BodyBlastMode = 3;

    public const float StrikeReachWithoutPoint = 4.0f;
    public const float AttackEndSlack = 0.2f;
    public const float EffectCleanupSlack = 1.0f;
    public const float NewTargetShotRange = 2.5f;
    public const float FirstVoiceFactor = 0.5f;

    public string walkClip = GameLiterals.HeavyWalkClip;
    public AudioClip[] attackSounds = new AudioClip[0];
    public Transform strikePoint;
    public Transform attackEffectPrefab;
    public Transform[] squadTransforms;
    public Transform healthPickupPrefab;
    public Transform flamePrefab;
    public Transform flameMount;
    public Transform flameInstance;
    public Transform blastPoint;
    public Transform spawnSoundSource;
    public Transform voiceSource;
    public AudioClip[] voiceSounds = new AudioClip[0];
    public float stopDistance = 20.0f;
    public float chaseInterval = 1.0f;
    public float chaseTimer;
    public bool charging;
    public float chargeArrivalDistance = 4.0f;
    public Vector3 chargePoint;
    public bool canCharge;
    public bool attacking;
    public float meleeReach = 5.0f;
    public float meleeDamage = 3.0f;
    public float meleePush = 800.0f;
    public float meleeLift = 600.0f;
    public float attackInterval = 1.5f;
    public float lastAttackTime;
    public float attackCheckTime;
    public int attackMode;
    public float blastRadius = 4.0f;
    public float blastDamage = 10.0f;
    public float blastFalloff = 4.0f;
    public float blastPush = 2000.0f;
    public float blastLift = 200.0f;
    public int blastKind = 13;
    public bool chargeOrdered;
    public bool pickupDropped;
    public Vector3 pickupOffset = new Vector3(0, 2, 0);
    public float voiceMinInterval = 8.0f;
    public float voiceMaxInterval = 12.0f;
    public float voiceTimer;
    public float spawnSoundVolume = 1.0f, spawnSoundRange = 75.0f;
    public float gunSoundVolume = 1.0f, gunSoundRange = 75.0f;
    public float hurtSoundVolume = 1.0f, hurtSoundRange = 75.0f;
    public float voiceVolume = 1.0f, voiceRange = 75.0f;

    // Slot 7.
    protected override void Start()
    {
        base.Start();
        Transform self = cachedTransform != null ? cachedTransform : transform;
        if (noKillReward)
        {
            strikePoint = self.FindChildNamed(GameLiterals.StrikeChildName);
            flameMount = self.FindChildNamed(GameLiterals.FlameChildName);
        }
        if (LevelStats.Difficulty == 3)
        {
            normalSpeed *= GameSettings.HardHeavyFactor;
            slowSpeed *= GameSettings.HardHeavyFactor;
        }
        if (HasClip(GameLiterals.HeavyAlternativeWalkClip) && Random.value <= 0.5f)
            walkClip = GameLiterals.HeavyAlternativeWalkClip;
        if (attackMode == SelfBlastMode) walkClip = GameLiterals.HeavyChargeWalkClip;
        if (attackMode == BodyBlastMode) blastPoint = self.FindChildNamed(GameLiterals.BlastChildName);
        if (spawnSoundSource != null)
        {
            AudioSource arrival = spawnSoundSource.audio;
            if (arrival != null)
            {
                GameObject first = FindTagged(GameLiterals.SquadTag);
                arrival.volume = Volume(spawnSoundVolume, spawnSoundRange, first != null ? first.transform : null);
                Destroy(spawnSoundSource.gameObject, arrival.clip != null ? arrival.clip.length : 0f);
            }
        }
        voiceTimer = Random.Range(voiceMinInterval, voiceMaxInterval) * FirstVoiceFactor;
        CollectSquadTransforms();
    }

    bool HasClip(string clipName)
    {
        Animation clips = animation;
        return clips != null && clips[clipName] != null;
    }

    float ClipLength(string clipName)
    {
        Animation clips = animation;
        AnimationState state = clips != null ? clips[clipName] : null;
        return state != null ? state.length : 0f;
    }

    void CrossFadeTo(string clipName)
    {
        if (HasClip(clipName)) animation.CrossFade(clipName);
    }

    // Base × (1 − d / range) toward the reference, in double precision and not clamped; half the
    // base without a reference.
    public float Volume(float baseVolume, float range, Transform reference)
    {
        if (reference == null) return baseVolume * 0.5f;
        double d = Vector3.Distance(reference.position, transform.position);
        return (float)(baseVolume * (1.0 - d / range));
    }

    AudioSource GunAudio()
    {
        return gun != null ? gun.audio : null;
    }

    static AudioClip Pick(AudioClip[] clips)
    {
        return GameUtility.PickClip(clips);
    }

    // Slot 5.
    protected override void Tick()
    {
        AudioSource gunAudio = GunAudio();
        if (chargeOrdered && attackMode == SelfBlastMode && gunAudio != null && gunAudio.isPlaying && !moving)
            gunAudio.Stop();
        if (!dead && !dying && LevelStats.MissionRunning && !attacking && !charging) NormalStep(gunAudio);
        else if (!dead && charging) ChargeStep();
        else if (!dead && attacking && target != null) transform.LookAt(target);
        base.Tick();
    }

    void NormalStep(AudioSource gunAudio)
    {
        if (moving) CrossFadeTo(walkClip);
        if (aiActive)
        {
            if (alerted)
            {
                if (attackMode == SelfBlastMode && gunAudio != null)
                {
                    if (!gunAudio.isPlaying && !chargeOrdered)
                    {
                        AudioClip clip = Pick(attackSounds);
                        if (clip != null) gunAudio.clip = clip;
                        gunAudio.Play();
                        gunAudio.loop = true;
                    }
                    if (gunAudio.isPlaying) gunAudio.volume = Volume(gunSoundVolume, gunSoundRange, target);
                }
                if (chaseTimer > 0)
                {
                    TickChaseTimer();
                }
                else
                {
                    chaseTimer = chaseInterval;
                    UpdateChase();
                }
                if (!moving && target != null) EnemyGunner.FaceLevel(this, target.position);
            }
            TickRetargetTimer();
            if (retargetTimer <= 0)
            {
                retargetTimer = retargetInterval;
                Engage();
            }
        }
        if (voiceSource == null) return;
        if (voiceTimer > 0)
        {
            voiceTimer -= Time.fixedDeltaTime;
            return;
        }
        voiceTimer = Random.Range(voiceMinInterval, voiceMaxInterval);
        AudioSource growl = voiceSource.audio;
        if (growl == null) return;
        AudioClip sound = Pick(voiceSounds);
        if (sound != null) growl.clip = sound;
        growl.volume = Volume(voiceVolume, voiceRange, target);
        growl.Play();
    }

    void ChargeStep()
    {
        if (moving) CrossFadeTo(walkClip);
        if (target != null && Vector3.Distance(target.position, transform.position) <= chargeArrivalDistance)
        {
            moving = false;
            if (HasClip(GameLiterals.HeavyArrivalClip))
            {
                animation.CrossFade(GameLiterals.HeavyArrivalClip);
                StartCoroutine(FollowUpClipAfter(ClipLength(GameLiterals.HeavyArrivalClip)));
            }
            return;
        }
        if (target == null || target.position == chargePoint) return;
        TickRetargetTimer();
        if (retargetTimer > 0) return;
        retargetTimer = retargetInterval;
        MoveTo(target.position);
        chargePoint = target.position;
    }

    public void Engage()
    {
        if (engaged) return;
        Transform found = FindTarget();
        if (found == null) return;
        if (found != target) shotTimer = Random.value * NewTargetShotRange;
        target = found;
        float d = Vector3.Distance(transform.position, target.position);
        if (d <= stopDistance)
        {
            moving = false;
        }
        else
        {
            RequestPathToTarget();
            alerted = true;
            moving = true;
        }
        if (attackMode == SelfBlastMode && squadTransforms != null)
            foreach (Transform member in squadTransforms)
                if (member != null) d = Mathf.Min(d, Vector3.Distance(transform.position, member.position));
        if (InEngageRange(d))
        {
            if (!noKillReward)
            {
                engaged = true;
                shotsLeft = burstSize;
            }
            else
            {
                attackCheckTime = Time.time;
                if (attackCheckTime - lastAttackTime >= attackInterval)
                {
                    Attack(found);
                    lastAttackTime = attackCheckTime;
                }
            }
        }
        else if (!noKillReward)
        {
            engaged = false;
        }
        AlertAllies();
    }

    void RequestPathToTarget()
    {
        destination = target.position;
        if (pathRequester != null) pathRequester.RequestPath(transform.position, destination, OnPathComplete, -1);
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
                RequestPathToTarget();
                moving = true;
            }
            else
            {
                moving = false;
            }
            alerted = false;
            return;
        }
        if (d >= stopDistance)
        {
            if (pathRequester != null && pathRequester.currentPath == null) RequestPathToTarget();
            moving = true;
            return;
        }
        if (pathRequester != null) pathRequester.currentPath = null;
        path = null;
        moving = false;
    }

    public void Attack(Transform t)
    {
        string clip = "";
        float multiplier = 0f;
        if (HasClip(GameLiterals.HeavyAttackClip1) && HasClip(GameLiterals.HeavyAttackClip2))
        {
            if (Random.value >= 0.5f)
            {
                clip = GameLiterals.HeavyAttackClip2;
                multiplier = 0.45f;
            }
            else
            {
                clip = GameLiterals.HeavyAttackClip1;
                multiplier = 0.6f;
            }
        }
        else if (HasClip(GameLiterals.HeavyAttackClip1))
        {
            clip = GameLiterals.HeavyAttackClip1;
            multiplier = 0.6f;
        }
        else if (HasClip(GameLiterals.HeavyAttackClip3))
        {
            clip = GameLiterals.HeavyAttackClip3;
            multiplier = 0.6f;
        }
        float clipLength = clip.Length > 0 ? ClipLength(clip) : 0f;
        if (clip.Length > 0)
        {
            attacking = true;
            moving = false;
            StartCoroutine(EndAttackAfter(clipLength + AttackEndSlack));
            animation.CrossFade(clip);
        }
        SquadSoldier soldier = t != null ? t.GetComponent<SquadSoldier>() : null;
        if (soldier == null) return;
        AudioSource gunAudio = GunAudio();
        float flameLength = ClipLength(GameLiterals.HeavyAttackClip3);
        switch (attackMode)
        {
            case SelfBlastMode:
                SpawnAttackEffect(transform.position);
                Blast(cachedTransform != null ? cachedTransform : transform);
                Destroy(gameObject);
                return;
            case BodyBlastMode:
                if (gunAudio != null)
                {
                    AudioClip sound = Pick(attackSounds);
                    if (sound != null) gunAudio.clip = sound;
                    gunAudio.Play();
                }
                StartCoroutine(BlastAfter(flameLength * 0.5f));
                return;
        }
        if (gunAudio != null)
        {
            AudioClip sound = Pick(attackSounds);
            if (sound != null) gunAudio.clip = sound;
            if (attackMode == FlameMode) gunAudio.volume = Volume(gunSoundVolume, gunSoundRange, target);
            else gunAudio.Play();
        }
        if (attackMode == FlameMode)
        {
            if (flamePrefab == null) return;
            if (flameInstance == null)
            {
                Vector3 at = flameMount != null ? flameMount.position : transform.position + new Vector3(0, 2, 0);
                Quaternion turn = flameMount != null ? flameMount.rotation : transform.rotation;
                flameInstance = (Transform)Object.Instantiate(flamePrefab, at, turn);
                if (flameMount != null) flameInstance.parent = flameMount;
                EnemyHeavyUnit owner = transform.GetComponent<EnemyHeavyUnit>();
                ParticleProximityTrigger trigger = flameInstance.GetComponent<ParticleProximityTrigger>();
                if (trigger != null) trigger.owner = owner;
                if (flameInstance.childCount > 0)
                {
                    ParticleProximityTrigger childTrigger =
                        flameInstance.GetChild(0).GetComponent<ParticleProximityTrigger>();
                    if (childTrigger != null) childTrigger.owner = owner;
                }
            }
            StartCoroutine(FlameOnAfter(flameLength * 0.15f, flameInstance, true));
            return;
        }
        StartCoroutine(StrikeAfter(clipLength * multiplier, soldier));
    }

    void SpawnAttackEffect(Vector3 at)
    {
        if (attackEffectPrefab == null) return;
        Transform effect = (Transform)Object.Instantiate(attackEffectPrefab, at, attackEffectPrefab.rotation);
        ParticleSystem system = effect.GetComponent<ParticleSystem>();
        if (effect.GetComponent<ParticleAutoDestroy>() != null || system == null) return;
        float life = system.duration + system.startLifetime + EffectCleanupSlack;
        if (attackMode == SelfBlastMode)
        {
            // The unit goes in this very frame, and its coroutines with it: the removal is timed
            // on the effect itself.
            Destroy(effect.gameObject, life);
            return;
        }
        StartCoroutine(DestroyEffectAfter(life, effect));
    }

    void Blast(Transform centre)
    {
        GameObject hud = FindTagged(GameLiterals.ControllerTag);
        AreaDamage area = hud != null ? hud.transform.GetComponent<AreaDamage>() : null;
        Transform self = cachedTransform != null ? cachedTransform : transform;
        if (area != null)
            area.Apply(centre, self, blastRadius, blastDamage, blastFalloff, blastPush, blastLift, false, blastKind);
    }

    public void ChargeAt(Transform at)
    {
        if (canCharge && at != null)
        {
            MoveTo(at.position);
            chargePoint = at.position;
            target = at;
            charging = true;
        }
        chargeOrdered = true;
    }

    public void MoveTo(Vector3 point)
    {
        destination = point;
        if (pathRequester != null) pathRequester.RequestPath(transform.position, point, OnPathComplete, -1);
        moving = true;
    }

    public void MeleeHit(GameObject victim, float scale)
    {
        SquadSoldier soldier = victim != null ? victim.transform.GetComponent<SquadSoldier>() : null;
        if (soldier == null || soldier.dead) return;
        Transform self = cachedTransform != null ? cachedTransform : transform;
        soldier.TakeDamage(meleeDamage * scale, self, true, self.position, meleePush, meleeLift, false, HeavyHitKind);
    }

    public void CollectSquadTransforms()
    {
        GameObject[] squad = FindAllTagged(GameLiterals.SquadTag);
        if (squad.Length == 0) return;
        squadTransforms = new Transform[squad.Length];
        for (int i = 0; i < squad.Length; ++i) squadTransforms[i] = squad[i].transform;
    }

    public void TickChaseTimer()
    {
        chaseTimer -= Time.deltaTime;
    }

    public IEnumerator BlastAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        if (dead || blastPoint == null) yield break;
        SpawnAttackEffect(blastPoint.position);
        Blast(blastPoint);
        Camera main = Camera.main;
        BattleCamera follow = main != null ? main.GetComponent<BattleCamera>() : null;
        if (follow != null) follow.Shake();
    }

    public IEnumerator FlameOnAfter(float delay, Transform flame, bool first)
    {
        yield return new WaitForSeconds(delay);
        if (!dead && flame != null && flame.particleSystem != null) flame.particleSystem.Play();
        float length = ClipLength(GameLiterals.HeavyAttackClip3);
        if (first) StartCoroutine(FlameOffAfter(length * 0.23f, flame, false));
        else StartCoroutine(FlameOffAfter(length * 0.25f, flame, true));
    }

    public IEnumerator FlameOffAfter(float delay, Transform flame, bool last)
    {
        yield return new WaitForSeconds(delay);
        if (flame != null && flame.particleSystem != null) flame.particleSystem.Stop();
        if (!dead && !last)
            StartCoroutine(FlameOnAfter(ClipLength(GameLiterals.HeavyAttackClip3) * 0.12f, flame, false));
    }

    public IEnumerator StrikeAfter(float delay, SquadSoldier soldier)
    {
        yield return new WaitForSeconds(delay);
        if (dead || soldier == null) yield break;
        bool reached = strikePoint != null
                           ? Vector3.Distance(soldier.transform.position, strikePoint.position) <= meleeReach
                           : Vector3.Distance(soldier.transform.position, transform.position) <=
                                 meleeReach + StrikeReachWithoutPoint;
        if (!reached) yield break;
        Transform self = cachedTransform != null ? cachedTransform : transform;
        soldier.TakeDamage(meleeDamage, self, true, self.position, meleePush, meleeLift, false, HeavyHitKind);
    }

    public IEnumerator EndAttackAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        attacking = false;
    }

    public IEnumerator FollowUpClipAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        CrossFadeTo(GameLiterals.HeavyFollowUpClip);
    }

    public IEnumerator DestroyEffectAfter(float delay, Transform effect)
    {
        yield return new WaitForSeconds(delay);
        if (effect != null) Destroy(effect.gameObject);
    }

    // Slot 13.
    public override void TakeDamage(float damage, Transform attacker, bool showHit, Vector3 source, float pushBack,
                                    float pushUp, bool faceAttacker, int kind)
    {
        if (noKillReward && audio != null)
        {
            Transform reference = target;
            if (reference == null)
            {
                GameObject first = FindTagged(GameLiterals.SquadTag);
                reference = first != null ? first.transform : null;
            }
            audio.volume = Volume(hurtSoundVolume, hurtSoundRange, reference);
        }
        base.TakeDamage(damage, attacker, showHit, source, pushBack, pushUp, faceAttacker, kind);
        if (!dead) return;
        if (noKillReward)
        {
            if (voiceSounds != null && voiceSource != null && voiceSource.audio != null) voiceSource.audio.Stop();
            AudioSource gunAudio = GunAudio();
            if (gunAudio != null) gunAudio.Stop();
            if (attackMode == FlameMode && flameInstance != null && flameInstance.particleSystem != null)
                flameInstance.particleSystem.Stop();
        }
        if (healthPickupPrefab == null || pickupDropped) return;
        pickupDropped = true;
        healthPickupPrefab =
            (Transform)Object.Instantiate(healthPickupPrefab, transform.position + pickupOffset, transform.rotation);
        HealthPickup pickup = healthPickupPrefab.GetComponent<HealthPickup>();
        if (pickup != null) pickup.Activate(false);
    }
}
