// The controller object's blast operation: every blast of the level (props, exploding and heavy
// enemies, charges, the roaming creature) measures each target group's objects against its centre,
// turns the distance into damage with a cubic falloff and calls the group's own damage operation.
// Charges in reach go off a moment later and explosive props after the same delay, both timed
// here so they outlive whatever caused the blast.
//
// Twelve groups are kept in arrays filled at start. Objects that get one of those tags later
// (enemies of a wave, units and structures spawned on the way) are reached too: each blast also
// visits the objects carrying the group's tag now that the start array does not hold. Objects of
// the start arrays stay reached whatever their tag becomes.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

public class AreaDamage : MonoBehaviour
{
    // A blast of this kind hurts the squad only.
    public const int SquadOnlyKind = 13;
    // A charge goes off when it is nearer than this share of the inner radius.
    public const float ChainReach = 1.2f;

    public Transform markerPrefab;
    public GameObject[] scriptedUnitsA = new GameObject[0];
    public GameObject[] scriptedUnitsB = new GameObject[0];
    public GameObject[] objectiveTargets = new GameObject[0];
    public GameObject[] strikeEffectsA = new GameObject[0];
    public GameObject[] structuresA = new GameObject[0];
    public GameObject[] structuresB = new GameObject[0];
    public GameObject[] enemiesB = new GameObject[0];
    public GameObject[] sharedTargets = new GameObject[0];
    public GameObject[] destructibleProps = new GameObject[0];
    public GameObject[] explosiveProps = new GameObject[0];
    public GameObject[] recordedObjects = new GameObject[0];
    public GameObject[] obstacleObjects = new GameObject[0];
    public float chainDelay = 0.3f;

    // The start arrays as sets, to tell the objects tagged later apart; filled with the arrays.
    readonly Dictionary<GameObject[], HashSet<GameObject>> startSets =
        new Dictionary<GameObject[], HashSet<GameObject>>();

    void Start()
    {
        if (markerPrefab != null)
        {
            Object made = Object.Instantiate(markerPrefab, Vector3.zero, markerPrefab.rotation);
            markerPrefab = made as Transform;
        }
        scriptedUnitsA = Tagged(GameLiterals.FirstScriptedUnitTag);
        scriptedUnitsB = Tagged(GameLiterals.SecondScriptedUnitTag);
        objectiveTargets = Tagged(GameLiterals.ObjectiveTag);
        strikeEffectsA = Tagged(GameLiterals.FirstStrikeEffectTag);
        structuresA = Tagged(GameLiterals.FirstStructureTag);
        structuresB = Tagged(GameLiterals.SecondStructureTag);
        enemiesB = Tagged(GameLiterals.SecondEnemyTag);
        sharedTargets = Tagged(GameLiterals.SharedTargetTag);
        destructibleProps = Tagged(GameLiterals.DestructiblePropTag);
        explosiveProps = Tagged(GameLiterals.ExplosivePropTag);
        recordedObjects = Tagged(GameLiterals.RecordedObjectTag);
        obstacleObjects = Tagged(GameLiterals.ObstacleTag);
    }

    static GameObject[] Tagged(string tag)
    {
        return UnitBase.FindAllTagged(tag);
    }

    // The damage at the distance: full up to the inner radius, then the cubic ease-in-out down to
    // 0 at the inner radius plus the width, half way at half the width.
    public static float Falloff(float distance, float innerRadius, float maxDamage, float falloffWidth)
    {
        if (innerRadius >= distance) return maxDamage;
        if (innerRadius + falloffWidth < distance) return 0;
        float u = ((distance - innerRadius) / falloffWidth) / 0.5f;
        if (u < 1) return maxDamage - (maxDamage / 2) * (u * u * u);
        float v = u - 2;
        return maxDamage - (maxDamage / 2) * (v * v * v + 2);
    }

