// Turns the particles of a heavy enemy's particle attack into damage: every 0.8 s each squad
// soldier within reach of a particle is hurt through the heavy's own damage operation, once per
// particle that comes near.
using KorvaEngine;

public class ParticleProximityTrigger : MonoBehaviour
{
    public EnemyHeavyUnit owner;
    public GameObject[] soldiers = new GameObject[0];
    public float interval = 0.8f;
    public float timer;
    public float radius = 3.0f;
    public float damageFactor = 1.0f;

    ParticleSystem.Particle[] read = new ParticleSystem.Particle[0];

    void Start()
    {
        soldiers = UnitBase.FindAllTagged(GameLiterals.SquadTag);
    }

    public void SetOwner(EnemyHeavyUnit unit)
    {
        owner = unit;
    }

    void Update()
    {
        if (timer >= 0 || owner == null)
        {
            timer -= Time.deltaTime;
            return;
        }
        timer = interval;
        ParticleSystem system = particleSystem;
        if (system == null) return;
        if (read.Length < system.particleCount) read = new ParticleSystem.Particle[system.particleCount];
        int count = system.GetParticles(read);
        float reach = radius * radius;
        for (int i = 0; i < count; ++i)
        {
            Vector3 at = read[i].position;
            foreach (GameObject soldier in soldiers)
            {
                if (soldier == null) continue;
                if ((soldier.transform.position - at).sqrMagnitude <= reach) owner.MeleeHit(soldier, damageFactor);
            }
        }
    }
}
