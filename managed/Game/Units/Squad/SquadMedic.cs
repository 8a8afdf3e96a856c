// A medic on a unit: every 15 s, counted in fixed steps and paused while its unit is dead, it
// offers each other living soldier a share of its maximum health for its heal-over-time pool,
// and plays its sound when any soldier took it.
using KorvaEngine;

public class SquadMedic : MonoBehaviour
{
    public Transform self;
    public UnitBase owner;
    public AudioClip healClip;
    public float healInterval = 15.0f;
    public float healTimer;

    void Awake()
    {
        self = transform;
    }

    void Start()
    {
        healTimer = healInterval;
        owner = GetComponent<UnitBase>();
    }

    // The fixed step, so the cycle keeps its length whatever the frame rate.
    void FixedUpdate()
    {
        if ((owner != null && owner.dead) || healTimer > 0)
        {
            healTimer -= Time.fixedDeltaTime;
            return;
        }
        healTimer = healInterval;
        bool anyAccepted = false;
        foreach (GameObject o in UnitBase.FindAllTagged(GameLiterals.SquadTag))
        {
            if (o.transform == self) continue;
            SquadSoldier soldier = o.GetComponent<SquadSoldier>();
            if (soldier == null || soldier.dead || soldier.healOverTime == null || soldier.health == null) continue;
            if (soldier.healOverTime.AddHeal(soldier.health.GetMaximum() * GameSettings.HealFraction))
                anyAccepted = true;
        }
        // Whoever took the heal: the sound does not hang on the last soldier asked.
        if (anyAccepted && healClip != null) AudioSource.PlayClipAtPosition(healClip, Vector3.zero);
    }
}
