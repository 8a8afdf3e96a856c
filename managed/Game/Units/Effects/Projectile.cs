// A bullet: it flies straight ahead while flying is set and, at its first counted trigger contact,
// routes its damage by the touched collider's tag (units, objectives, props, structures,
// creatures, recorded objects, obstacles), shows one of seven impact effects, stops, hides its
// model and removes itself after a delay. Three tags let it pass, and so does a unit's tap zone:
// it is there to catch the player's taps over the whole drawn body, so it surrounds the unit's
// own body and gun, and a bullet stopped by it would neither wound the unit nor leave its gun.
using System.Collections;
using KorvaEngine;

public class Projectile : MonoBehaviour
{
    public const int UnitImpact = 0;
    public const int SoftImpact = 1;
    public const int HardImpact = 2;
    public const int ObstacleImpact = 3;
    public const int GroundImpact = 4;
    public const int AlternativeGroundImpact = 5;
    public const int AlternativeUnitImpact = 6;
    // Objectives of these statistics kinds sound hard.
    public const int FirstHardObjectiveKind = 19;
    public const int SecondHardObjectiveKind = 12;

    public Transform cachedTransform;
    public Transform attacker;
    public Transform[] impactEffects = new Transform[7];
    public Transform model;
    public AudioClip[] impactClips = new AudioClip[0];
    public bool hasHit;
    public float damage = 1.0f;
    public float objectiveDamageFactor = 1.0f;
    public float structureDamageFactor = 1.0f;
    public bool flying;
    public float speed;
    public bool hitsDownedUnits;
    public float knockbackBack = 200.0f;
    public float knockbackUp = 100.0f;
    public float destroyDelay = 1.0f;
    public int damageKind = 9;
    public int environment;

    void Awake()
    {
        cachedTransform = transform;
    }

    void Start()
    {
        objectiveDamageFactor = GameSettings.ProjectileTargetDamageFactor;
        structureDamageFactor = GameSettings.ProjectileStructureDamageFactor;
        GameObject description = UnitBase.FindTagged(GameLiterals.LevelDescriptionTag);
        LevelDescriptor level = description != null ? description.GetComponent<LevelDescriptor>() : null;
        if (level != null) environment = level.environment;
    }

    void FixedUpdate()
    {
        if (flying) cachedTransform.Translate(Vector3.forward * (Time.fixedDeltaTime * speed));
    }

    // A living unit, or a downed one that stays targetable when this projectile may hit those.
    bool PassesUnitTest(UnitBase unit)
    {
        return !unit.dead || (unit.dying && hitsDownedUnits);
    }

    void Hit(UnitBase unit)
    {
        unit.TakeDamage(damage, attacker, false, cachedTransform.position, knockbackBack, knockbackUp, true,
                        damageKind);
    }

    void OnTriggerEnter(Collider other)
    {
        if (cachedTransform == null || hasHit) return;
        Transform touched = other.transform;
        string tag = touched.tag;
        if (tag == GameLiterals.FirstPassThroughTag || tag == GameLiterals.SecondPassThroughTag ||
            tag == GameLiterals.ThirdPassThroughTag || tag == GameLiterals.UnitHitZoneTag)
            return;
        hasHit = true;
        if (collider != null) Destroy(collider);
        Route(touched, tag);
        flying = false;
        if (model != null && model.renderer != null) model.renderer.enabled = false;
        StartCoroutine(DestroyAfter(destroyDelay));
    }

