// Rates the player's squad with its fire power and its total health for the soldier power panel,
// and knows the best values a squad can reach. Fire power is the outcome of a fixed 60-second
// shooting simulation in single precision; previews rate the squad as it would be with one more
// item of a type, and leave the roster, reserve, inventory, training bonuses and loot bag as they
// found them.
using KorvaEngine;

public class CalcMaxProperties : MonoBehaviour
{
    public const float SimulatedSeconds = 60.0f;
    public const float BurstPause = 0.15f;
    public const string BadIntervalError = "{0}: the shot interval {1} is not positive; its fire power is 0";

    // The special unit types in the order the roster counts them, with their templates' fields.
    static readonly PlayerPurchasedStuff.ItemType[] SpecialOrder = {
        PlayerPurchasedStuff.ItemType.SpecialUnitA, PlayerPurchasedStuff.ItemType.SpecialUnitD,
        PlayerPurchasedStuff.ItemType.SpecialUnitC, PlayerPurchasedStuff.ItemType.SpecialUnitE,
        PlayerPurchasedStuff.ItemType.SpecialUnitB,
    };

    public struct SoldierPower
    {
        public float shotInterval;
        public float shotFactor;
        public float damage;
        public float burstSize;
        public float health;
        public float power;
        public float healthCopy;
    }

    public GameObject soldierPrefab;
    public GameObject specialPrefabA;
    public GameObject specialPrefabD;
    public GameObject specialPrefabC;
    public GameObject specialPrefabE;
    public GameObject specialPrefabB;
    public GameObject projectilePrefab;
    public float[] maxPower = new float[3];
    public float[] maxHealth = new float[3];

    void Start()
    {
        ComputeMaxima();
    }

    GameObject[] SpecialTemplates()
    {
        return new[] { specialPrefabA, specialPrefabD, specialPrefabC, specialPrefabE, specialPrefabB };
    }

    // A record whose interval is not positive would never end the loop: it counts 0, with one
    // error naming what it came from.
    public static float Simulate(SoldierPower record)
    {
        return Simulate(record, "a soldier");
    }

    static float Simulate(SoldierPower record, string source)
    {
        float interval = record.shotInterval;
        if (!(interval > 0))
        {
            Debug.LogError(string.Format(BadIntervalError, source, interval));
            return 0;
        }
        float time = SimulatedSeconds;
        float total = 0;
        float damage = record.damage;
        int burst = (int)record.burstSize;
        int left = burst;
        do
        {
            total = total + damage;
            left -= 1;
            time = time - interval;
            if (left <= 0)
            {
                left = burst;
                time = time - BurstPause;
            }
        } while (time > 0);
        float plain = 0.75f * total;
        float factor = 3.0f * record.shotFactor;
        float weighted = factor * total;
        float blend = 0.25f * weighted;
        return plain + blend;
    }

    static float ShotFactorOf(GameObject template)
    {
        UnitBase unit = template != null ? template.GetComponent<UnitBase>() : null;
        return unit != null ? unit.spareTuning : 0;
    }

    float ShotDamage()
    {
        Projectile shot = projectilePrefab != null ? projectilePrefab.GetComponent<Projectile>() : null;
        return shot != null ? shot.damage : 0;
    }

    SoldierPower FromTemplate(GameObject template)
    {
        SoldierPower record = new SoldierPower();
        UnitBase unit = template != null ? template.GetComponent<UnitBase>() : null;
        UnitHealth health = template != null ? template.GetComponent<UnitHealth>() : null;
        if (unit != null)
        {
            record.burstSize = unit.burstSize;
            record.shotInterval = unit.shotInterval;
            record.shotFactor = unit.spareTuning;
        }
        if (health != null) record.health = health.Current;
        record.damage = ShotDamage();
        return record;
    }

    static string NameOf(GameObject template)
    {
        return template != null ? template.name : "a missing template";
    }

