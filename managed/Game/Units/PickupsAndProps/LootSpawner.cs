// A designer's loot drop on an object. On an enemy it hands its setting to the enemy, which then
// drops by itself when it dies, and goes; on any other object it drops once, when the object is
// destroyed during play.
using KorvaEngine;

public class LootSpawner : MonoBehaviour
{
    public bool dropsLoot = true;
    public bool dropped;
    public int droppedKind;
    public Vector3 spawnOffset = new Vector3(0, 2, 0);

    static bool quitting;

    void Start()
    {
        EnemyUnit enemy = GetComponent<EnemyUnit>();
        if (enemy == null) return;
        enemy.SetDropsLoot(dropsLoot);
        // The enemy drops for itself: this spawner must not drop a second time when it goes.
        dropped = true;
        Destroy(this);
    }

    // Armed until the first attempt, spent by it whatever came out of the bag.
    public void SpawnLoot()
    {
        if (dropped || !dropsLoot) return;
        dropped = true;
        droppedKind = LootTable.NextKind();
        Transform self = transform;
        LootMarker.Place(droppedKind, self.position + spawnOffset, self.rotation);
    }

    void OnApplicationQuit()
    {
        quitting = true;
    }

    // A level being unloaded or the player quitting destroys the object too; no loot then.
    void OnDestroy()
    {
        if (quitting || Application.isLoadingLevel) return;
        SpawnLoot();
    }
}
