// The holding gunner: it fires from where it stands, turns toward its target and shares the
// stream gunners' hit reaction.
using KorvaEngine;

public class EnemyGunnerLite : EnemyUnit
{
    public Transform impactSoundSource;
    public AudioClip[] impactSounds = new AudioClip[0];
    public Transform impactEffectPrefab;

    // Slot 5: the holding step.
    protected override void Tick()
    {
        EnemyBasicShooter.HoldingStep(this);
        base.Tick();
    }

    public void Engage()
    {
        EnemyBasicShooter.HoldingEngage(this);
    }

    // Slot 13.
    public override void TakeDamage(float damage, Transform attacker, bool showHit, Vector3 source, float pushBack,
                                    float pushUp, bool faceAttacker, int kind)
    {
        if (EnemyGunner.StreamHitTakesDamage(this, impactSoundSource, impactSounds, impactEffectPrefab, attacker, kind))
            base.TakeDamage(damage, attacker, showHit, source, pushBack, pushUp, faceAttacker, kind);
    }
}
