// Loops of the battle's benchmark on the battle's test level (bench/combat): one blast over 200
// tagged objects of the sixteen groups against the same bounds look-ups and the four tag searches
// from a bare loop; a chain of 10 charges among them against the bare loop's work per charge; one particle check of a
// flame of 500 particles against 6 soldiers against a bare loop over the same particles and positions; and frames of a
// battle (30 enemies, 6 soldiers, 4 turrets firing, a flame, a mud area, a medic) against frames of the empty level.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;

namespace GameTests.Combat
{
    public static class CombatBenchLoops
    {
        static readonly List<GameObject> made = new List<GameObject>();
        static Transform centre;
        static GameObject[] fromArrays = new GameObject[0];
        static ParticleProximityTrigger flame;
        static readonly ParticleSystem.Particle[] read = new ParticleSystem.Particle[1000];
        static GameObject[] soldiers = new GameObject[0];
        public static float sink;

        static readonly string[] GroupTags = {
            GameLiterals.SquadTag,
            GameLiterals.EnemySoldierTag,
            GameLiterals.FirstScriptedUnitTag,
            GameLiterals.SecondScriptedUnitTag,
            GameLiterals.ObjectiveTag,
            GameLiterals.FirstStrikeEffectTag,
            GameLiterals.SecondStrikeEffectTag,
            GameLiterals.FirstStructureTag,
            GameLiterals.SecondStructureTag,
            GameLiterals.CreatureTag,
            GameLiterals.SecondEnemyTag,
            GameLiterals.SharedTargetTag,
            GameLiterals.DestructiblePropTag,
            GameLiterals.ExplosivePropTag,
            GameLiterals.RecordedObjectTag,
            GameLiterals.ObstacleTag,
        };

        static void Clear()
        {
            foreach (GameObject o in made)
                if (o != null) Object.Destroy(o);
            made.Clear();
            LevelStats.MissionRunning = false;
            EngineHost.StepFrames(1);
        }

        static GameObject Keep(GameObject o)
        {
            made.Add(o);
            return o;
        }

        // 200 bodies spread over the sixteen groups, out of the blast's reach, so every call
        // measures and none damages.
        public static int SetupBlast(int count)
        {
            Clear();
            GameObject.Find("Main Camera").camera.enabled = false;
            for (int i = 0; i < count; ++i)
            {
                Keep(CombatScene.Body("Target " + i, GroupTags[i % GroupTags.Length], new Vector3(-150 + i, 0, 150)));
            }
            List<GameObject> kept = new List<GameObject>();
            string[] searched = { GameLiterals.SquadTag, GameLiterals.EnemySoldierTag,
                                  GameLiterals.SecondStrikeEffectTag, GameLiterals.CreatureTag };
            foreach (GameObject o in made)
                if (System.Array.IndexOf(searched, o.tag) < 0) kept.Add(o);
            fromArrays = kept.ToArray();
            centre = Keep(new GameObject("Blast Centre")).transform;
            centre.position = new Vector3(0, 1, -150);
            EngineHost.StepFrames(1);
            return count;
        }

        public static int Blasts(int count)
        {
            AreaDamage area = CombatScene.Area;
            for (int i = 0; i < count; ++i) area.Apply(centre, null, 4, 10, 4, 0, 0, false, 0);
            return count;
        }

        // The floor: the four tag searches and every body's collider and bounds look-up, the
        // bodies of the other groups kept in an array beforehand.
        public static int BareBlasts(int count)
        {
            Vector3 at = centre.position;
            string[] searched = { GameLiterals.SquadTag, GameLiterals.EnemySoldierTag,
                                  GameLiterals.SecondStrikeEffectTag, GameLiterals.CreatureTag };
            for (int k = 0; k < count; ++k)
            {
                foreach (string tag in searched)
                    foreach (GameObject o in GameObject.FindGameObjectsWithTag(tag))
                        sink += Vector3.Distance(at, o.collider.ClosestPointOnBounds(at));
                foreach (GameObject o in fromArrays) sink += Vector3.Distance(at, o.collider.ClosestPointOnBounds(at));
            }
            return count;
        }

        static Transform[] charges = new Transform[0];

        // The 200 bodies out of reach and a row of charges 4.7 apart (below the chain reach of a
        // blast of inner radius 4), on a long fuse so that none goes off by itself.
        public static int SetupChain(int count)
        {
            SetupBlast(200);
            charges = new Transform[count];
            for (int i = 0; i < count; ++i)
            {
                GameObject charge = Keep(CombatScene.Body("Charge " + i, GameLiterals.SecondStrikeEffectTag,
                                                          new Vector3(-20 + 4.7f * i, 0, -150)));
                charge.AddComponent<StrikeEffect>().fuseTime = 1e6f;
                charges[i] = charge.transform;
            }
            EngineHost.StepFrames(1);
            return count;
        }

