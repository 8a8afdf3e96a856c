// A bonus item a squad soldier collects by walking into its trigger: it shows its hint, adds to
// one of the level's three bonus counters, reports its flow event in the special mode and goes,
// at once when the soldier reached it from far above or below, else after a delay.
using System.Collections;
using KorvaEngine;

public class BonusPickup : MonoBehaviour
{
    public const float FarHeight = 5.0f;
    public const int TutorialStep = 5;

    public Transform cachedTransform;
    public Transform effectPrefab;
    public AudioClip pickupSound;
    public int amount = 5;
    public float effectHeight;
    public float destroyDelay = 4.0f;
    public bool collected;
    public int bonusKind;
    public int flowEventId;

    public static bool tutorialStepDone;
    // A bonus the squad walked into before the tutorial asked for it: the level waits in step 5
    // for a pickup that will not come again, so the step takes this one when it begins.
    public static bool tutorialTakenEarly;

    void Awake()
    {
        cachedTransform = transform;
    }

    void OnTriggerEnter(Collider other)
    {
        if (collected || !PickupSupport.IsSquadSoldier(other)) return;
        collected = true;
        Transform self = cachedTransform != null ? cachedTransform : transform;
        bool far = Mathf.Abs(other.transform.position.y - self.position.y) > FarHeight;
        PickupSupport.PlaySound(pickupSound);
        Transform effect =
            PickupSupport.SpawnEffect(effectPrefab, self.position + new Vector3(0, effectHeight, 0), self.rotation);
        if (effect != null)
        {
            if (effect.particleEmitter != null) effect.particleEmitter.emit = true;
            ParticleAnimator animator = effect.GetComponent<ParticleAnimator>();
            if (animator != null) animator.autodestruct = true;
        }
        if (renderer != null) renderer.enabled = false;
        if (self.childCount > 0)
        {
            ParticleEmitter childEmitter = self.GetChild(0).particleEmitter;
            if (childEmitter != null) childEmitter.emit = false;
        }
        GameObject hud = UnitBase.FindTagged(GameLiterals.ControllerTag);
        if (hud != null) Count(hud, self.position);
        if (SceneNavigator.TutorialActive)
        {
            GameFlowController flow = PickupSupport.FlowController();
            if (flow != null) flow.ReleaseBonusPoint(flowEventId);
        }
        if (!far)
        {
            Destroy(gameObject, destroyDelay);
            return;
        }
        Transform parent = self.parent;
        SpawnedSquadObject carrier = parent != null ? parent.GetComponent<SpawnedSquadObject>() : null;
        if (carrier != null) carrier.RemoveAttachment();
        Destroy(gameObject);
    }

    void Count(GameObject hud, Vector3 at)
    {
        switch (bonusKind)
        {
            case 0:
                if (!tutorialStepDone && PickupSupport.InTutorialLevel())
                {
                    LevelSceneScript level = PickupSupport.LevelScript();
                    if (level != null && level.GetStep() == TutorialStep)
                    {
                        tutorialStepDone = true;
                        level.NextStep();
                    }
                    else if (level != null && level.GetStep() < TutorialStep)
                        tutorialTakenEarly = true;
                }
                PickupSupport.ShowHint(hud, 4, at);
                LevelStats.AddBonusA(amount);
                break;
            case 1:
                PickupSupport.ShowHint(hud, 5, at);
                LevelStats.AddBonusB(amount);
                break;
            case 2:
                PickupSupport.ShowHint(hud, 14, at);
                LevelStats.AddBonusC(amount);
                break;
        }
    }

    // The flow controller looks at its events again once this pickup's event is known.
    public void SetFlowEvent(int id)
    {
        flowEventId = id;
        GameFlowController flow = PickupSupport.FlowController();
        if (flow != null) flow.RequestBonusSpawn();
    }

    public IEnumerator StopEmitterAfter(float seconds, Transform effect)
    {
        yield return new WaitForSeconds(seconds);
        if (effect != null && effect.particleEmitter != null) effect.particleEmitter.emit = false;
    }
}
