// The destructible structure that leaves a wreck and counts toward the structures-destroyed
// achievement.
using System.Collections;
using KorvaEngine;

public class DestructibleStructureA : DestructibleStructure
{
    protected override void Start()
    {
        base.Start();
    }

    protected override void FrameTick()
    {
        base.FrameTick();
    }

    public override bool TakeHit(float damage, Transform source, int damageKind)
    {
        bool destroyedNow = base.TakeHit(damage, source, damageKind);
        if (destroyedNow)
        {
            StartCoroutine(RemoveAfter(wreckDelay));
            GameCenterController.CountStructureDestroyed();
        }
        return destroyedNow;
    }

    public IEnumerator RemoveAfter(float delay)
    {
        return RemoveWith(delay, GameLiterals.StructureAPartName, GameLiterals.StructureAWreckPartName);
    }
}
