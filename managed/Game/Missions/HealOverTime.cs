// A unit's heal-over-time effect, on a child of the unit that carries the healing glow's
// emitter: an amount handed to it is given back to the unit's health in small steps, the bar
// refreshed after each, until the amount is used up, the unit is full or it dies.
using KorvaEngine;

public class HealOverTime : MonoBehaviour
{
    public UnitHealth Health;
    public UnitBase Unit;
    public float StepInterval = 0.175f;
    public float StepTimer;
    public float AmountPerStep = 1.0f;
    public float Pool;

    void Start()
    {
        Transform parent = transform.parent;
        if (parent == null) return;
        Health = parent.GetComponent<UnitHealth>();
        Unit = parent.GetComponent<UnitBase>();
    }

    // False, with nothing added, for a dead or full unit or a behaviour without one.
    public bool AddHeal(float amount)
    {
        if (Health == null || Unit == null || Unit.dead || Health.IsFull()) return false;
        Pool += amount;
        Unit.UpdateHealthBar();
        SetGlow(true);
        return true;
    }

    void Update()
    {
        if (Health == null || Unit == null) return;
        ParticleEmitter glow = particleEmitter;
        if (glow == null || !glow.emit) return;
        if (Unit.dead)
        {
            glow.emit = false;
            return;
        }
        if (Pool <= 0)
        {
            glow.emit = false;
            Pool = 0;
            return;
        }
        if (StepTimer > 0)
        {
            StepTimer -= Time.deltaTime;
            return;
        }
        StepTimer = StepInterval;
        float amount = Pool < AmountPerStep ? Pool : AmountPerStep;
        Pool -= AmountPerStep;
        Health.Heal(amount);
        Unit.UpdateHealthBar();
        if (Health.IsFull()) Pool = 0;
    }

    void SetGlow(bool on)
    {
        ParticleEmitter glow = particleEmitter;
        if (glow != null) glow.emit = on;
    }
}
