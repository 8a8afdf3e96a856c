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
    Vector3[] places = new Vector3[0];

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
        CheckParticles();
    }

    // Every live particle against every soldier: one damage call per particle near a soldier.
    public void CheckParticles()
    {
        ParticleSystem system = particleSystem;
        if (system == null || owner == null) return;
        if (read.Length < system.particleCount) read = new ParticleSystem.Particle[system.particleCount];
        int count = system.GetParticles(read);
        // The soldiers stand still during one check: their positions are read once.
        if (places.Length != soldiers.Length) places = new Vector3[soldiers.Length];
        for (int j = 0; j < soldiers.Length; ++j)
            if (soldiers[j] != null) places[j] = soldiers[j].transform.position;
        for (int i = 0; i < count; ++i)
        {
            Vector3 at = read[i].position;
            for (int j = 0; j < soldiers.Length; ++j)
            {
                if (soldiers[j] == null) continue;
                if (Vector3.Distance(places[j], at) <= radius) owner.MeleeHit(soldiers[j], damageFactor);
            }
        }
    }
}
