// A numbered collectible of set E.
using KorvaEngine;

public class CollectiblePickupD : MonoBehaviour
{
    public Transform effectPrefab;
    public AudioClip pickupSound;
    public float amount = 5.0f;
    public int itemId;
    public bool persistent = true;
    public bool collected;

    void Start()
    {
        if (persistent && CollectedSetE.IsCollected(itemId)) Destroy(gameObject);
    }

    void OnTriggerEnter(Collider other)
    {
        if (collected || !PickupSupport.IsSquadByTag(other)) return;
        collected = true;
        if (collider != null) collider.enabled = false;
        LevelStats.Add(GameSettings.GetReward(16), transform.position, amount, 16);
        if (persistent) CollectedSetE.Mark(itemId);
        PickupSupport.FinishCollection(this, pickupSound, effectPrefab);
        Destroy(gameObject);
    }
}
