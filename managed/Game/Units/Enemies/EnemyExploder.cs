// The grenadier: it runs at the squad with a lit fuse, throws its grenade from within its throw
// range, and blows up when it dies. It never engages, so the unit's own firing stays off.
using System.Collections;
using KorvaEngine;

public class EnemyExploder : EnemyUnit
{
    public const int ThrowClipLayer = 10;
    public const float ReleaseFraction = 0.32f;
    public const float ReadyFraction = 0.5f;
    public const float GrenadeLifetime = 6.0f;
    public const float GrenadeTorque = 4000f;
    public const int BlastKind = 8;

    public AudioClip explosionSound;
    public Transform explosionEffectPrefab;
    public Transform chargeTarget;
    public Transform throwTarget;
    public Transform grenadeInHand;
    public Transform fuseEffect;
    public Transform grenadePrefab;
    public Transform throwSoundSource;
    public AudioClip[] throwSounds = new AudioClip[0];
    public float effectLifetime = 2.0f;
    public float spareTime = 3.0f;
    public float blastRadius = 4.0f;
    public float blastDamage = 10.0f;
    public float blastFalloff = 4.0f;
    public float blastPush = 2000.0f;
    public float blastLift = 200.0f;
    public bool charging;
    public float repathInterval = 1.0f;
    public float repathTimer;
    public bool throwing;
    public bool throwStarted;
    public float throwRange = 35.0f;
    public float throwDuration = 3.0f;
    public float throwTimer;
    public bool exploded;

    // Slot 7.
    protected override void Start()
    {
        throwTimer = throwDuration;
        AnimationState clip = ThrowClip();
        if (clip != null) clip.layer = ThrowClipLayer;
        base.Start();
    }

    AnimationState ThrowClip()
    {
        Animation clips = animation;
        return clips != null ? clips[GameLiterals.ThrowClip] : null;
    }

    float ThrowClipLength()
    {
        AnimationState clip = ThrowClip();
        return clip != null ? clip.length : 0f;
    }

    // Slot 5.
    protected override void Tick()
    {
        if (!dead && !dying && LevelStats.MissionRunning)
        {
            if (moving && animation != null && animation[GameLiterals.RunAnimation] != null)
                animation.CrossFade(GameLiterals.RunAnimation);
            if (!throwing) Charge();
            else Throw();
        }
        base.Tick();
    }

    void Charge()
    {
        if (!charging)
        {
            if (!aiActive) return;
            TickRetargetTimer();
            if (retargetTimer > 0) return;
            retargetTimer = retargetInterval;
            Acquire();
            return;
        }
        UnitBase chased = chargeTarget != null ? chargeTarget.GetComponent<UnitBase>() : null;
        if (chased == null || chased.dead || chased.dying)
        {
            charging = false;
            return;
        }
        destination = chargeTarget.position;
        TickRepathTimer();
        if (repathTimer > 0)
        {
            // Between the timed requests only a walk that reached its path's end asks again.
            if (path != null && path.points != null && pathCornerIndex >= path.points.Length) RequestCharge();
        }
        else
        {
            repathTimer = repathInterval;
            RequestCharge();
        }
        moving = true;
        if (Vector3.Distance(transform.position, chargeTarget.position) <= throwRange)
        {
            EnemyGunner.FaceLevel(this, chargeTarget.position);
            BeginThrow(chargeTarget);
        }
    }

    void RequestCharge()
    {
        if (pathRequester != null)
            pathRequester.RequestPath(transform.position, chargeTarget.position, OnPathComplete, -1);
    }

    void Throw()
    {
        if (!throwStarted)
        {
            throwStarted = true;
            StartCoroutine(ReleaseGrenadeAfter(ThrowClipLength() * ReleaseFraction));
            AnimationState clip = ThrowClip();
            if (clip != null)
            {
                clip.wrapMode = WrapMode.Once;
                animation.Play(GameLiterals.ThrowClip, PlayMode.StopAll);
            }
            if (throwSoundSource != null && throwSoundSource.audio != null)
            {
                AudioSource player = throwSoundSource.audio;
                if (throwSounds != null && throwSounds.Length > 0) player.clip = GameUtility.PickClip(throwSounds);
                player.Play();
            }
        }
        if (throwTimer > 0)
        {
            if (throwTarget != null) EnemyGunner.FaceLevel(this, throwTarget.position);
            throwTimer -= Time.deltaTime;
            return;
        }
        throwTimer = throwDuration;
        throwing = false;
        throwStarted = false;
        moving = true;
    }

