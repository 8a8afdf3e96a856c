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
        plainSteps = null;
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

    // The same-work reference of the markers' share: a plain behaviour steps the thirty idle rings
    // from one loop in the frame's update, with the markers switched off. Its step is the rings'
    // idle step written out (the same checks, rays, placement, spin and pulse), on arrays taken
    // from the markers; PlainRingsAgree checks it against the markers' own step.
    static PlainRingSteps plainSteps;

    public static int PlainRingsOn(int on)
    {
        if (plainSteps == null)
        {
            plainSteps = new GameObject("Plain ring steps").AddComponent<PlainRingSteps>();
            units.Add(plainSteps.gameObject);
            plainSteps.rings = PlainRings.From(markers);
        }
        plainSteps.enabled = on != 0;
        return markers.Count;
    }

    // 0 when a frame of the markers' own step and the plain step from the same rings and the same
    // frame time leave the rings, their holders and their pulses bit for bit alike; else the count
    // of rings that differ. The plain step runs on copies of the rings' transforms.
    public static int PlainRingsAgree(int unused)
    {
        MarkersOn(1);
        EngineHost.StepFrames(1);
        PlainRings copies = PlainRings.From(markers);
        var made = new List<GameObject>();
        for (int i = 0; i < copies.count; ++i)
        {
            GameObject holder = new GameObject("Ring holder copy");
            GameObject ring = new GameObject("Ring copy");
            holder.transform.position = copies.holders[i].position;
            holder.transform.rotation = copies.holders[i].rotation;
            ring.transform.parent = holder.transform;
            ring.transform.localPosition = copies.rings[i].localPosition;
            ring.transform.localRotation = copies.rings[i].localRotation;
            ring.transform.localScale = copies.rings[i].localScale;
            copies.holders[i] = holder.transform;
            copies.rings[i] = ring.transform;
            made.Add(holder);
        }
        EngineHost.StepFrames(1);
        MarkersOn(0);
        copies.Step(Time.deltaTime);
        int differ = 0;
        for (int i = 0; i < copies.count; ++i)
        {
            TargetMarker m = markers[i];
            if (!Same(m.marker.localScale, copies.rings[i].localScale) ||
                !Same(m.marker.localRotation, copies.rings[i].localRotation) ||
                !Same(m.holder.transform.position, copies.holders[i].position) ||
                !Same(m.holder.transform.rotation, copies.holders[i].rotation) ||
                !Same(m.scale, copies.scales[i]) || m.pulseShrinking != copies.shrinking[i])
                ++differ;
        }
        foreach (GameObject o in made) KorvaEngine.Object.DestroyImmediate(o);
        return differ;
    }

    static bool Same(float a, float b)
    {
        return System.BitConverter.ToInt32(System.BitConverter.GetBytes(a), 0) ==
               System.BitConverter.ToInt32(System.BitConverter.GetBytes(b), 0);
    }

    static bool Same(Vector3 a, Vector3 b)
    {
        return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z);
    }

    static bool Same(Quaternion a, Quaternion b)
    {
        return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z) && Same(a.w, b.w);
    }
}

// The idle target rings' state as plain arrays, and their frame step written out in one loop.
public class PlainRings
{
    public int count;
    public Transform[] targets, rings, holders;
    public UnitBase[] units;
    public MissionController[] missions;
    public Vector3[] scales, holderAt, alignedNormal;
    public bool[] shrinking, aligned;
    public float[] heightOffset, baseScale, pulseMinScale, spinSpeed, pulseSpeed;
    public int groundMask;

    public static PlainRings From(List<TargetMarker> markers)
    {
        int n = markers.Count;
        PlainRings r = new PlainRings();
        r.count = n;
        r.targets = new Transform[n];
        r.rings = new Transform[n];
        r.holders = new Transform[n];
        r.units = new UnitBase[n];
        r.missions = new MissionController[n];
        r.scales = new Vector3[n];
        r.holderAt = new Vector3[n];
        r.alignedNormal = new Vector3[n];
        r.shrinking = new bool[n];
        r.aligned = new bool[n];
        r.heightOffset = new float[n];
        r.baseScale = new float[n];
        r.pulseMinScale = new float[n];
        r.spinSpeed = new float[n];
        r.pulseSpeed = new float[n];
        r.groundMask = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
        for (int i = 0; i < n; ++i)
        {
            TargetMarker m = markers[i];
            r.targets[i] = m.target;
            r.rings[i] = m.marker;
            r.holders[i] = m.holder.transform;
            r.units[i] = m.unit;
            r.missions[i] = m.mission;
            r.scales[i] = m.scale;
            r.holderAt[i] = r.holders[i].position;
            r.shrinking[i] = m.pulseShrinking;
            r.heightOffset[i] = m.heightOffset;
            r.baseScale[i] = m.baseScale;
            r.pulseMinScale[i] = m.pulseMinScale;
            r.spinSpeed[i] = m.idleSpinSpeed;
            r.pulseSpeed[i] = m.pulseSpeed;
        }
        return r;
    }

    public void Step(float dt)
    {
        RaycastHit hit;
        for (int i = 0; i < count; ++i)
        {
            UnitBase unit = units[i];
            if ((unit != null && unit.dead && !unit.dying) || (missions[i] != null && missions[i].IsEnded()))
                continue;
            Vector3 at = targets[i].position;
            Vector3 from = at + new Vector3(0, 3f, 0);
            if (unit != null && unit.slowPace && Physics.Raycast(from, Vector3.down, out hit, 50f) &&
                hit.collider.gameObject.CompareTag(GameLiterals.SlowSurfaceTag))
                PlaceOn(i, hit);
            else if (!Physics.Raycast(from, Vector3.down, out hit, 50f, groundMask))
                MoveHolder(i, at);
            else if (at.y - hit.point.y <= 0.5f)
                PlaceOn(i, hit);
            else
            {
                MoveHolder(i, at + new Vector3(0, heightOffset[i], 0));
                holders[i].rotation = targets[i].rotation;
                aligned[i] = false;
            }
            rings[i].Rotate(0, spinSpeed[i] * dt, 0);
            float x = scales[i].x;
            if (!shrinking[i])
            {
                x += pulseSpeed[i] * dt;
                if (x >= baseScale[i])
                {
                    x = baseScale[i];
                    shrinking[i] = true;
                }
            }
            else
            {
                x -= pulseSpeed[i] * dt;
                if (x <= pulseMinScale[i])
                {
                    x = pulseMinScale[i];
                    shrinking[i] = false;
                }
            }
            scales[i].x = scales[i].z = x;
            rings[i].localScale = scales[i];
        }
    }

    void MoveHolder(int i, Vector3 at)
    {
        if (at == holderAt[i]) return;
        holderAt[i] = at;
        holders[i].position = at;
    }

    void PlaceOn(int i, RaycastHit hit)
    {
        MoveHolder(i, hit.point + new Vector3(0, heightOffset[i], 0));
        Vector3 normal = hit.normal;
        if (aligned[i] && normal == alignedNormal[i]) return;
        holders[i].rotation = Quaternion.FromToRotation(Vector3.up, normal);
        aligned[i] = true;
        alignedNormal[i] = normal;
    }
}

public class PlainRingSteps : MonoBehaviour
{
    public PlainRings rings;

    void Update()
    {
        if (rings != null) rings.Step(Time.deltaTime);
    }
}
