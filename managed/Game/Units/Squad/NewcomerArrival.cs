// An arrival set piece: a newcomer soldier waits at a marked spot, and when the squad reaches it
// (or at once, when a squad soldier already stands there) it cheers and joins the squad; every
// enemy, turret, scripted unit and creature is told about it. The level's flow resets and begins
// these; a set piece that replaces a lost soldier (triggered) brings the newcomer at half health
// and leaves the next round to the flow.
using System.Collections;
using KorvaEngine;

public class NewcomerArrival : MonoBehaviour
{
    public const float ArriveDelay = 0.5f;
    public const int CheerLayer = 10000;
    public const float EffectCleanupSlack = 1.0f;
    public const int BattleEffectsBurstSize = 2;
    public const float BattleEffectsShotInterval = 0.75f;
    public const string ArrivalSkippedWarning =
        "{0}: the newcomer cannot arrive (no newcomer or no cheer); the next round starts";

    public Transform cachedTransform;
    public Transform signal;
    public Transform newcomerPrefab;
    public Transform newcomer;
    public Transform arrivalEffectPrefab;
    public bool armed;
    public bool active;
    public bool fired;
    public bool triggered;

    void Awake()
    {
        cachedTransform = transform;
    }

    void SetSignal(bool on)
    {
        ParticleEmitter emitter = signal != null ? signal.particleEmitter : null;
        if (emitter != null) emitter.emit = on;
    }

    public void Reset()
    {
        armed = true;
        active = false;
        fired = false;
        if (!GameSettings.IsLowEndDevice()) SetSignal(true);
        if (newcomer != null) Object.Destroy(newcomer.gameObject);
        newcomer = null;
        if (newcomerPrefab == null) return;
        newcomer = (Transform)Object.Instantiate(newcomerPrefab, cachedTransform.position, cachedTransform.rotation);
        newcomer.gameObject.tag = GameLiterals.DestroyedTag;
    }

    public void ResetSignalOnly()
    {
        SetSignal(false);
    }

    public void Begin()
    {
        if (active) return;
        active = true;
        if (!GameSettings.IsLowEndDevice()) SetSignal(true);
        SphereCollider sphere = GetComponent<SphereCollider>();
        float radius = sphere != null ? sphere.radius : 0;
        foreach (GameObject soldier in UnitBase.FindAllTagged(GameLiterals.SquadTag))
        {
            if (Vector3.Distance(soldier.transform.position, cachedTransform.position) >= radius) continue;
            fired = true;
            StartCoroutine(ArriveAfter(ArriveDelay));
            return;
        }
    }

    public void Stop()
    {
        if (!active) return;
        active = false;
        SetSignal(false);
    }

    void OnTriggerEnter(Collider other)
    {
        if (other.transform == newcomer) return;
        if (armed && active && !fired) Arrive();
    }

    public IEnumerator ArriveAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        Arrive();
    }

    public void Arrive()
    {
        fired = true;
        Stop();
        Animation clips = newcomer != null ? newcomer.animation : null;
        AnimationState cheer = clips != null ? clips[GameLiterals.FirstCheerAnimation] : null;
        if (cheer == null)
        {
            // Nobody else would start the next round: the level would wait for ever.
            if (!triggered)
            {
                Debug.LogWarning(string.Format(ArrivalSkippedWarning, name));
                TellFlow();
            }
            return;
        }
        cheer.wrapMode = WrapMode.Once;
        cheer.layer = CheerLayer;
        clips.CrossFade(GameLiterals.FirstCheerAnimation);
        if (arrivalEffectPrefab != null)
        {
            Transform effect =
                (Transform)Object.Instantiate(arrivalEffectPrefab, newcomer.position, arrivalEffectPrefab.rotation);
            ParticleSystem system = effect.GetComponent<ParticleSystem>();
            if (effect.GetComponent<ParticleAutoDestroy>() == null && system != null)
                StartCoroutine(DestroyEffectAfter(system.duration + system.startLifetime + EffectCleanupSlack, effect));
            if (effect.audio != null) effect.audio.Play();
        }
        StartCoroutine(JoinAfter(cheer.length));
    }

    static void TellFlow()
    {
        GameObject flow = UnitBase.FindTagged(GameLiterals.FlowControllerTag);
        GameFlowController controller = flow != null ? flow.GetComponent<GameFlowController>() : null;
        if (controller != null) controller.ScheduleNextRound();
    }

    public IEnumerator JoinAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        if (!triggered) TellFlow();
        if (newcomer != null) Join(newcomer.gameObject);
    }

    void Join(GameObject joined)
    {
        joined.tag = GameLiterals.SquadTag;
        if (triggered)
        {
            UnitHealth health = joined.GetComponent<UnitHealth>();
            if (health != null) health.Current *= 0.5f;
        }
        SquadSoldier soldier = joined.GetComponent<SquadSoldier>();
        if (name.Contains(GameLiterals.BattleEffectsMarker) && soldier != null)
        {
            soldier.burstSize = BattleEffectsBurstSize;
            soldier.shotInterval = BattleEffectsShotInterval;
        }
        Camera main = Camera.main;
        BattleCamera follow = main != null ? main.GetComponent<BattleCamera>() : null;
        if (follow != null) follow.focus = joined.transform;
        Introduce(joined);
    }

    // Everyone who keeps a list of the squad learns of the newcomer.
    public static void Introduce(GameObject joined)
    {
        foreach (GameObject o in UnitBase.FindAllTagged(GameLiterals.SlowSurfaceTag))
        {
            SlowSurfaceArea surface = o.GetComponent<SlowSurfaceArea>();
            if (surface != null) surface.AddSoldier(joined);
        }
        foreach (string enemyTag in new[] { GameLiterals.EnemySoldierTag, GameLiterals.SecondEnemyTag })
            foreach (GameObject o in UnitBase.FindAllTagged(enemyTag))
            {
                EnemyHeavyUnit heavy = o.GetComponent<EnemyHeavyUnit>();
                if (heavy == null || !heavy.targetsReady) continue;
                heavy.AddTarget(joined);
                heavy.CollectSquadTransforms();
            }
        foreach (GameObject o in UnitBase.FindAllTagged(GameLiterals.SimpleUnitTag))
        {
            SimpleUnit simple = o.GetComponent<SimpleUnit>();
            if (simple != null && simple.targetsReady) simple.AddTarget(joined);
        }
        foreach (string weaponTag in new[] { GameLiterals.FirstWeaponTag, GameLiterals.SecondWeaponTag })
            foreach (GameObject o in UnitBase.FindAllTagged(weaponTag))
            {
                TurretBase turret = o.GetComponent<TurretBase>();
                if (turret != null && turret.ready) turret.AddTarget(joined);
            }
        foreach (GameObject o in UnitBase.FindAllTagged(GameLiterals.FirstScriptedUnitTag))
        {
            ScriptedUnit scripted = o.GetComponent<ScriptedUnit>();
            if (scripted != null && scripted.listsReady) scripted.AddTarget(joined);
        }
        foreach (GameObject o in UnitBase.FindAllTagged(GameLiterals.CreatureTag))
        {
            CreatureRoamer roamer = o.GetComponent<CreatureRoamer>();
            if (roamer != null) roamer.RefreshTargets();
        }
    }

    public IEnumerator DestroyEffectAfter(float delay, Transform effect)
    {
        yield return new WaitForSeconds(delay);
        if (effect != null) Object.Destroy(effect.gameObject);
    }
}
