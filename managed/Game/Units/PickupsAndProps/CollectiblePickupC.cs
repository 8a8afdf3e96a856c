// A numbered collectible of set C; in a special mode it pays more, counts toward its achievement
// and removes the object that carries it.
using KorvaEngine;

public class CollectiblePickupC : MonoBehaviour
{
    public Transform cachedTransform;
    public AudioClip pickupSound;
    public Transform effectPrefab;
    public int collectMode;
    public float amount = 5.0f;
    public int itemId;
    public bool persistent = true;
    public bool collected;

    void Awake()
    {
        cachedTransform = transform;
    }

    void Start()
    {
        if (persistent && CollectedSetC.IsCollected(itemId)) Destroy(gameObject);
    }

    void OnTriggerEnter(Collider other)
    {
        if (collected || !PickupSupport.IsSquadSoldier(other)) return;
        collected = true;
        Vector3 at = transform.position;
        if (collectMode == 0)
        {
            LevelStats.Add(GameSettings.GetReward(13), at, amount, 13);
            if (persistent) CollectedSetC.Mark(itemId);
        }
        else
        {
            LevelStats.Add(GameSettings.GetReward(30), at, amount, 30);
            GameCenterController.AddCollectibles(1);
        }
        PickupSupport.FinishCollection(this, pickupSound, effectPrefab);
        Transform parent = transform.parent;
        Destroy(collectMode != 0 && parent != null ? parent.gameObject : gameObject);
    }
}
