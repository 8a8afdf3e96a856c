// Loops of the squad's arrival: one deployment of five roster soldiers and two specialists into a
// scene with 50 enemies (each refreshes its targets), against the same deployment in plain code
// and as many plain copies of a cube; and the distinct name picks of seven soldiers over one
// ten-name list, counted in draws.
using System;
using KorvaEngine;
using KorvaTestHost;
using ItemType = PlayerPurchasedStuff.ItemType;
using Object = KorvaEngine.Object;

public static partial class MissionsBenchLoops
{
    const int Enemies = 50;
    const int DeployedUnits = 7;

    static Transform soldierTemplate;
    static Transform specialistTemplate;
    static GameObject cubeTemplate;
    static ResourceLoader names;

    // The templates carry the squad's tag, as the game's soldier prefabs do: untagged, their
    // copies were never found by the clean-up (each round left seven units behind) nor by the
    // enemies, whose target refresh then found no squad.
    static Transform Template(string name, bool specialist)
    {
        GameObject o = new GameObject(name);
        o.tag = GameLiterals.SquadTag;
        o.transform.position = new Vector3(-1000, 0, -1000);
        o.AddComponent<UnitBase>();
        o.AddComponent<UnitHealth>().Current = 40;
        if (!specialist) o.AddComponent<SoldierIdentity>();
        return o.transform;
    }

    // The templates, the roster of five, two owned specialists and the 50 enemies.
    public static long SetUpDeploy(int n)
    {
        if (soldierTemplate != null) return 0;
        PlayerPurchasedStuff.Init();
        ItemPriceList.Build();
        soldierTemplate = Template("Soldier Template", false);
        specialistTemplate = Template("Specialist Template", true);
        cubeTemplate = new GameObject("Cube Template");
        cubeTemplate.AddComponent<MeshFilter>();
        cubeTemplate.AddComponent<MeshRenderer>();
        cubeTemplate.transform.position = new Vector3(-1000, 0, -1000);
        SoldierStorage.SoldierData[] roster = new SoldierStorage.SoldierData[5];
        for (int i = 0; i < roster.Length; i++)
        {
            roster[i].id = i + 1;
            roster[i].name = "Soldier " + (i + 1);
            roster[i].experience = 2500 * i;
            roster[i].look = i + 1;
            SoldierStorage.ApplyRankValues(ref roster[i]);
        }
        SoldierStorage.Roster = roster;
        PlayerPurchasedStuff.Counts[ItemType.SpecialUnitA] = 2;
        LevelStats.DirectStart = 0;
        for (int i = 0; i < Enemies; i++)
        {
            GameObject enemy = new GameObject("Bench Enemy");
            enemy.tag = GameLiterals.EnemySoldierTag;
            enemy.transform.position = new Vector3(200 + i, 0, 0);
            enemy.AddComponent<EnemyUnit>();
        }
        EngineHost.StepFrames(1);
        return 0;
    }

    // One deployment: a deployer with seven points places the squad; the squad and the deployer
    // are removed by DeployCleanup, outside the timing.
    public static long DeployOnce(int n)
    {
        long before = Allocated();
        GameObject holder = new GameObject("Bench Deployer");
        for (int i = 0; i < DeployedUnits; i++)
        {
            GameObject point = new GameObject("Point");
            point.transform.parent = holder.transform;
            point.transform.localPosition = new Vector3(4 * i, 0, 0);
        }
        SquadDeployer deployer = holder.AddComponent<SquadDeployer>();
        deployer.SoldierPrefab = soldierTemplate;
        deployer.SpecialistPrefabType1 = specialistTemplate;
        deployer.Deploy();
        return Allocated() - before;
    }

    // The same number of plain copies of a cube, with the same seven points made.
    public static long PlainCopies(int n)
    {
        long before = Allocated();
        GameObject holder = new GameObject("Bench Deployer");
        for (int i = 0; i < DeployedUnits; i++)
        {
            GameObject point = new GameObject("Point");
            point.transform.parent = holder.transform;
            point.transform.localPosition = new Vector3(4 * i, 0, 0);
            GameObject copy =
                (GameObject)Object.Instantiate(cubeTemplate, point.transform.position, point.transform.rotation);
            copy.name = "Bench Copy";
        }
        Object.Destroy(holder);
        return Allocated() - before;
    }

    // The same deployment in plain code on the same templates and points: the mission's item
    // report, the owned specialists (copy, place, reset, speed, mission modifier, charges), the
    // roster soldiers (copy, values, reset, speed, skin, health, training, rank modifier, item
    // bonuses, identity, place), every enemy, weapon and scripted unit collecting its targets, the
    // mission flags and the camera's squad. No deployer component is made.
    static void PlainHealth(Transform unit, float maximum)
    {
        UnitHealth health = unit.GetComponent<UnitHealth>();
        if (health == null) return;
        health.Maximum = maximum;
        health.Current = health.Maximum;
    }