    public void Apply(Transform center, Transform attacker, float innerRadius, float maxDamage, float falloffWidth,
                      float knockbackBack, float knockbackUp, bool fixedSelfDamage, int damageKind)
    {
        if (center == null) return;
        Vector3 at = center.position;
        Transform source = attacker != null ? attacker : center;
        Blast blast = new Blast(this, at, source, attacker, innerRadius, maxDamage, falloffWidth, knockbackBack,
                                knockbackUp, fixedSelfDamage, damageKind);

        // 1: the squad.
        // Objects found by tag now exist; those of the start arrays are tested in Reach.
        foreach (GameObject o in Tagged(GameLiterals.SquadTag))
        {
            Collider c = o.collider;
            blast.HitUnit<SquadSoldier>(o, c != null ? c.ClosestPointOnBounds(at) : o.transform.position, false);
        }
        if (damageKind == SquadOnlyKind) return;

        // 2: enemy soldiers, with the self-blast rule; 3, 4: scripted units.
        foreach (GameObject o in Tagged(GameLiterals.EnemySoldierTag)) blast.HitUnitWithBox<EnemyUnit>(o, true);
        foreach (GameObject o in Reach(scriptedUnitsA, GameLiterals.FirstScriptedUnitTag))
            blast.HitUnitWithBox<ScriptedUnit>(o, false);
        foreach (GameObject o in Reach(scriptedUnitsB, GameLiterals.SecondScriptedUnitTag))
            blast.HitUnitWithBox<ScriptedUnit>(o, false);

        // 5: objectives.
        foreach (GameObject o in Reach(objectiveTargets, GameLiterals.ObjectiveTag))
        {
            float d;
            if (!blast.Damage(o, out d)) continue;
            ObjectiveTarget target = o.GetComponent<ObjectiveTarget>();
            if (target != null) target.TakeDamage(d, center, damageKind);
        }

        // 6, 7: charges in reach go off a moment later.
        foreach (GameObject o in Reach(strikeEffectsA, GameLiterals.FirstStrikeEffectTag)) blast.Chain(o);
        foreach (GameObject o in Tagged(GameLiterals.SecondStrikeEffectTag)) blast.Chain(o);

        // 8, 9: structures.
        foreach (GameObject o in Reach(structuresA, GameLiterals.FirstStructureTag)) blast.HitStructure(o, center);
        foreach (GameObject o in Reach(structuresB, GameLiterals.SecondStructureTag)) blast.HitStructure(o, center);

        // 10: creatures.
        foreach (GameObject o in Tagged(GameLiterals.CreatureTag))
        {
            float d;
            if (!blast.Damage(o, out d)) continue;
            CreatureBase creature = o.GetComponent<CreatureBase>();
            if (creature != null) creature.TakeDamage(d, center, true, damageKind);
        }

        // 11: enemies of the second tag, without the self-blast rule.
        foreach (GameObject o in Reach(enemiesB, GameLiterals.SecondEnemyTag))
            blast.HitUnitWithBox<EnemyUnit>(o, false);

        // 12: shared targets: the objective, then the structure, each with the same damage.
        foreach (GameObject o in Reach(sharedTargets, GameLiterals.SharedTargetTag))
        {
            float d;
            if (!blast.Damage(o, out d)) continue;
            ObjectiveTarget target = o.GetComponent<ObjectiveTarget>();
            if (target != null) target.TakeDamage(d, center, damageKind);
            DestructibleStructure structure = o.GetComponent<DestructibleStructure>();
            if (structure != null) structure.TakeHit(d, center, damageKind);
        }

        // 13 to 16: props, records and obstacles.
        foreach (GameObject o in Reach(destructibleProps, GameLiterals.DestructiblePropTag))
        {
            float d;
            if (!blast.Damage(o, out d)) continue;
            DestructibleProp prop = o.GetComponent<DestructibleProp>();
            if (prop != null) prop.TakeDamage(d, damageKind);
        }
        foreach (GameObject o in Reach(explosiveProps, GameLiterals.ExplosivePropTag))
        {
            float d;
            if (!blast.Damage(o, out d)) continue;
            ExplosiveProp prop = o.GetComponent<ExplosiveProp>();
            if (prop != null) StartCoroutine(DelayedPropExplosion(chainDelay, prop, d, damageKind));
        }
        foreach (GameObject o in Reach(recordedObjects, GameLiterals.RecordedObjectTag))
        {
            float d;
            if (!blast.Damage(o, out d)) continue;
            DestroyedObjectRecorder record = o.GetComponent<DestroyedObjectRecorder>();
            if (record != null) record.ApplyDamage(d, center);
        }
        foreach (GameObject o in Reach(obstacleObjects, GameLiterals.ObstacleTag))
        {
            float d;
            if (!blast.Damage(o, out d)) continue;
            DestructibleObject obstacle = o.GetComponent<DestructibleObject>();
            if (obstacle != null) obstacle.Demolish(d, damageKind);
        }
    }

    // The group's start array, then the objects that carry its tag now and are not in it; the
    // destroyed ones of either left out.
    // A list of its own per call: a damage operation may set off another blast at once.
    List<GameObject> Reach(GameObject[] fromStart, string tag)
    {
        GameObject[] now = Tagged(tag);
        List<GameObject> visit = new List<GameObject>((fromStart != null ? fromStart.Length : 0) + now.Length);
        if (fromStart != null)
            foreach (GameObject o in fromStart)
                if (o != null) visit.Add(o);
        if (now.Length == 0) return visit;
        HashSet<GameObject> known = StartSet(fromStart);
        foreach (GameObject o in now)
            if (!known.Contains(o)) visit.Add(o);
        return visit;
    }

