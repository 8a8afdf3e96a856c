// A crate or cage the squad breaks open. At its first collision it bursts with an effect (the
// slow surface's when it touched it), releases a unit with boosted health, introduces the unit to
// the level's surfaces, enemies, turrets and units, may hand it the battle camera, and fades away;
// when a squad soldier broke it, the unit steps aside to a free spot.
using System.Collections;
using KorvaEngine;

public class UnitReleaseCrate : MonoBehaviour
{
    public const float BurstLift = 0.5f;
    public const float NudgeDelay = 0.5f;

    public Transform self;
    public Transform unitPrefab;
    public Transform groundEffectPrefab;
    public Transform surfaceEffectPrefab;
    public Texture effectTexture;
    public Transform effectPrefab;
    public Transform partA;
    public Transform partB;
    public float fadeTime = 3.0f;
    public bool triggered;

    void Start()
    {
        self = transform;
        Transform model = self.Find(GameLiterals.TriggerAnimatedChildName);
        if (model != null && model.animation != null) model.animation.CrossFade(GameLiterals.CrateIdleClip);
        effectPrefab = groundEffectPrefab;
    }

    void OnTriggerEnter(Collider other)
    {
        if (other.gameObject.tag == GameLiterals.SlowSurfaceTag) effectPrefab = surfaceEffectPrefab;
    }

    void OnCollisionEnter(Collision collision)
    {
        if (triggered) return;
        triggered = true;
        gameObject.tag = GameLiterals.DestroyedTag;
        Burst();
        Transform released = Release();
        if (released != null)
        {
            Introduce(released.gameObject);
            HandCamera(released);
            Collider by = collision.collider;
            if (by != null && by.gameObject.tag == GameLiterals.SquadTag)
                StartCoroutine(NudgeReleasedAfter(NudgeDelay, released));
        }
        if (rigidbody != null) rigidbody.isKinematic = true;
        Transform model = self.Find(GameLiterals.TriggerAnimatedChildName);
        if (model != null && model.animation != null) model.animation.CrossFade(GameLiterals.CrateOpenClip);
        foreach (Transform part in new[] { partA, partB })
            if (part != null && part.renderer != null) part.renderer.enabled = false;
        if (model != null) Tween.FadeAlphaTo(model.gameObject, 0, fadeTime);
        Object.Destroy(gameObject, fadeTime);
    }

    void Burst()
    {
        if (effectPrefab == null) return;
        Transform burst =
            (Transform)Object.Instantiate(effectPrefab, self.position + new Vector3(0, BurstLift, 0), self.rotation);
        ParticleEmitter emitter = burst.particleEmitter;
        if (emitter == null) return;
        GameObject description = UnitBase.FindTagged(GameLiterals.LevelDescriptionTag);
        LevelDescriptor level = description != null ? description.GetComponent<LevelDescriptor>() : null;
        if (level != null && level.environment == LevelDescriptor.AlternativeImpactEnvironment)
        {
            ParticleAnimator animator = burst.GetComponent<ParticleAnimator>();
            if (animator != null)
            {
                Color[] colours = animator.colorAnimation;
                for (int i = 0; i < colours.Length; ++i) colours[i] = Color.white;
                animator.colorAnimation = colours;
            }
            Renderer shown = burst.renderer;
            if (shown != null && shown.materials.Length > 0) shown.materials[0].mainTexture = effectTexture;
        }
        emitter.emit = true;
    }

    Transform Release()
    {
        if (unitPrefab == null) return null;
        Transform released = (Transform)Object.Instantiate(unitPrefab, self.position, Quaternion.identity);
        UnitHealth health = released.GetComponent<UnitHealth>();
        if (health != null)
        {
            health.Maximum =
                health.Current + SoldierStorage.GetModifier(GameLiterals.EventUnitKey, LevelStats.Difficulty);
            health.Current = health.Maximum;
        }
        return released;
    }

    static void Introduce(GameObject joined)
    {
        foreach (GameObject o in UnitBase.FindAllTagged(GameLiterals.SlowSurfaceTag))
        {
            SlowSurfaceArea surface = o.GetComponent<SlowSurfaceArea>();
            if (surface != null) surface.AddSoldier(joined);
        }
        foreach (string enemyTag in new[] { GameLiterals.EnemySoldierTag, GameLiterals.SecondEnemyTag })
            foreach (GameObject o in UnitBase.FindAllTagged(enemyTag))
            {
                EnemyUnit enemy = o.GetComponent<EnemyUnit>();
                if (enemy != null) enemy.AddTarget(joined);
            }
        foreach (GameObject o in UnitBase.FindAllTagged(GameLiterals.SimpleUnitTag))
        {
            SimpleUnit simple = o.GetComponent<SimpleUnit>();
            if (simple != null) simple.AddTarget(joined);
        }
        foreach (string weaponTag in new[] { GameLiterals.FirstWeaponTag, GameLiterals.SecondWeaponTag })
            foreach (GameObject o in UnitBase.FindAllTagged(weaponTag))
            {
                TurretBase turret = o.GetComponent<TurretBase>();
                if (turret != null) turret.AddTarget(joined);
            }
        foreach (GameObject o in UnitBase.FindAllTagged(GameLiterals.FirstScriptedUnitTag))
        {
            ScriptedUnit scripted = o.GetComponent<ScriptedUnit>();
            if (scripted != null) scripted.AddTarget(joined);
        }
    }

    // The camera goes to the released unit when it follows nothing, a placeholder or a fallen
    // soldier.
    static void HandCamera(Transform released)
    {
        Camera main = Camera.main;
        BattleCamera follow = main != null ? main.GetComponent<BattleCamera>() : null;
        if (follow == null) return;
        Transform followed = follow.focus;
        if (followed == null || followed.GetComponent<MarkerBehaviourB>() != null)
        {
            follow.focus = released;
            return;
        }
        SquadSoldier soldier = followed.GetComponent<SquadSoldier>();
        if (soldier != null && soldier.dead) follow.focus = released;
    }

    public IEnumerator NudgeReleasedAfter(float delay, Transform released)
    {
        yield return new WaitForSeconds(delay);
        GameObject controller = UnitBase.FindTagged(GameLiterals.ControllerTag);
        SquadFormation formation = controller != null ? controller.GetComponent<SquadFormation>() : null;
        if (formation != null && released != null) formation.NudgeToFreeSpot(released, true);
    }

    public IEnumerator StopEmissionAfter(float delay, Transform effect)
    {
        yield return new WaitForSeconds(delay);
        if (effect == null) yield break;
        if (effect.particleEmitter != null)
        {
            effect.particleEmitter.emit = false;
            yield break;
        }
        for (int i = 0; i < effect.childCount; ++i)
        {
            ParticleEmitter child = effect.GetChild(i).particleEmitter;
            if (child != null) child.emit = false;
        }
    }
}
