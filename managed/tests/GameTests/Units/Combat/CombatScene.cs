// What the battle tests share: the level's prefabs, plain units with a body and health made in
// the level (a squad soldier, an enemy), tagged props with a collider, and the removal of
// everything a test made.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;

namespace GameTests.Combat
{
    public static class CombatScene
    {
        public const float Frame = 1f / 30f;
        static readonly List<GameObject> made = new List<GameObject>();

        public static CombatPrefabs Prefabs
        {
            get { return GameObject.Find("Fixtures").GetComponent<CombatPrefabs>(); }
        }

        public static AreaDamage Area
        {
            get { return GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<AreaDamage>(); }
        }

        public static T Track<T>(T o) where T : Object
        {
            GameObject g = o as GameObject;
            if (g == null && o is Component) g = ((Component)(object)o).gameObject;
            if (g != null) made.Add(g);
            return o;
        }

        public static Transform Make(Transform prefab, Vector3 at)
        {
            return Track((Transform)Object.Instantiate(prefab, at, Quaternion.identity));
        }

        // An object with a 1 × 2 × 1 body standing on its position, tagged.
        public static GameObject Body(string name, string tag, Vector3 at)
        {
            GameObject o = new GameObject(name);
            o.tag = tag;
            o.transform.position = at;
            BoxCollider box = o.AddComponent<BoxCollider>();
            box.size = new Vector3(1, 2, 1);
            box.center = new Vector3(0, 1, 0);
            made.Add(o);
            return o;
        }

        public static T Unit<T>(string tag, Vector3 at, float health) where T : UnitBase
        {
            GameObject o = Body(typeof(T).Name, tag, at);
            UnitHealth h = o.AddComponent<UnitHealth>();
            h.Current = health;
            h.Maximum = health;
            T unit = o.AddComponent<T>();
            unit.dyingChance = 0;
            return unit;
        }

        public static SquadSoldier Soldier(Vector3 at)
        {
            return Unit<SquadSoldier>(GameLiterals.SquadTag, at, 100);
        }

        public static EnemyUnit Enemy(Vector3 at)
        {
            return Unit<EnemyUnit>(GameLiterals.EnemySoldierTag, at, 100);
        }

        public static T Prop<T>(string tag, Vector3 at) where T : Component
        {
            return Body(typeof(T).Name, tag, at).AddComponent<T>();
        }

        public static void Seconds(float s)
        {
            EngineHost.StepFrames(Mathf.CeilToInt(s / Frame - 1e-3f));
        }

        public static void Clear()
        {
            foreach (GameObject o in made)
                if (o != null) Object.Destroy(o);
            made.Clear();
            LevelStats.MissionRunning = false;
            EngineHost.StepFrames(1);
        }
    }
}
