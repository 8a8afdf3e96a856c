// The destructible structure that leaves a wreck, without the achievement count.
using System.Collections;
using KorvaEngine;

public class DestructibleStructureB : DestructibleStructure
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
        if (destroyedNow) StartCoroutine(RemoveAfter(wreckDelay));
        return destroyedNow;
    }

    public IEnumerator RemoveAfter(float delay)
    {
        return RemoveWith(delay, GameLiterals.StructureBPartName, GameLiterals.StructureBWreckPartName);
    }
}
