// Plays the scripted first level as a player would: a squad soldier walks into the real marker
// and exit triggers, the target groups are destroyed, and the outside callers of the level's
// steps (the support bought, the bonus picked up, the briefing closed) come at their steps.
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

        // Every step from the first marker through the exit; the level is won at the end.
        public static void PlayToTheExit(LevelSceneScript level, GameObject soldier)
        {
            WalkTo(soldier, "Marker1");
            WalkTo(soldier, "Marker2");
            DestroyAll("TargetA1", "TargetA2");
            WalkTo(soldier, "Marker3");
            level.NextStep();  // the support bought from the menu
            level.NextStep();  // the bonus picked up
            WalkTo(soldier, "Marker4");
            DestroyAll("TargetB1", "TargetB2");
            WalkTo(soldier, "Marker5");
            DestroyAll("TargetC1", "TargetC2");
            WalkTo(soldier, "Marker6");
            DestroyAll("TargetD1");
            WalkTo(soldier, "Marker7");
            Assert.AreEqual(13, level.Step, "every marker and group on the way");
            level.NextStep();  // the briefing closed
            WalkTo(soldier, GameLiterals.MissionObjectName);
        }
    }
}