    static void PlainSpeed(Transform unit, float offset)
    {
        Animation clips = unit.animation;
        AnimationState state = clips != null ? clips[GameLiterals.SquadAnimationState] : null;
        if (state != null) state.speed += offset;
    }

    static void PlainModifier(Transform unit, string kindName)
    {
        UnitHealth health = unit.GetComponent<UnitHealth>();
        if (health != null)
            PlainHealth(unit, health.Current + SoldierStorage.GetModifier(kindName, LevelStats.SelectedMission));
    }

    static void PlainPoint(Transform points, Transform unit, int s)
    {
        Transform point = points.GetChild(s % points.childCount);
        unit.position = point.position;
        unit.rotation = point.rotation;
    }

    public static long PlainDeploy(int n)
    {
        long before = Allocated();
        GameObject holder = new GameObject("Bench Deployer");
        for (int i = 0; i < DeployedUnits; i++)
        {
            GameObject point = new GameObject("Point");
            point.transform.parent = holder.transform;
            point.transform.localPosition = new Vector3(4 * i, 0, 0);
        }
        Transform points = holder.transform;
        GameObject missionObject = UnitBase.FindTagged(GameLiterals.FlowControllerTag);
        MissionController mission = missionObject != null ? missionObject.GetComponent<MissionController>() : null;
        if (mission != null)
            foreach (ItemType type in SquadDeployer.ReportedItems)
                if (PlayerPurchasedStuff.Has(type))
                    mission.AddSpending(GameLiterals.FirstAmountKey,
                                        ItemPriceList.GetPrice(PlayerPurchasedStuff.GetItemName(type)));
        int s = 0;
        foreach (ItemType type in SquadDeployer.SpecialistOrder)
        {
            int count = Math.Min(PlayerPurchasedStuff.GetCount(type), SquadDeployer.MaxSpecialistsPerType);
            Transform prefab = type == ItemType.SpecialUnitA ? specialistTemplate : null;
            for (int k = 0; k < count && prefab != null; k++)
            {
                Transform unit = (Transform)Object.Instantiate(prefab, prefab.position, prefab.rotation);
                UnitBase unitBase = unit.GetComponent<UnitBase>();
                unitBase.FindSquadController();
                unitBase.ResetState();
                PlainSpeed(unit, SquadDeployer.SpecialistSpeedOffset);
                PlainPoint(points, unit, s);
                PlainModifier(unit, SquadDeployer.KindName(type));
                s++;
                int command = SquadDeployer.ChargeCommand(type);
                if (command >= 0) LevelStats.AddCharges(command, SquadDeployer.SpecialistCharges);
            }
        }
        SoldierStorage.SoldierData[] roster = SoldierStorage.Roster;
        for (int i = 0; i < roster.Length && i < SquadDeployer.MaxRosterSoldiers; i++)
        {
            SoldierStorage.SoldierData record = roster[i];
            Transform unit = (Transform)Object.Instantiate(soldierTemplate, soldierTemplate.position,
                                                           soldierTemplate.rotation);
            UnitBase unitBase = unit.GetComponent<UnitBase>();
            unitBase.FindSquadController();
            unitBase.burstSize = record.burstSize;
            unitBase.shotInterval = record.shotInterval;
            unitBase.ResetState();
            PlainSpeed(unit, i == 1 ? -SquadDeployer.RosterSpeedOffset : i == 2 ? SquadDeployer.RosterSpeedOffset : 0f);
            SquadDeployer.ApplySkin(unit, record.look);
            PlainHealth(unit, record.health);
            unitBase.shotInterval = unitBase.shotInterval * (1f + PlayerPurchasedStuff.GetUpgradeBonus(1));
            unitBase.bulletLifetime = unitBase.bulletLifetime * (1f + PlayerPurchasedStuff.GetUpgradeBonus(2));
            UnitHealth health = unit.GetComponent<UnitHealth>();
            PlainHealth(unit, health.Current * (1f + PlayerPurchasedStuff.GetUpgradeBonus(0)));
            int rank = SoldierStorage.RankFromExperience(record.experience);
            PlainModifier(unit, ((SoldierRank)rank).ToString());
            unitBase.shotInterval = unitBase.shotInterval * (1f + PlayerPurchasedStuff.GetEquipmentBonus(1));
            unitBase.bulletLifetime = unitBase.bulletLifetime * (1f + PlayerPurchasedStuff.GetEquipmentBonus(2));
            PlainHealth(unit, health.Current + PlayerPurchasedStuff.GetEquipmentBonus(5));
            SoldierIdentity identity = unit.GetComponent<SoldierIdentity>();
            identity.soldierId = record.id;
            identity.experience = record.experience;
            identity.rank = rank;
            PlainPoint(points, unit, s);
            s++;
        }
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
        LevelStats.MissionRunning = true;
        LevelStats.SquadDeployed = true;
        Camera main = Camera.main;
        BattleCamera follow = main != null ? main.GetComponent<BattleCamera>() : null;
        if (follow != null) follow.CollectTargets();
        Object.Destroy(holder);
        return Allocated() - before;
    }

