// A pickup of the level's loot and of the flow controller: collected by a squad soldier walking
// into its trigger, it heals the living squad or counts an item by its kind. Once activated by
// whoever spawned it, it blinks out and goes after its lifetime unless collected first.
using System.Collections;
using KorvaEngine;

public class HealthPickup : HitFlashBehaviour
{
    public const float ExpiryBlinkTime = 3.0f;
    public const float LongLifeFactor = 3.0f;

    public Transform effectPrefab;
    public AudioClip pickupSound;
    public GameObject hudObject;
    public int pickupKind;
    public bool collected;
    public float amount = 5.0f;
    public bool flowPickup;
    public float lifetime = 6.0f;
    public int flowEventId;
    public bool activated;  // the expiry runs

    protected override void Start()
    {
        hudObject = UnitBase.FindTagged(GameLiterals.ControllerTag);
        base.Start();
    }

    void OnTriggerEnter(Collider other)
    {
        if (collected || !PickupSupport.IsSquadByTag(other)) return;
        collected = true;
        if (collider != null) collider.enabled = false;
        ApplyEffect();
        PickupSupport.PlaySound(pickupSound);
        Transform self = transform;
        PickupSupport.SpawnEffect(effectPrefab, self.position, self.rotation);
        Destroy(gameObject);
    }

    public void ApplyEffect()
    {
        Vector3 at = transform.position;
        switch (pickupKind)
        {
            case 1:
                PickupSupport.ShowHint(hudObject, 6, at);
                HealSquad();
                if (SceneNavigator.TutorialActive && flowPickup)
                {
                    GameFlowController flow = PickupSupport.FlowController();
                    if (flow != null) flow.ReleaseBonusPoint(flowEventId);
                }
                break;
            case 2:
                PickupSupport.ShowHint(hudObject, 4, at);
                LevelStats.AddBonusA(1);
                break;
            case 3:
                PickupSupport.ShowHint(hudObject, 5, at);
                LevelStats.AddBonusB(1);
                break;
            case 4:
                LevelStats.Add(GameSettings.GetReward(18), at, amount, 18);
                break;
            case 6:
            case 7:
            case 8:
            case 9:
                AddItem(pickupKind - 5, at);
                break;
            case 10:
                AddItem(0, at);
                break;
        }
    }

    void AddItem(int item, Vector3 at)
    {
        LevelStats.AddSupply(GameSettings.GetPickupValue(item), at, amount, item);
    }

    // Every living squad member gets a share of its maximum health to heal over time.
    void HealSquad()
    {
        float fraction = flowPickup ? GameSettings.PickupFullHealFraction : GameSettings.PickupHealFraction;
        foreach (GameObject member in UnitBase.FindAllTagged(GameLiterals.SquadTag))
        {
            UnitBase unit = member.GetComponent<UnitBase>();
            if (unit == null || unit.dead) continue;
            UnitHealth memberHealth = member.GetComponent<UnitHealth>();
            HealOverTime heal = member.GetComponentInChildren<HealOverTime>();
            if (memberHealth == null || heal == null) continue;
            heal.AddHeal(memberHealth.Maximum * fraction);
        }
    }

    public void Activate(bool longLife)
    {
        activated = true;
        StartCoroutine(ExpireAfter(longLife ? lifetime * LongLifeFactor : lifetime));
    }

    public IEnumerator ExpireAfter(float seconds)
    {
        yield return new WaitForSeconds(seconds);
        if (this == null || collected) yield break;
        BlinkOut();
        Destroy(gameObject, ExpiryBlinkTime);
    }

    public void SetFlowEvent(int id)
    {
        flowEventId = id;
        if (!flowPickup) return;
        GameFlowController flow = PickupSupport.FlowController();
        if (flow != null) flow.RequestBonusSpawn();
    }
}