    HashSet<GameObject> StartSet(GameObject[] fromStart)
    {
        HashSet<GameObject> set;
        if (fromStart == null) return new HashSet<GameObject>(SameObject.Comparer);
        if (startSets.TryGetValue(fromStart, out set)) return set;
        set = new HashSet<GameObject>(fromStart, SameObject.Comparer);
        startSets[fromStart] = set;
        return set;
    }

    // One scene object is one instance id: the sets compare without asking the engine.
    sealed class SameObject : IEqualityComparer<GameObject>
    {
        public static readonly SameObject Comparer = new SameObject();

        public bool Equals(GameObject a, GameObject b)
        {
            if (ReferenceEquals(a, b)) return true;
            if (ReferenceEquals(a, null) || ReferenceEquals(b, null)) return false;
            return a.GetHashCode() == b.GetHashCode();
        }

        public int GetHashCode(GameObject o)
        {
            return o.GetHashCode();
        }
    }

    public IEnumerator DelayedStrike(float delay, StrikeEffect effect)
    {
        yield return new WaitForSeconds(delay);
        if (effect != null) effect.Strike();
    }

    public IEnumerator DelayedPropExplosion(float delay, ExplosiveProp prop, float damage, int damageKind)
    {
        yield return new WaitForSeconds(delay);
        if (prop != null) prop.TakeDamage(damage, damageKind);
    }

    // One blast's numbers and the measurement every group shares.
    struct Blast
    {
        readonly AreaDamage owner;
        readonly Vector3 at;
        readonly Transform source, attacker;
        readonly float inner, max, width, back, up;
        readonly bool fixedSelf;
        readonly int kind;

        public Blast(AreaDamage owner, Vector3 at, Transform source, Transform attacker, float inner, float max,
                     float width, float back, float up, bool fixedSelf, int kind)
        {
            this.owner = owner;
            this.at = at;
            this.source = source;
            this.attacker = attacker;
            this.inner = inner;
            this.max = max;
            this.width = width;
            this.back = back;
            this.up = up;
            this.fixedSelf = fixedSelf;
            this.kind = kind;
        }

        // The damage at the object's collider, the collider being required.
        public bool Damage(GameObject o, out float d)
        {
            d = 0;
            Collider c = o.collider;
            if (c == null) return false;
            d = Falloff(Vector3.Distance(at, c.ClosestPointOnBounds(at)), inner, max, width);
            return d > 0;
        }

        // A unit without a collider of its own is measured at its hit-box child's; without either
        // it is left out.
        public void HitUnitWithBox<T>(GameObject o, bool selfBlastRule) where T : UnitBase
        {
            Collider c = o.collider;
            if (c == null)
            {
                Transform box = o.transform.Find(GameLiterals.HitBoxChildName);
                c = box != null ? box.collider : null;
                if (c == null) return;
            }
            HitUnit<T>(o, c.ClosestPointOnBounds(at), selfBlastRule);
        }

        // The unit's component is looked up only for a hit that does damage.
        public void HitUnit<T>(GameObject o, Vector3 point, bool selfBlastRule) where T : UnitBase
        {
            float d = Falloff(Vector3.Distance(at, point), inner, max, width);
            if (selfBlastRule && attacker != null && fixedSelf && o == attacker.gameObject)
                d = GameSettings.SelfBlastDamage;
            if (d <= 0) return;
            T unit = o.GetComponent<T>();
            if (unit != null) unit.TakeDamage(d, source, true, at, back, up, false, kind);
        }

        public void HitStructure(GameObject o, Transform center)
        {
            float d;
            if (!Damage(o, out d)) return;
            DestructibleStructure structure = o.GetComponent<DestructibleStructure>();
            if (structure != null) structure.TakeHit(d, center, kind);
        }

        // A charge that has not gone off and is nearer than the chain reach goes off after the
        // chain delay; the falloff plays no part.
        public void Chain(GameObject o)
        {
            Collider c = o.collider;
            if (c == null || !(Vector3.Distance(at, c.ClosestPointOnBounds(at)) < inner * ChainReach)) return;
            StrikeEffect effect = o.GetComponent<StrikeEffect>();
            if (effect != null && !effect.struck) owner.StartCoroutine(owner.DelayedStrike(owner.chainDelay, effect));
        }
    }
}
