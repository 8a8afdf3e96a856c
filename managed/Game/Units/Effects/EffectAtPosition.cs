// A designer's spawn point: it spawns its prefab (an effect or an enemy) where it stands, and can
// make a spawned enemy attack at once: any target within 1000 without a line of sight, and the
// distance switch leaves it on.
using KorvaEngine;

public class EffectAtPosition : MonoBehaviour
{
    public const float AggressiveCloseRange = 1000.0f;

    public Transform prefab;
    public bool makeAggressive;

    public Transform Spawn()
    {
        if (prefab == null) return null;
        Transform self = transform;
        Transform clone = (Transform)Object.Instantiate(prefab, self.position, self.rotation);
        if (!makeAggressive) return clone;
        EnemyUnit enemy = clone.GetComponent<EnemyUnit>();
        if (enemy != null)
        {
            enemy.closeRange = AggressiveCloseRange;
            enemy.ignoresDistanceSwitch = true;
        }
        return clone;
    }

    public Transform SpawnPrefab(Transform spawned)
    {
        prefab = spawned;
        return Spawn();
    }
}
