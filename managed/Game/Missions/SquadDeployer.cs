// Puts the squad into a mission shortly after it starts: the specialists the player owns as
// items, then up to five roster soldiers with their own values, skins, bonuses and mission
// modifiers (or a default squad when the level was entered directly), at the deployer's child
// points. Then every enemy and weapon collects its new targets, the mission starts, the camera
// collects the squad and the deployer goes.
using System.Collections;
using KorvaEngine;
using ItemType = PlayerPurchasedStuff.ItemType;

public class SquadDeployer : MonoBehaviour
{
    public const int MaxRosterSoldiers = 5;
    public const int DefaultSquadSize = 5;
    public const int SpecialistCharges = 3;
    public const float RosterSpeedOffset = 0.07f;
    public const float SpecialistSpeedOffset = -0.14f;
    // The shop sells one of each specialist; a saved count above a whole squad's worth is damage,
    // and is cut to it (with one warning) instead of spawning without end.
    public const int MaxSpecialistsPerType = MaxRosterSoldiers;

    // The items whose value the mission is told of, in the order it is told.
    public static readonly ItemType[] ReportedItems = {
        ItemType.SpecialUnitD, ItemType.SpecialUnitA, ItemType.SpecialUnitC, ItemType.ExtraSoldier,
        ItemType.SpecialUnitE, ItemType.SpecialUnitB, ItemType.EquipmentA, ItemType.EquipmentB,
        ItemType.EquipmentC, ItemType.EquipmentD, ItemType.EquipmentE,
    };

    // The specialists in the order they are placed.
    public static readonly ItemType[] SpecialistOrder = {
        ItemType.SpecialUnitD, ItemType.SpecialUnitA, ItemType.SpecialUnitC, ItemType.SpecialUnitE,
        ItemType.SpecialUnitB,
    };

    public Transform SpawnPoints;
    public Transform SoldierPrefab;
    public Transform SpecialistPrefabType1;
    public Transform SpecialistPrefabType4;
    public Transform SpecialistPrefabType3;
    public Transform SpecialistPrefabType20;
    public Transform SpecialistPrefabType2;
    public bool DelayedStart = true;

    bool sharedPointWarned;

    void Awake()
    {
        SpawnPoints = transform;
    }

    void Start()
    {
        if (DelayedStart) StartCoroutine(DeployAfter(GameSettings.DeployDelay));
        else Deploy();
    }