    public void ComputeMaxima()
    {
        SoldierPower[] records = new SoldierPower[6];
        float burst, interval, health;
        SoldierStorage.GetTopRankValues(out burst, out interval, out health);
        records[0].burstSize = burst;
        records[0].shotInterval = interval;
        records[0].health = health;
        records[0].shotFactor = ShotFactorOf(soldierPrefab);
        records[0].damage = ShotDamage();
        ApplyMaxBonuses(ref records[0]);
        GameObject[] specials = SpecialTemplates();
        for (int i = 0; i < specials.Length; ++i) records[i + 1] = FromTemplate(specials[i]);
        for (int i = 0; i < records.Length; ++i)
        {
            records[i].power = Simulate(records[i], i == 0 ? NameOf(soldierPrefab) : NameOf(specials[i - 1]));
            records[i].healthCopy = records[i].health;
        }
        float bestPower = 0, bestHealth = 0;
        for (int i = 1; i < records.Length; ++i)
        {
            if (records[i].power > bestPower) bestPower = records[i].power;
            if (records[i].healthCopy > bestHealth) bestHealth = records[i].healthCopy;
        }
        for (int j = 0; j < 3; ++j)
        {
            float soldiers = j + 1;
            maxPower[j] = records[0].power * soldiers + bestPower;
            maxHealth[j] = records[0].health * soldiers + bestHealth;
        }
    }

    // The best training level's bonuses, then the equipment's; the equipment's health is added.
    static void ApplyMaxBonuses(ref SoldierPower r)
    {
        GameSettings.TrainingUpgradeValues best = GameSettings.TrainingLevel7;
        r.shotInterval = r.shotInterval * (1 + best.shotInterval);
        r.shotInterval = r.shotInterval * (1 + GameSettings.EquipmentBonus1);
        r.shotFactor = r.shotFactor * (1 + best.shotFactor);
        r.shotFactor = r.shotFactor * (1 + GameSettings.EquipmentBonus2);
        r.damage = r.damage * (1 + best.damage);
        r.damage = r.damage * (1 + GameSettings.EquipmentBonus3);
        r.health = r.health * (1 + best.health);
        r.health = r.health + GameSettings.EquipmentBonus4;
        r.health = r.health + GameSettings.EquipmentBonus5;
    }

    static float T(int kind)
    {
        return PlayerPurchasedStuff.GetUpgradeBonus(kind);
    }

    static float E(int kind)
    {
        return PlayerPurchasedStuff.GetEquipmentBonus(kind);
    }

    public float GetSquadPower()
    {
        float sum = 0;
        if (SoldierStorage.Roster != null)
            foreach (SoldierStorage.SoldierData soldier in SoldierStorage.Roster)
            {
                SoldierPower r = new SoldierPower();
                r.shotInterval = soldier.shotInterval * (1 + T(1));
                r.shotInterval = r.shotInterval * (1 + E(1));
                r.shotFactor = ShotFactorOf(soldierPrefab) * (1 + T(2));
                r.shotFactor = r.shotFactor * (1 + E(2));
                r.damage = ShotDamage() * (1 + T(4));
                r.damage = r.damage * (1 + E(4));
                r.burstSize = soldier.burstSize;
                r.health = soldier.health;
                sum = sum + Simulate(r, "soldier " + soldier.id);
            }
        GameObject[] specials = SpecialTemplates();
        for (int i = 0; i < SpecialOrder.Length; ++i)
            if (PlayerPurchasedStuff.GetCount(SpecialOrder[i]) > 0)
                sum = sum + Simulate(FromTemplate(specials[i]), NameOf(specials[i]));
        return sum;
    }

    public float GetSquadHealth()
    {
        float sum = 0;
        if (SoldierStorage.Roster != null)
            foreach (SoldierStorage.SoldierData soldier in SoldierStorage.Roster)
            {
                float h = soldier.health * (1 + T(0));
                sum = sum + (h + E(5));
            }
        GameObject[] specials = SpecialTemplates();
        for (int i = 0; i < SpecialOrder.Length; ++i)
        {
            if (PlayerPurchasedStuff.GetCount(SpecialOrder[i]) <= 0) continue;
            float h = FromTemplate(specials[i]).health * (1 + T(0));
            sum = sum + (h + E(5));
        }
        return sum;
    }

