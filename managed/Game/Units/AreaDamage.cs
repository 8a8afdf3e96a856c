// The controller object's one blast operation. Only the asking is here yet: each blast is
// recorded with its numbers until the combat's own issue applies the damage.
using System.Collections.Generic;
using KorvaEngine;

public class AreaDamage : MonoBehaviour
{
    public struct Blast
    {
        public Vector3 centre;
        public Transform attacker;
        public float radius, damage, falloff, push, lift;
        public bool flag;
        public int kind;
    }

    public readonly List<Blast> blasts = new List<Blast>();

    public void Apply(Transform centre, Transform attacker, float radius, float damage, float falloff, float push, float lift,
                      bool flag, int kind)
    {
        Blast blast = new Blast();
        blast.centre = centre != null ? centre.position : Vector3.zero;
        blast.attacker = attacker;
        blast.radius = radius;
        blast.damage = damage;
        blast.falloff = falloff;
        blast.push = push;
        blast.lift = lift;
        blast.flag = flag;
        blast.kind = kind;
        blasts.Add(blast);
    }
}
