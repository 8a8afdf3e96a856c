// The base of the level's animals and monsters: they roam at random (stand, turn, walk, stand),
// take hits with a hit effect, and on death play a death effect and sound, report the death and
// become a dead creature that raycasts pass through (its tap zones too) until the death handling
// removes the body.
using System.Collections;
using KorvaEngine;

public class CreatureBase : HitFlashBehaviour
{
    public const int IgnoreRaycastLayer = 2;
    public const float FirstStandSpread = 3.0f;
    public const float WallLookAhead = 2.0f;
    public const float SystemStopMargin = 1.0f;
    public const float UnheardVolumeShare = 0.5f;

    public Transform hitEffectPrefab;
    public Transform deathEffectPrefab;
    public UnitHealth health;
    public AudioClip[] deathSounds = new AudioClip[0];
    public bool roams;
    // 0 standing, 1 walking; a chaser's 3 chasing and 4 attacking.
    public int roamState;
    public bool dead;
    public bool volumeByDistance;
    public float walkSpeed = 5.0f;
    public float standTime = 5.0f;
    public float walkTime = 3.0f;
    public float stateTimer;
    public float effectStopDelay = 2.0f;
    public float deathValue;
    // Handed on with the death report; an integer in it is the reward kind.
    [System.NonSerialized] public object deathInfo;
    public float baseVolume = 1.0f;
    public float volumeDistance = 75.0f;

    // Slot 7.
    protected override void Start()
    {
        stateTimer = standTime + Random.Range(0f, FirstStandSpread);
        health = GetComponent<UnitHealth>();
        CollectRenderers();
    }

    // Slot 5: the roaming.
    protected override void Tick()
    {
        if (!roams || dead) return;
        if (roamState == 0)
        {
            stateTimer -= Time.deltaTime;
            if (stateTimer > 0) return;
            stateTimer = walkTime;
            roamState = 1;
            TurnAtRandom();
            CrossFadeNow(GameLiterals.CreatureWalkClip);
        }
        else if (roamState == 1)
        {
            stateTimer -= Time.deltaTime;
            if (!(stateTimer > 0))
            {
                stateTimer = standTime;
                roamState = 0;
                CrossFadeNow(GameLiterals.CreatureStandClip);
            }
            WalkStep();
        }
    }

    void TurnAtRandom()
    {
        transform.Rotate(0, Random.Range(0f, 359f), 0);
    }

    void CrossFadeNow(string clip)
    {
        Animation clips = animation;
        if (clips != null && clips[clip] != null) clips.CrossFade(clip, 0f);
    }

    // A wall just ahead turns the creature before it steps.
    void WalkStep()
    {
        Transform self = transform;
        if (Physics.Raycast(self.position, self.forward, WallLookAhead)) TurnAtRandom();
        self.Translate(self.forward * (walkSpeed * Time.fixedDeltaTime), TransformSpace.World);
    }

    // Slot 9. The source and the extra argument are the callers'; neither changes the hit.
    public virtual void TakeDamage(float damage, object source, bool showHit, object extra)
    {
        if (health == null) return;
        health.Current -= damage;
        if (health.Current > 0)
        {
            if (showHit && hitEffectPrefab != null)
            {
                Transform hit = (Transform)Object.Instantiate(hitEffectPrefab, transform.position, transform.rotation);
                ParticleEmitter emitter = hit.particleEmitter;
                if (emitter != null) emitter.emit = true;
                ParticleAnimator animator = hit.GetComponent<ParticleAnimator>();
                if (animator != null) animator.autodestruct = true;
                StopEmitterLater(effectStopDelay, hit);
            }
            return;
        }
        if (dead) return;
        Die();
    }

    void Die()
    {
        Transform self = transform;
        if (deathEffectPrefab != null)
        {
            Transform effect = (Transform)Object.Instantiate(deathEffectPrefab, self.position, self.rotation);
            PrepareDeathEffect(effect);
            AudioSource sound = effect.audio;
            if (sound != null)
            {
                if (deathSounds != null && deathSounds.Length > 0) sound.clip = GameUtility.PickClip(deathSounds);
                if (volumeByDistance) sound.volume = DeathVolume(self.position);
                sound.Play();
            }
            StopEmitterLater(effectStopDelay, effect);
        }
        DeathHandler.OnDeath(gameObject, deathValue, false, deathInfo is int ? (int)deathInfo : 0);
        dead = true;
        IgnoreRaycasts(self);
        try
        {
            gameObject.tag = GameLiterals.DeadCreatureTag;
        }
        catch (KorvaException)
        {
            // A level that does not declare the tag keeps the body's tag; it is dead all the same.
        }
    }

    // An effect that removes itself is left alone; a particle system is stopped after it has run
    // once; a legacy emitter emits and its particles take the clone with them.
    void PrepareDeathEffect(Transform effect)
    {
        if (effect.GetComponent<ParticleAutoDestroy>() != null) return;
        ParticleSystem system = effect.particleSystem;
        if (system != null)
        {
            StopEmitterLater(system.duration + system.startLifetime + SystemStopMargin, effect);
            return;
        }
        ParticleEmitter emitter = effect.particleEmitter;
        if (emitter == null) return;
        emitter.emit = true;
        ParticleAnimator animator = effect.GetComponent<ParticleAnimator>();
        if (animator != null) animator.autodestruct = true;
    }

    // Full volume beside the squad, none from the volume distance on; half without a squad.
    float DeathVolume(Vector3 at)
    {
        GameObject squad = UnitBase.FindTagged(GameLiterals.SquadTag);
        if (squad == null) return baseVolume * UnheardVolumeShare;
        return baseVolume * (1.0f - Vector3.Distance(squad.transform.position, at) / volumeDistance);
    }

    // The body with every child, such as a tap zone on a target layer: no tap or aim ray stops at
    // a dead creature.
    static void IgnoreRaycasts(Transform part)
    {
        part.gameObject.layer = IgnoreRaycastLayer;
        foreach (Transform child in part)
            IgnoreRaycasts(child);
    }

    // Runs on the effect, which outlives a body the death handling removes before the wait ends.
    void StopEmitterLater(float seconds, Transform effect)
    {
        effect.gameObject.AddComponent<EmissionTimer>().StartCoroutine(StopEmitterAfter(seconds, effect));
    }

    public IEnumerator StopEmitterAfter(float seconds, Transform effect)
    {
        yield return new WaitForSeconds(seconds);
        if (effect == null) yield break;
        ParticleEmitter emitter = effect.particleEmitter;
        if (emitter != null) emitter.emit = false;
    }
}
