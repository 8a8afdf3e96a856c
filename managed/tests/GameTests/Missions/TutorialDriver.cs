// The level script's tests' set-up on the scripted first level: a squad soldier put into the real
// marker and exit triggers, and target groups removed, so each step's actions can be checked
// (the level played by taps is the campaign's first-launch test).
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    public static class TutorialDriver
    {
        // The soldier walks into the object's trigger in a few short steps.
        public static void WalkTo(GameObject soldier, string name)
        {
            Vector3 goal = GameObject.Find(name).transform.position;
            Vector3 from = goal + new Vector3(-12, 0, 0);
            for (int i = 0; i <= 4; i++)
            {
                soldier.transform.position = Vector3.Lerp(from, goal, i / 4f);
                EngineHost.StepFrames(1);
            }
        }

        public static void DestroyAll(params string[] names)
        {
            foreach (string name in names) Object.Destroy(GameObject.Find(name));
            EngineHost.StepFrames(2);
        }
    }
}