    public void Acquire()
    {
        chargeTarget = FindTarget();
        if (chargeTarget == null) return;
        SetFuseEffect(true);
        charging = true;
        Transform self = cachedTransform != null ? cachedTransform : transform;
        Transform fuse = self.Find(GameLiterals.FuseChildName);
        if (fuse == null) return;
        // The fuse child's hiss sounds while it is enabled.
        AudioSource hiss = fuse.audio;
        if (hiss != null) hiss.enabled = true;
        if (Vector3.Distance(self.position, chargeTarget.position) <= throwRange)
        {
            EnemyGunner.FaceLevel(this, chargeTarget.position);
            BeginThrow(chargeTarget);
        }
    }

    public void BeginThrow(Transform at)
    {
        throwTarget = at;
        throwing = true;
        moving = false;
    }

    public void SetChargeTarget(Transform at)
    {
        chargeTarget = at;
        charging = true;
    }

    public void SetFuseEffect(bool on)
    {
        if (fuseEffect == null || fuseEffect.particleEmitter == null) return;
        fuseEffect.particleEmitter.emit = on;
        if (fuseEffect.childCount > 0 && fuseEffect.GetChild(0).particleEmitter != null)
            fuseEffect.GetChild(0).particleEmitter.emit = on;
    }

    public void ShowGrenadeInHand(bool visible)
    {
        if (grenadeInHand != null && grenadeInHand.renderer != null) grenadeInHand.renderer.enabled = visible;
    }

    public void TickRepathTimer()
    {
        repathTimer -= Time.deltaTime;
    }

    public IEnumerator ReleaseGrenadeAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        if (grenadeInHand != null && throwTarget != null && grenadePrefab != null)
        {
            Transform grenade =
                (Transform)Object.Instantiate(grenadePrefab, grenadeInHand.position, grenadeInHand.rotation);
            StrikeEffect strike = grenade.GetComponent<StrikeEffect>();
            if (strike != null) strike.SetAttacker(cachedTransform != null ? cachedTransform : transform);
            Rigidbody body = grenade.rigidbody;
            if (body != null)
            {
                Vector3 aim = throwTarget.position + new Vector3(Random.Range(-10f, 10f), 20f, Random.Range(-10f, 10f));
                Vector3 direction = (aim - grenade.position).normalized;
                float factor = Vector3.Distance(throwTarget.position, grenade.position) / throwRange;
                body.AddForce(direction * Random.Range(2200f, 3000f) * factor);
                body.AddTorque(grenade.TransformDirection(Vector3.up) * GrenadeTorque);
            }
            Destroy(grenade.gameObject, GrenadeLifetime);
        }
        ShowGrenadeInHand(false);
        SetFuseEffect(false);
        StartCoroutine(ReadyGrenadeAfter(ThrowClipLength() * ReadyFraction));
    }

    public IEnumerator ReadyGrenadeAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        ShowGrenadeInHand(true);
        SetFuseEffect(true);
    }

    public void ExplodeAfter(bool reportDeath, float delay)
    {
        StartCoroutine(ExplodeLater(reportDeath, delay));
    }

    IEnumerator ExplodeLater(bool reportDeath, float delay)
    {
        yield return new WaitForSeconds(delay);
        Explode(reportDeath);
    }

    public void Explode(bool reportDeath)
    {
        exploded = true;
        Transform self = cachedTransform != null ? cachedTransform : transform;
        GameObject hud = FindTagged(GameLiterals.ControllerTag);
        AreaDamage blast = hud != null ? hud.transform.GetComponent<AreaDamage>() : null;
        if (blast != null)
            blast.Apply(self, null, blastRadius, blastDamage, blastFalloff, blastPush, blastLift, false, BlastKind);
        if (explosionSound != null)
        {
            Camera main = Camera.main;
            AudioSource.PlayClipAtPosition(explosionSound, main != null ? main.transform.position : self.position);
        }
        if (explosionEffectPrefab != null)
        {
            Transform effect = (Transform)Object.Instantiate(explosionEffectPrefab, self.position, self.rotation);
            SetEffectEmission(effect, true);
            // The unit goes in this very frame and its coroutines with it: the effect itself
            // switches its emission off, or it would burn on for good.
            effect.gameObject.AddComponent<EmissionTimer>().StopAfter(effectLifetime);
        }
        if (!reportDeath) Destroy(gameObject);
        else DeathHandler.OnDeath(gameObject, 0.0f, true, rewardKind);
    }

    // The effect's own emitter, or without one each child's.
    public static void SetEffectEmission(Transform effect, bool on)
    {
        if (effect.particleEmitter != null)
        {
            effect.particleEmitter.emit = on;
            return;
        }
        for (int i = 0; i < effect.childCount; ++i)
        {
            ParticleEmitter emitter = effect.GetChild(i).particleEmitter;
            if (emitter != null) emitter.emit = on;
        }
    }

    public static IEnumerator StopEffectAfter(float delay, Transform effect)
    {
        yield return new WaitForSeconds(delay);
        if (effect != null) SetEffectEmission(effect, false);
    }
}
