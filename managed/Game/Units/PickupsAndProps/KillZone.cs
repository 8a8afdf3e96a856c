// The kill-zone child of a destructible structure: while its structure is active, every unit
// that enters it takes 100 damage, whoever's side it is on.
using KorvaEngine;

public class KillZone : MonoBehaviour
{
    public const float Damage = 100.0f;
    public const int DamageKind = 11;

    public Transform cachedTransform;
    public bool armed;

    void Awake()
    {
        cachedTransform = transform;
    }

    void OnTriggerEnter(Collider other)
    {
        if (!armed) return;
        UnitBase unit = other.GetComponent<UnitBase>();
        if (unit != null)
            unit.TakeDamage(Damage, cachedTransform, true, cachedTransform.position, 0, 0, false, DamageKind);
    }
}
