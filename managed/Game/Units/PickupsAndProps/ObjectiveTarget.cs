// A mission target with health and a floating bar (a building, a vehicle, a supply dump): it
// flashes on hits, and once destroyed counts in the level statistics once, may raise the squad's
// healing, and is replaced by its wreck a moment later.
using System.Collections;
using KorvaEngine;

public class ObjectiveTarget : HitFlashBehaviour
{
    public const int MarkedKind = 19;  // the statistics kind of an objective's marked targets

    public Transform wreckPrefab;
    public UnitHealth health;
    public HealthBar healthBar;
    public bool destroyed;
    public float wreckDelay = 1.0f;
    public int reward;
    public float statAmount = 10.0f;
    public int statKind;
    public float squadBonus;
    public int bonusKind;  // 0: no squad bonus

    // Slot 7.
    protected override void Start()
    {
        health = GetComponent<UnitHealth>();
        reward = GameSettings.GetReward(statKind);
        squadBonus = GameSettings.GetExperienceValue(bonusKind);
        Transform bar = transform.Find(GameLiterals.HealthBarChildName);
        if (bar != null) healthBar = bar.GetComponent<HealthBar>();
        CollectRenderers();
    }

    // Slot 9. The source and the kind are the callers'; every hit counts alike.
    public virtual void TakeDamage(float damage, Transform source, int damageKind)
    {
        if (health == null) return;
        if (health.Current > 0) Flash();
        health.Current -= damage;
        if (healthBar != null)
        {
            if (health.Current > 0) healthBar.Show();
            else healthBar.ShowFinal();
            healthBar.SetFill(health.Current / health.Maximum);
        }
        if (health.Current > 0 || destroyed) return;
        destroyed = true;
        Transform self = transform;
        try
        {
            self.tag = GameLiterals.DeadCreatureTag;
        }
        catch (KorvaException)
        {
            // A level that does not declare the tag keeps the target's own; it is counted all the same.
        }
        LevelStats.Add(reward, self.position, statAmount, statKind);
        if (bonusKind != 0)
        {
            foreach (GameObject member in UnitBase.FindAllTagged(GameLiterals.SquadTag))
            {
                if (member == null) continue;
                HealOverTime healing = member.GetComponentInChildren<HealOverTime>();
                if (healing != null) healing.AmountPerStep += squadBonus;
            }
        }
        StartCoroutine(ReplaceAfter(wreckDelay));
    }

    public int GetReward() { return reward; }
    public float GetSquadBonus() { return squadBonus; }

    public IEnumerator ReplaceAfter(float seconds)
    {
        yield return new WaitForSeconds(seconds);
        if (wreckPrefab != null) Object.Instantiate(wreckPrefab, transform.position, transform.rotation);
        Object.Destroy(gameObject);
    }
}
