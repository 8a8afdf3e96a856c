// A campaign collectible: recorded in the campaign table for the level's campaign (when
// persistent), it adds a campaign point and moves the scripted first level on at its step 11.
using KorvaEngine;

public class CollectiblePickupB : MonoBehaviour
{
    public const int CampaignTutorialStep = 11;

    public Transform cachedTransform;
    public AudioClip pickupSound;
    public Transform effectPrefab;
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
        if (persistent && CampaignProgress.IsCollected(Campaign(), itemId)) Destroy(gameObject);
    }

    static int Campaign()
    {
        GameObject info = UnitBase.FindTagged(GameLiterals.LevelDescriptionTag);
        LevelDescriptor level = info != null ? info.GetComponent<LevelDescriptor>() : null;
        return level != null ? level.levelNumber : 0;
    }

    void OnTriggerEnter(Collider other)
    {
        if (collected || !PickupSupport.IsSquadSoldier(other)) return;
        collected = true;
        LevelStats.AddCampaignPoint(transform.position);
        if (persistent) CampaignProgress.SetCollected(Campaign(), itemId);
        if (PickupSupport.InTutorialLevel())
        {
            LevelSceneScript level = PickupSupport.LevelScript();
            if (level != null && level.GetStep() == CampaignTutorialStep) level.NextStep();
        }
        PickupSupport.FinishCollection(this, pickupSound, effectPrefab);
        Destroy(gameObject);
    }
}
