// Loops of the squad's arrival: one deployment of five roster soldiers and two specialists into a
// scene with 50 enemies (each refreshes its targets), against as many plain copies of a cube;
// and the distinct name picks of seven soldiers over one ten-name list, counted in draws.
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

    static Transform Template(string name, bool specialist)
    {
        GameObject o = new GameObject(name);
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
