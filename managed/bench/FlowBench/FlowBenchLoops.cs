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

    // Thirty units each with a shown, idle target ring over the level's ground; with their
    // markers switched off the same rings stand still. The reference casts the two rays a ring
    // casts each frame from a loop.
    static readonly List<GameObject> units = new List<GameObject>();
    static readonly List<TargetMarker> markers = new List<TargetMarker>();

    public static int SetupMarkers(int unused)
    {
        SetupIdle(0);
        foreach (GameObject o in units) KorvaEngine.Object.Destroy(o);
        units.Clear();
        markers.Clear();
        GameObject ring = GameObject.CreatePrimitive(PrimitiveShape.Cube);
        ring.transform.localScale = new Vector3(2, 0.1f, 2);
        ring.transform.position = new Vector3(0, -50, 0);
        // The levels' rings are drawn only: a ring has no collider to move with it.
        Object.DestroyImmediate(ring.collider);
        units.Add(ring);
        for (int i = 0; i < 30; ++i)
        {
            GameObject unit = new GameObject("Marked " + i);
            unit.transform.position = new Vector3(i * 3 - 45, 0, 20);
            UnitBase body = unit.AddComponent<UnitBase>();
            body.slowPace = true;
            TargetMarker marker = unit.AddComponent<TargetMarker>();
            marker.marker = ring.transform;
            markers.Add(marker);
            units.Add(unit);
        }
        EngineHost.StepFrames(1);
        foreach (TargetMarker marker in markers) marker.Mark();
        EngineHost.StepFrames(30);
        return units.Count;
    }

    // Switches the thirty markers on (1) or off (0); a marker switched off leaves its ring shown
    // where it stands.
    public static int MarkersOn(int on)
    {
        foreach (TargetMarker marker in markers) marker.enabled = on != 0;
        return markers.Count;
    }

    public static int MarkerRays(int n)
    {
        int hits = 0;
        int ground = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
        RaycastHit hit;
        foreach (GameObject unit in units)
        {
            if (unit.GetComponent<UnitBase>() == null) continue;
            Vector3 from = unit.transform.position + new Vector3(0, 3, 0);
            if (Physics.Raycast(from, Vector3.down, out hit, 50f)) hits++;
            if (Physics.Raycast(from, Vector3.down, out hit, 50f, ground)) hits++;
        }
        return hits;
    }

    public static int MarkerFrames(int n)
    {
        EngineHost.StepFrames(n);
        return n;
    }
}
