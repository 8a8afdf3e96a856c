// Loops of the survival flow's benchmark on the survival level: the tag query its 1 s and 5 s
// checks make, with 200 or 2000 tagged objects, against a loop over a cached array of the same
// objects comparing tags; and frames of the level while a round's waves enter (spawn steps,
// entrance effects and activations in flight, the checks running) against frames with the flow
// controller switched off and nothing in flight.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;

public static class FlowBenchLoops
{
    static readonly List<GameObject> tagged = new List<GameObject>();
    static GameObject[] cached = new GameObject[0];

    static GameFlowController Flow()
    {
        return GameObject.FindWithTag(GameLiterals.FlowControllerTag).GetComponent<GameFlowController>();
    }

    public static int SetupTagged(int count)
    {
        foreach (GameObject o in tagged) KorvaEngine.Object.Destroy(o);
        tagged.Clear();
        Flow().enabled = false;
        Flow().StopAllCoroutines();
        EngineHost.StepFrames(1);
        for (int i = 0; i < count; ++i)
        {
            // Half of them carry the queried tag, as a level's enemies among its other objects.
            GameObject o = new GameObject("Tagged " + i);
            if (i % 2 == 0) o.tag = GameLiterals.EnemySoldierTag;
            tagged.Add(o);
        }
        cached = tagged.ToArray();
        EngineHost.StepFrames(1);
        return count;
    }

    public static int QueryTags(int calls)
    {
        int found = 0;
        for (int i = 0; i < calls; ++i)
            found += GameObject.FindGameObjectsWithTag(GameLiterals.EnemySoldierTag).Length;
        return found;
    }

    public static int LoopCached(int calls)
    {
        int found = 0;
        for (int i = 0; i < calls; ++i)
        {
            List<GameObject> matching = new List<GameObject>();
            foreach (GameObject o in cached)
                if (o.CompareTag(GameLiterals.EnemySoldierTag)) matching.Add(o);
            found += matching.ToArray().Length;
        }
        return found;
    }

    // The level started again and played to its first round's flow, with a large budget and no
    // living-enemy limit so that a wave enters at every spawn check (every 5 s) while the frames
    // are measured.
    public static int SetupWaves(int n)
    {
        SetupTagged(0);
        GameFlowController flow = Flow();
        flow.enabled = true;
        flow.RestartLevel();
        EngineHost.StepFrames(30 * 12);
        flow.budget = new[] { 200, 2000, 400, 300, 300 };
        flow.minEnemies = 1000;
        return n;
    }

    public static int SetupIdle(int n)
    {
        GameFlowController flow = Flow();
        flow.StopAllCoroutines();
        flow.enabled = false;
        foreach (string tag in new[] { GameLiterals.EnemySoldierTag, GameLiterals.CreatureTag })
            foreach (GameObject o in GameObject.FindGameObjectsWithTag(tag)) KorvaEngine.Object.Destroy(o);
        EngineHost.StepFrames(1);
        return n;
    }

    // Enemies are taken away as they come, so that the scene stays the size of a round's.
    public static int Frames(int n)
    {
        EngineHost.StepFrames(n);
        int living = 0;
        foreach (string tag in new[] { GameLiterals.EnemySoldierTag, GameLiterals.CreatureTag })
        {
            GameObject[] units = GameObject.FindGameObjectsWithTag(tag);
            living += units.Length;
            if (units.Length > 4)
                foreach (GameObject o in units) KorvaEngine.Object.Destroy(o);
        }
        return living;
    }
}