    IEnumerator DeployAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        Deploy();
    }

    public void Deploy()
    {
        if (SpawnPoints == null) SpawnPoints = transform;
        ReportItems();
        int s = 0;
        foreach (ItemType type in SpecialistOrder)
        {
            int count = PlayerPurchasedStuff.GetCount(type);
            if (count > MaxSpecialistsPerType)
            {
                Debug.LogWarning(
                    string.Format(GameLiterals.SpecialistCountWarning, count, type, MaxSpecialistsPerType));
                count = MaxSpecialistsPerType;
            }
            for (int k = 0; k < count; k++)
            {
                Transform unit = Spawn(SpecialistPrefab(type));
                if (unit == null) continue;
                if (type == ItemType.SpecialUnitE) unit.name = unit.name + GameLiterals.SpecialistNameSuffix;
                PlaceUnit(unit, s);
                ApplyMissionModifier(unit, KindName(type));
                s++;
                int command = ChargeCommand(type);
                if (command >= 0) LevelStats.AddCharges(command, SpecialistCharges);
            }
        }
        SoldierStorage.SoldierData[] roster = SoldierStorage.Roster;
        if (roster != null)
        {
            for (int i = 0; i < roster.Length && i < MaxRosterSoldiers; i++)
            {
                Transform unit = Spawn(SoldierPrefab);
                if (unit == null) continue;
                PlaceRosterSoldier(unit, roster[i], i);
                SetPoint(unit, s);
                s++;
            }
        }
        if (LevelStats.DirectStart == 1)
        {
            int count = DefaultSquadCount();
            for (int j = 0; j < count; j++)
            {
                Transform unit = Spawn(SoldierPrefab);
                if (unit != null) SetPoint(unit, j);
            }
        }
        RefreshTargets();
        LevelStats.MissionRunning = true;
        LevelStats.SquadDeployed = true;
        Camera main = Camera.main;
        BattleCamera follow = main != null ? main.GetComponent<BattleCamera>() : null;
        if (follow != null) follow.CollectTargets();
        Object.Destroy(gameObject);
    }

    // The mission is told the price of every owned mission item, as the amount-A statistic.
    void ReportItems()
    {
        GameObject missionObject = UnitBase.FindTagged(GameLiterals.FlowControllerTag);
        MissionController mission = missionObject != null ? missionObject.GetComponent<MissionController>() : null;
        if (mission == null) return;
        foreach (ItemType type in ReportedItems)
            if (PlayerPurchasedStuff.Has(type))
                mission.AddSpending(GameLiterals.FirstAmountKey,
                                    ItemPriceList.GetPrice(PlayerPurchasedStuff.GetItemName(type)));
    }

    // The level descriptor's size of the level, or five without one.
    public static int DefaultSquadCount()
    {
        GameObject level = UnitBase.FindTagged(GameLiterals.LevelDescriptionTag);
        LevelDescriptor descriptor = level != null ? level.GetComponent<LevelDescriptor>() : null;
        if (descriptor == null || descriptor.levelNumber <= 0) return DefaultSquadSize;
        LevelTable.Fill();
        int index = descriptor.levelNumber - 1;
        return index < LevelTable.SquadSizes.Length ? LevelTable.SquadSizes[index] : DefaultSquadSize;
    }

    void PlaceRosterSoldier(Transform unit, SoldierStorage.SoldierData record, int i)
    {
        UnitBase unitBase = unit.GetComponent<UnitBase>();
        if (unitBase != null)
        {
            unitBase.FindSquadController();
            unitBase.burstSize = record.burstSize;
            unitBase.shotInterval = record.shotInterval;
            unitBase.ResetState();
            float offset = i == 1 ? -RosterSpeedOffset : i == 2 ? RosterSpeedOffset : 0f;
            AddSquadStateSpeed(unit, offset);
        }
        ApplySkin(unit, record.look);
        UnitHealth health = unit.GetComponent<UnitHealth>();
        if (health != null)
        {
            health.Maximum = record.health;
            health.Current = health.Maximum;
        }
        ApplyTrainingBonuses(unit);
        int rank = SoldierStorage.RankFromExperience(record.experience);
        ApplyMissionModifier(unit, ((SoldierRank)rank).ToString());
        ApplyItemBonuses(unit);
        SoldierIdentity identity = unit.GetComponent<SoldierIdentity>();
        if (identity != null)
        {
            identity.soldierId = record.id;
            identity.experience = record.experience;
            identity.rank = rank;
        }
    }

    // Every material of the body child whose name carries the skin marker takes the skin.
    public static void ApplySkin(Transform unit, int look)
    {
        Transform body = unit.Find(GameLiterals.BodyChildPath);
        Renderer shown = body != null ? body.renderer : null;
        if (shown == null) return;
        Material[] materials = shown.materials;
        Texture skin = null;
        bool loaded = false;
        foreach (Material material in materials)
        {
            if (material == null || !material.name.Contains(GameLiterals.SkinMarker)) continue;
            if (!loaded)
            {
                skin = Resources.Load(GameLiterals.SoldierSkinPrefix + look, typeof(Texture2D)) as Texture;
                loaded = true;
            }
            material.mainTexture = skin;
        }
    }

    public void PlaceUnit(Transform unit, int s)
    {
        UnitBase unitBase = unit.GetComponent<UnitBase>();
        if (unitBase != null)
        {
            unitBase.FindSquadController();
            unitBase.ResetState();
            AddSquadStateSpeed(unit, SpecialistSpeedOffset);
        }
        SetPoint(unit, s);
    }

    public void ApplyTrainingBonuses(Transform unit)
    {
        UnitBase unitBase = unit.GetComponent<UnitBase>();
        if (unitBase != null)
        {
            unitBase.shotInterval = unitBase.shotInterval * (1f + PlayerPurchasedStuff.GetUpgradeBonus(1));
            unitBase.bulletLifetime = unitBase.bulletLifetime * (1f + PlayerPurchasedStuff.GetUpgradeBonus(2));
        }
        UnitHealth health = unit.GetComponent<UnitHealth>();
        if (health != null)
        {
            health.Maximum = health.Current * (1f + PlayerPurchasedStuff.GetUpgradeBonus(0));
            health.Current = health.Maximum;
        }
    }

    public void ApplyItemBonuses(Transform unit)
    {
        UnitBase unitBase = unit.GetComponent<UnitBase>();
        if (unitBase != null)
        {
            unitBase.shotInterval = unitBase.shotInterval * (1f + PlayerPurchasedStuff.GetEquipmentBonus(1));
            unitBase.bulletLifetime = unitBase.bulletLifetime * (1f + PlayerPurchasedStuff.GetEquipmentBonus(2));
        }
        UnitHealth health = unit.GetComponent<UnitHealth>();
        if (health != null)
        {
            health.Maximum = health.Current + PlayerPurchasedStuff.GetEquipmentBonus(5);
            health.Current = health.Maximum;
        }
    }

    public void ApplyMissionModifier(Transform unit, string kindName)
    {
        UnitHealth health = unit.GetComponent<UnitHealth>();
        if (health == null) return;
        health.Maximum = health.Current + SoldierStorage.GetModifier(kindName, LevelStats.SelectedMission);
        health.Current = health.Maximum;
    }

    static void AddSquadStateSpeed(Transform unit, float offset)
    {
        Animation clips = unit.animation;
        AnimationState state = clips != null ? clips[GameLiterals.SquadAnimationState] : null;
        if (state != null) state.speed += offset;
    }

    static Transform Spawn(Transform prefab)
    {
        if (prefab == null) return null;
        return (Transform)Object.Instantiate(prefab, prefab.position, prefab.rotation);
    }

    // The unit takes the place of point s. A scene with fewer points than units puts the later
    // units on the points again from the first (with one warning) rather than failing the whole
    // deployment, which would leave the mission unstarted; without any point the deployer's own
    // place is used.
    void SetPoint(Transform unit, int s)
    {
        int points = SpawnPoints.childCount;
        Transform point;
        if (points == 0) point = SpawnPoints;
        else point = SpawnPoints.GetChild(s % points);
        if (s >= points && !sharedPointWarned)
        {
            sharedPointWarned = true;
            Debug.LogWarning(string.Format(GameLiterals.SharedSpawnPointWarning, s + 1, points));
        }
        unit.position = point.position;
        unit.rotation = point.rotation;
    }

    Transform SpecialistPrefab(ItemType type)
    {
        switch (type)
        {
            case ItemType.SpecialUnitA: return SpecialistPrefabType1;
            case ItemType.SpecialUnitB: return SpecialistPrefabType2;
            case ItemType.SpecialUnitC: return SpecialistPrefabType3;
            case ItemType.SpecialUnitD: return SpecialistPrefabType4;
            default: return SpecialistPrefabType20;
        }
    }

    // The kind name that keys the specialist's mission modifier.
    public static string KindName(ItemType type)
    {
        switch (type)
        {
            case ItemType.SpecialUnitA: return GameLiterals.SpecialUnitAKey;
            case ItemType.SpecialUnitB: return GameLiterals.SpecialUnitBKey;
            case ItemType.SpecialUnitC: return GameLiterals.SpecialUnitCKey;
            case ItemType.SpecialUnitD: return GameLiterals.SpecialUnitDKey;
            default: return GameLiterals.SpecialUnitEKey;
        }
    }

    // The special command a specialist brings three charges of; -1 for none.
    public static int ChargeCommand(ItemType type)
    {
        switch (type)
        {
            case ItemType.SpecialUnitA: return 2;
            case ItemType.SpecialUnitE: return 1;
            case ItemType.SpecialUnitB: return 0;
            default: return -1;
        }
    }

    // Every enemy and weapon in the scene looks for the new squad.
    static void RefreshTargets()
    {
        foreach (string tag in new[] { GameLiterals.EnemySoldierTag, GameLiterals.SecondEnemyTag })
            foreach (GameObject o in UnitBase.FindAllTagged(tag))
            {
                EnemyUnit enemy = o.GetComponent<EnemyUnit>();
                if (enemy != null) enemy.RebuildTargets();
            }
        foreach (GameObject o in UnitBase.FindAllTagged(GameLiterals.SimpleUnitTag))
        {
            SimpleUnit unit = o.GetComponent<SimpleUnit>();
            if (unit != null) unit.RebuildTargets();
        }
        foreach (string tag in new[] { GameLiterals.FirstWeaponTag, GameLiterals.SecondWeaponTag })
            foreach (GameObject o in UnitBase.FindAllTagged(tag))
            {
                TurretBase weapon = o.GetComponent<TurretBase>();
                if (weapon != null) weapon.RefreshTargets();
            }
        foreach (GameObject o in UnitBase.FindAllTagged(GameLiterals.FirstScriptedUnitTag))
        {
            ScriptedUnit unit = o.GetComponent<ScriptedUnit>();
            if (unit != null) unit.RebuildLists();
        }
    }
}
