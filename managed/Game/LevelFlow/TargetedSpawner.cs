// The controller object's targeted strike: one prefab dropped on the squad-tagged target. A
// stand-in behind the interface the support purchases use (the spawn, the living count and the
// limit that bounds the strike's availability); the strike's own behaviour comes with its owner.
using KorvaEngine;

public class TargetedSpawner : MonoBehaviour
{
    public GameObject prefab;
    public int limit = 5;
    public int spawnCount;

    // The prefab at the first squad-tagged unit, itself tagged as one of the squad.
    public GameObject Spawn()
    {
        GameObject target = GameObject.FindWithTag(GameLiterals.SquadTag);
        if (prefab == null || target == null) return null;
        spawnCount++;
        GameObject unit = (GameObject)Instantiate(prefab, target.transform.position, target.transform.rotation);
        unit.tag = GameLiterals.SquadTag;
        return unit;
    }

    // The squad-tagged units alive now.
    public int CountLiving()
    {
        return GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag).Length;
    }
}
