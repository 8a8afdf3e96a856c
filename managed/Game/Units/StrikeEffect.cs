// An explosive charge: a thrown charge, a launched projectile or a shell. Only who fired it and
// its strike, counted and marked, are here yet; the blast comes with the combat.
using KorvaEngine;

public class StrikeEffect : MonoBehaviour
{
    public Transform attacker;
    public bool struck;
    public int strikeCount;

    public void SetAttacker(Transform by)
    {
        attacker = by;
    }

    public void Strike()
    {
        struck = true;
        strikeCount++;
    }
}