        // One chain: the blast of each charge in turn, each handing the next its delayed strike;
        // the strikes waiting on the area damage are dropped before the next chain.
        public static int Chains(int count)
        {
            AreaDamage area = CombatScene.Area;
            for (int k = 0; k < count; ++k)
            {
                foreach (Transform charge in charges) area.Apply(charge, charge, 4, 10, 4, 0, 0, false, 0);
                area.StopAllCoroutines();
            }
            return count;
        }

        // The floor of a chain: each charge's four tag searches and bounds look-ups of the bodies
        // of the other groups, as one blast's floor per charge.
        public static int BareChains(int count)
        {
            string[] searched = { GameLiterals.SquadTag, GameLiterals.EnemySoldierTag,
                                  GameLiterals.SecondStrikeEffectTag, GameLiterals.CreatureTag };
            for (int k = 0; k < count; ++k)
                foreach (Transform charge in charges)
                {
                    Vector3 at = charge.position;
                    foreach (string tag in searched)
                        foreach (GameObject o in GameObject.FindGameObjectsWithTag(tag))
                            sink += Vector3.Distance(at, o.collider.ClosestPointOnBounds(at));
                    foreach (GameObject o in fromArrays)
                        sink += Vector3.Distance(at, o.collider.ClosestPointOnBounds(at));
                }
            return count;
        }

        // A flame of 500 resting particles and 6 soldiers out of its reach.
        public static int SetupFlame(int particles)
        {
            Clear();
            GameObject.Find("Main Camera").camera.enabled = false;
            Transform t = CombatScene.Make(CombatScene.Prefabs.flame, new Vector3(0, 0, -100));
            made.Add(t.gameObject);
            ParticleSystem system = t.particleSystem;
            system.Play();
            while (system.particleCount < particles) EngineHost.StepFrames(1);
            system.Pause();
            soldiers = new GameObject[6];
            for (int i = 0; i < soldiers.Length; ++i)
                soldiers[i] = Keep(CombatScene.Soldier(new Vector3(10 + 2 * i, 0, -100)).gameObject);
            flame = t.GetComponent<ParticleProximityTrigger>();
            flame.soldiers = soldiers;
            flame.SetOwner(CombatScene.Unit<EnemyHeavyUnit>(GameLiterals.EnemySoldierTag, new Vector3(0, 0, -80), 100));
            made.Add(flame.owner.gameObject);
            flame.timer = 1e9f;
            EngineHost.StepFrames(1);
            return system.particleCount;
        }

        public static int FlameChecks(int count)
        {
            for (int i = 0; i < count; ++i) flame.CheckParticles();
            return count;
        }

        public static int BareFlameChecks(int count)
        {
            ParticleSystem system = flame.particleSystem;
            Vector3[] places = new Vector3[soldiers.Length];
            for (int k = 0; k < count; ++k)
            {
                int n = system.GetParticles(read);
                for (int j = 0; j < soldiers.Length; ++j) places[j] = soldiers[j].transform.position;
                for (int i = 0; i < n; ++i)
                {
                    Vector3 at = read[i].position;
                    for (int j = 0; j < places.Length; ++j)
                        if (Vector3.Distance(places[j], at) <= 3.0f) sink += 1;
                }
            }
            return count;
        }

        // 30 enemies, 6 soldiers with a medic, two machine guns and two mortars firing at them, a
        // flame, a mud area; soldiers and enemies cannot die.
        public static int SetupBattle(int enemies)
        {
            Clear();
            GameObject.Find("Main Camera").camera.enabled = false;
            LevelStats.MissionRunning = true;
            for (int i = 0; i < 6; ++i)
            {
                SquadSoldier s = CombatScene.Soldier(new Vector3(-15 + 6 * i, 0, 0));
                s.GetComponent<UnitHealth>().Current = 1e9f;
                if (i == 0) s.gameObject.AddComponent<SquadMedic>();
                made.Add(s.gameObject);
            }
            for (int i = 0; i < enemies; ++i)
            {
                EnemyUnit e = CombatScene.Enemy(new Vector3(-45 + 3 * i, 0, 30));
                e.GetComponent<UnitHealth>().Current = 1e9f;
                made.Add(e.gameObject);
            }
            for (int i = 0; i < 2; ++i)
            {
                made.Add(CombatScene.Make(CombatScene.Prefabs.gunnerPost, new Vector3(-20 + 40 * i, 0, 25)).gameObject);
                made.Add(CombatScene.Make(CombatScene.Prefabs.mortar, new Vector3(-10 + 20 * i, 0, 35)).gameObject);
            }
            GameObject mud = Keep(CombatScene.Body("Mud", GameLiterals.SlowSurfaceTag, new Vector3(0, 0, 0)));
            mud.collider.isTrigger = true;
            mud.AddComponent<SlowSurfaceArea>();
            EngineHost.StepFrames(30);
            return enemies;
        }

        public static int SetupEmpty(int unused)
        {
            Clear();
            GameObject.Find("Main Camera").camera.enabled = false;
            return 0;
        }

        public static int Frames(int count)
        {
            EngineHost.StepFrames(count);
            return count;
        }
    }
}
