// Makes a copy of its prefab and keeps it above the unit the battle camera follows; without a
// target the copy stays where it is.
using KorvaEngine;

public class PrefabAttacher : MonoBehaviour
{
    static readonly Vector3 kAboveTarget = new Vector3(0, 2.0f, 0);

    public Transform prefab;
    public BattleCamera battleCamera;

    void Start()
    {
        if (prefab != null) prefab = (Transform)Object.Instantiate(prefab, transform.position, prefab.rotation);
        battleCamera = GetComponent<BattleCamera>();
    }

    void Update()
    {
        if (prefab == null || battleCamera == null || battleCamera.focus == null) return;
        prefab.position = battleCamera.focus.position + kAboveTarget;
    }
}
