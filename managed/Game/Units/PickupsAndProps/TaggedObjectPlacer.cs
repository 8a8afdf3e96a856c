// Parks two pools of tagged objects out of sight at start and hands them out in turn.
using KorvaEngine;

public class TaggedObjectPlacer : MonoBehaviour
{
    public const string PoolSizesLine = "Pools: {0} and {1} objects";

    public GameObject[] poolA = new GameObject[0];
    public GameObject[] poolB = new GameObject[0];
    public int cursorA;
    public int cursorB;
    public Vector3 parkPosition = new Vector3(999, 999, 999);

    void Start()
    {
        poolA = UnitBase.FindAllTagged(GameLiterals.PoolATag);
        poolB = UnitBase.FindAllTagged(GameLiterals.PoolBTag);
        Debug.Log(string.Format(PoolSizesLine, poolA.Length, poolB.Length));
        foreach (GameObject o in poolA) o.transform.position = parkPosition;
        foreach (GameObject o in poolB) o.transform.position = parkPosition;
    }

    // The pools must not be empty.
    public Transform TakeA()
    {
        int i = cursorA;
        cursorA = (cursorA + 1) % poolA.Length;
        return poolA[i].transform;
    }

    public Transform TakeB()
    {
        int i = cursorB;
        cursorB = (cursorB + 1) % poolB.Length;
        return poolB[i].transform;
    }
}
