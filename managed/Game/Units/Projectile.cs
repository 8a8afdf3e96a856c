// A bullet: it flies straight ahead while flying is set and, at its first contact with a unit of
// the squad or the enemy, hands its damage to the unit's TakeDamage. Only that unit routing is
// here yet; objectives, props, structures and the impact effects come with the combat.
using KorvaEngine;

public class Projectile : MonoBehaviour
{
    public Transform cachedTransform;
    public Transform attacker;
    public bool hasHit;
    public float damage = 1.0f;
    public bool flying;
    public float speed;
    public bool hitsDownedUnits;
    public float knockbackBack = 200.0f;
    public float knockbackUp = 100.0f;
    public float destroyDelay = 1.0f;
    public int damageKind = 9;

    void Awake()
    {
        cachedTransform = transform;
    }

    void FixedUpdate()
    {
        if (flying) cachedTransform.Translate(Vector3.forward * (speed * Time.fixedDeltaTime));
    }

    bool PassesUnitTest(UnitBase unit)
    {
        return !unit.dead || (unit.dying && hitsDownedUnits);
    }

    void OnTriggerEnter(Collider other)
    {
        if (cachedTransform == null || hasHit) return;
        string touched = other.transform.tag;
        if (touched == GameLiterals.FirstPassThroughTag || touched == GameLiterals.SecondPassThroughTag ||
            touched == GameLiterals.ThirdPassThroughTag)
            return;
        hasHit = true;
        if (collider != null) Destroy(collider);
        UnitBase unit = null;
        if (touched == GameLiterals.EnemySoldierTag || touched == GameLiterals.SecondEnemyTag)
        {
            unit = other.GetComponent<EnemyUnit>();
            if (unit != null && !PassesUnitTest(unit)) unit = null;
        }
        else if (touched == GameLiterals.SquadTag)
        {
            unit = other.GetComponent<UnitBase>();
        }
        if (unit != null)
            unit.TakeDamage(damage, attacker, false, cachedTransform.position, knockbackBack, knockbackUp, true, damageKind);
        flying = false;
        Destroy(gameObject, destroyDelay);
    }
}