    // What a deployment left: each placed unit (name, place, turn, firing values, health,
    // identity) in the order the scene lists them, the charges, the mission flags and each
    // enemy's targets.
    static string DeployedState()
    {
        var text = new System.Text.StringBuilder();
        foreach (GameObject unit in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
        {
            if (unit.transform == soldierTemplate || unit.transform == specialistTemplate) continue;
            UnitBase unitBase = unit.GetComponent<UnitBase>();
            UnitHealth health = unit.GetComponent<UnitHealth>();
            SoldierIdentity identity = unit.GetComponent<SoldierIdentity>();
            Vector3 at = unit.transform.position;
            Quaternion turn = unit.transform.rotation;
            text.Append(unit.name);
            foreach (float value in new[] { at.x, at.y, at.z, turn.x, turn.y, turn.z, turn.w, unitBase.shotInterval,
                                            unitBase.bulletLifetime, health.Maximum, health.Current })
                text.Append(' ').Append(value.ToString("R"));
            text.Append(' ').Append(unitBase.burstSize);
            if (identity != null)
                text.AppendFormat(" id {0} {1} {2}", identity.soldierId, identity.experience, identity.rank);
            text.Append('\n');
        }
        for (int i = 0; i < LevelStats.ChargeCounts.Length; i++) text.Append(LevelStats.ChargeCounts[i]).Append(' ');
        text.Append(LevelStats.MissionRunning).Append(' ').Append(LevelStats.SquadDeployed).Append('\n');
        foreach (GameObject o in UnitBase.FindAllTagged(GameLiterals.EnemySoldierTag))
        {
            EnemyUnit enemy = o.GetComponent<EnemyUnit>();
            if (enemy == null) continue;
            foreach (GameObject target in enemy.targets) text.Append(target != null ? target.name : "-").Append(',');
            text.Append('\n');
        }
        return text.ToString();
    }

    // Before the plain deployment is timed: ours and the plain code deploy from the same state
    // and random seed, and must leave the same units, charges, flags and targets.
    public static long CheckPlainDeploy(int n)
    {
        SetUpDeploy(0);
        DeployCleanup(0);
        KorvaEngine.Random.seed = 2026;
        DeployOnce(0);
        string ours = DeployedState();
        DeployCleanup(0);
        KorvaEngine.Random.seed = 2026;
        PlainDeploy(0);
        string plain = DeployedState();
        DeployCleanup(0);
        if (ours != plain || ours.IndexOf(" id ", StringComparison.Ordinal) < 0)
            throw new Exception("the plain deployment differs from ours:\n" + plain + "against\n" + ours);
        return 0;
    }

    // Removes what a round placed and lets the deferred destruction run.
    public static long DeployCleanup(int n)
    {
        foreach (GameObject unit in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
            if (unit.transform != soldierTemplate && unit.transform != specialistTemplate) Object.Destroy(unit);
        foreach (Object o in Object.FindObjectsOfType(typeof(GameObject)))
        {
            GameObject go = (GameObject)o;
            if (go.name == "Bench Copy") Object.Destroy(go);
        }
        LevelStats.Reset();
        EngineHost.StepFrames(1);
        return 0;
    }

    // Seven soldiers over one list of ten names: the draws one naming takes (n rounds), returned
    // as their total.
    public static long NamePicks(int n)
    {
        if (names == null)
        {
            GameObject host = new GameObject("Bench Names");
            names = host.AddComponent<ResourceLoader>();
            string[] list = { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J" };
            for (int i = 0; i < DeployedUnits; i++)
            {
                GameObject unit = new GameObject("Bench Named");
                unit.AddComponent<UnitBase>().idleClipNames = list;
                names.AddUnit(unit.transform);
            }
        }
        long draws = 0;
        for (int i = 0; i < n; i++)
        {
            names.FinishUnits();
            draws += names.draws;
        }
        return draws;
    }
}