    public float PreviewSquadPower(PlayerPurchasedStuff.ItemType type)
    {
        return Preview(type, true);
    }

    public float PreviewSquadHealth(PlayerPurchasedStuff.ItemType type)
    {
        return Preview(type, false);
    }

    float Preview(PlayerPurchasedStuff.ItemType type, bool power)
    {
        if (type == PlayerPurchasedStuff.ItemType.BaseItem) return 0;
        SoldierStorage.SoldierData[] roster =
            SoldierStorage.Roster != null ? (SoldierStorage.SoldierData[])SoldierStorage.Roster.Clone() : null;
        SoldierStorage.SoldierData[] reserve = SoldierStorage.Reserve != null ? SoldierStorage.Reserve.ToArray() : null;
        bool training = PlayerPurchasedStuff.GetItemClass(type) == PlayerPurchasedStuff.ItemClass.Training;
        PlayerPurchasedStuff.ItemType held = PlayerPurchasedStuff.ItemType.BaseItem;
        if (training)
        {
            for (PlayerPurchasedStuff.ItemType t = PlayerPurchasedStuff.ItemType.Training7;
                 t >= PlayerPurchasedStuff.ItemType.Training1; t--)
                if (PlayerPurchasedStuff.Has(t))
                {
                    held = t;
                    break;
                }
            ApplyTrainingLevel(type);
        }
        // Only tried out: no achievement for it.
        bool muted = PlayerPurchasedStuff.AchievementsMuted;
        PlayerPurchasedStuff.AchievementsMuted = true;
        try
        {
            PlayerPurchasedStuff.AddOne(type);
        }
        finally
        {
            PlayerPurchasedStuff.AchievementsMuted = muted;
        }
        float value = power ? GetSquadPower() : GetSquadHealth();
        if (training) ApplyTrainingLevel(held);
        PlayerPurchasedStuff.RemoveOne(type);
        SoldierStorage.Roster = roster;
        if (reserve != null && SoldierStorage.Reserve != null)
            for (int i = 0; i < reserve.Length && i < SoldierStorage.Reserve.Count; ++i)
                SoldierStorage.Reserve[i] = reserve[i];
        // The addition refilled the loot bag with the previewed bonus; it is filled again with
        // the bonus in force.
        if (training) LootTable.Refill();
        return value;
    }

    public float GetMaxPower(int n)
    {
        return maxPower[Mathf.Clamp(n, 1, 3) - 1];
    }

    public float GetMaxHealth(int n)
    {
        return maxHealth[Mathf.Clamp(n, 1, 3) - 1];
    }

    public static void ApplyTrainingLevel(PlayerPurchasedStuff.ItemType type)
    {
        switch (type)
        {
            case PlayerPurchasedStuff.ItemType.BaseItem:
                GameSettings.SetTrainingBonuses(GameSettings.TrainingLevel0);
                break;
            case PlayerPurchasedStuff.ItemType.Training1:
                GameSettings.SetTrainingBonuses(GameSettings.TrainingLevel1);
                break;
            case PlayerPurchasedStuff.ItemType.Training2:
                GameSettings.SetTrainingBonuses(GameSettings.TrainingLevel2);
                break;
            case PlayerPurchasedStuff.ItemType.Training3:
                GameSettings.SetTrainingBonuses(GameSettings.TrainingLevel3);
                break;
            case PlayerPurchasedStuff.ItemType.Training4:
                GameSettings.SetTrainingBonuses(GameSettings.TrainingLevel4);
                break;
            case PlayerPurchasedStuff.ItemType.Training5:
                GameSettings.SetTrainingBonuses(GameSettings.TrainingLevel5);
                break;
            case PlayerPurchasedStuff.ItemType.Training6:
                GameSettings.SetTrainingBonuses(GameSettings.TrainingLevel6);
                break;
            case PlayerPurchasedStuff.ItemType.Training7:
                GameSettings.SetTrainingBonuses(GameSettings.TrainingLevel7);
                break;
        }
    }
}