    void Route(Transform touched, string tag)
    {
        if (tag == GameLiterals.EnemySoldierTag || tag == GameLiterals.SecondEnemyTag)
        {
            EnemyUnit enemy = touched.GetComponent<EnemyUnit>();
            if (enemy == null || !PassesUnitTest(enemy)) return;
            if (touched.GetComponent<EnemyGunner>() != null || touched.GetComponent<EnemyBombardier>() != null)
            {
                // An armoured enemy that shrugs the hit off sounds hard.
                float before = enemy.health != null ? enemy.health.Current : 0;
                Hit(enemy);
                float after = enemy.health != null ? enemy.health.Current : 0;
                PlayImpactEffect(after == before ? HardImpact : UnitImpact);
                return;
            }
            Hit(enemy);
            PlayImpactEffect(enemy.special ? AlternativeUnitImpact : UnitImpact);
            return;
        }
        if (tag == GameLiterals.SquadTag)
        {
            UnitBase unit = touched.GetComponent<UnitBase>();
            if (unit == null) return;
            Hit(unit);
            PlayImpactEffect(UnitImpact);
            return;
        }
        if (tag == GameLiterals.ObjectiveTag)
        {
            HitObjective(touched.GetComponent<ObjectiveTarget>());
            return;
        }
        if (tag == GameLiterals.ExplosivePropTag)
        {
            ExplosiveProp prop = touched.GetComponent<ExplosiveProp>();
            if (prop != null) prop.TakeDamage(damage, damageKind);
            PlayImpactEffect(HardImpact);
            return;
        }
        if (tag == GameLiterals.DestructiblePropTag)
        {
            DestructibleProp prop = touched.GetComponent<DestructibleProp>();
            if (prop != null) prop.TakeDamage(damage * objectiveDamageFactor, damageKind);
            PlayImpactEffect(HardImpact);
            return;
        }
        if (tag == GameLiterals.FirstStructureTag || tag == GameLiterals.SecondStructureTag)
        {
            HitStructure(touched.GetComponent<DestructibleStructure>());
            return;
        }
        if (tag == GameLiterals.SharedTargetTag)
        {
            ObjectiveTarget objective = touched.GetComponent<ObjectiveTarget>();
            if (objective != null) HitObjective(objective);
            DestructibleStructure structure = touched.GetComponent<DestructibleStructure>();
            if (structure != null) HitStructure(structure);
            return;
        }
        if (tag == GameLiterals.BodyPartTag)
        {
            Transform parent = touched.parent;
            Transform grandparent = parent != null ? parent.parent : null;
            Transform unitRoot = grandparent != null ? grandparent.parent : null;
            if (unitRoot == null) return;
            EnemyUnit enemy = unitRoot.GetComponent<EnemyUnit>();
            if (enemy != null && PassesUnitTest(enemy))
            {
                Hit(enemy);
                PlayImpactEffect(UnitImpact);
                return;
            }
            ScriptedUnit scripted = unitRoot.GetComponent<ScriptedUnit>();
            if (scripted != null && PassesUnitTest(scripted))
            {
                Hit(scripted);
                PlayImpactEffect(UnitImpact);
            }
            return;
        }
        if (tag == GameLiterals.FirstScriptedUnitTag || tag == GameLiterals.SecondScriptedUnitTag)
        {
            ScriptedUnit scripted = touched.GetComponent<ScriptedUnit>();
            if (scripted != null && PassesUnitTest(scripted)) Hit(scripted);
            PlayImpactEffect(UnitImpact);
            return;
        }
        if (tag == GameLiterals.CreatureTag)
        {
            CreatureBase creature = touched.GetComponent<CreatureBase>();
            if (creature != null) creature.TakeDamage(damage, attacker, true, damageKind);
            return;
        }
        if (tag == GameLiterals.RecordedObjectTag)
        {
            DestroyedObjectRecorder record = touched.GetComponent<DestroyedObjectRecorder>();
            if (record != null) record.ApplyDamage(damage, cachedTransform);
            return;
        }
        if (tag == GameLiterals.NamedSurfaceTag)
        {
            string name = touched.name;
            PlayImpactEffect(name == GameLiterals.FirstHardSurfaceName || name == GameLiterals.SecondHardSurfaceName
                                 ? HardImpact
                                 : SoftImpact);
            return;
        }
        if (tag == GameLiterals.ObstacleTag)
        {
            DestructibleObject obstacle = touched.GetComponent<DestructibleObject>();
            if (obstacle != null) obstacle.Demolish(damage, damageKind);
            PlayImpactEffect(ObstacleImpact);
            return;
        }
        if (tag == GameLiterals.SilentTag) return;
        if (tag == GameLiterals.GroundTag)
            PlayImpactEffect(environment == LevelDescriptor.AlternativeImpactEnvironment ? AlternativeGroundImpact
                                                                                         : GroundImpact);
    }

    void HitObjective(ObjectiveTarget objective)
    {
        if (objective == null) return;
        objective.TakeDamage(damage * objectiveDamageFactor, attacker, damageKind);
        int kind = objective.statKind;
        PlayImpactEffect(kind == FirstHardObjectiveKind || kind == SecondHardObjectiveKind ? HardImpact : SoftImpact);
    }

    void HitStructure(DestructibleStructure structure)
    {
        if (structure != null) structure.TakeHit(damage * structureDamageFactor, attacker, damageKind);
        PlayImpactEffect(HardImpact);
    }

    public void PlayImpactEffect(int kind)
    {
        if (kind < 0 || kind > AlternativeUnitImpact || impactEffects == null || kind >= impactEffects.Length) return;
        Transform effect = impactEffects[kind];
        if (effect == null) return;
        ParticleEmitter emitter = effect.particleEmitter;
        if (emitter != null) emitter.emit = true;
        if (kind == SoftImpact || kind == HardImpact) PlayRandomClip(effect);
    }

    public void PlayRandomClip(Transform on)
    {
        if (impactClips == null || impactClips.Length == 0 || on == null) return;
        AudioSource source = on.audio;
        if (source == null) return;
        source.clip = GameUtility.PickClip(impactClips);
        source.Play();
    }

    public IEnumerator DestroyAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        Destroy(gameObject);
    }
}
