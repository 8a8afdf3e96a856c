// A collectible of set A, one of the 52 named items: gone at start once collected, it marks its
// item and pays the collectible reward when a squad soldier walks into it.
using KorvaEngine;

public class CollectiblePickupA : MonoBehaviour
{
    public Transform effectPrefab;
    public AudioClip pickupSound;
    public int itemId;
    public float amount = 5.0f;

    void Start()
    {
        if (CollectedSetA.IsCollected(itemId)) Destroy(gameObject);
    }

    void OnTriggerEnter(Collider other)
    {
        if (!PickupSupport.IsSquadByTag(other)) return;
        // Without a flag of its own the pickup stops counting by switching its trigger off.
        if (collider != null) collider.enabled = false;
        CollectedSetA.Mark(itemId);
        LevelStats.Add(GameSettings.GetReward(15), transform.position, amount, 15);
        PickupSupport.FinishCollection(this, pickupSound, effectPrefab);
        Destroy(gameObject);
    }
}
