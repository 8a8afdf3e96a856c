// What a unit's projectile carries to its impact. Only the owner credited with the damage is here
// yet; the impact itself comes with the combat.
using KorvaEngine;

public class ProjectileImpact : MonoBehaviour
{
    public Transform owner;
}
