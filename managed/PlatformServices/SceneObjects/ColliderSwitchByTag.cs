// Keeps only the part of a level near the squad awake: two seconds after the start it switches
// off the colliders of the level's objects (all but fourteen kinds, by tag), and then tests a
// few of them each frame against a squad soldier: within 130 units the collider goes on and an
// enemy or creature is made active, farther away both go off.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

public class ColliderSwitchByTag : MonoBehaviour
{
    const float kCollectDelay = 2.0f;  // seconds of game time

    static readonly string[] excludedTags =
    {
        GameLiterals.SquadTag, GameLiterals.SecondSquadTag, GameLiterals.ControllerTag, GameLiterals.FlowControllerTag,
        GameLiterals.SquadSpawnerTag, GameLiterals.MusicTag, GameLiterals.SpawnPointATag, GameLiterals.SpawnPointBTag,
        GameLiterals.SpawnPointCTag, GameLiterals.RetreatPointTag, GameLiterals.PickupTag, GameLiterals.GroundTag,
        GameLiterals.SlowSurfaceTag, GameLiterals.InGameMessageTag,
    };

    public GameObject[] objects;
    public GameObject player;
    public int cursor;
    public int checksPerFrame = 5;
    public float activationRadius = 130.0f;
    public bool ready;

    public static string[] ExcludedTags()
    {
        return (string[])excludedTags.Clone();
    }

    IEnumerator Start()
    {
        yield return new WaitForSeconds(kCollectDelay);
        Object[] found = Object.FindObjectsOfType(typeof(GameObject));
        GameObject[] all = new GameObject[found.Length];
        for (int i = 0; i < found.Length; ++i) all[i] = (GameObject)found[i];
        FilterObjects(all);
        ready = true;
    }

    // One pass: each candidate's collider and tag are asked for once. The tag is compared as
    // text with the excluded names, so a name the scene does not declare simply never matches
    // (asking the engine to compare with it would raise). A tag read answers with one shared
    // string per name, and most of a level's objects share a tag, so the answer for the string
    // last compared is kept: a string's text never changes, nor does the excluded list.
    public void FilterObjects(GameObject[] candidates)
    {
        List<GameObject> kept = new List<GameObject>(candidates.Length);
        string lastTag = null;
        bool lastExcluded = Excluded(null);
        foreach (GameObject o in candidates)
        {
            if (o == null) continue;
            Collider body = o.collider;
            if (body == null) continue;
            string tag = o.tag;
            if ((object)tag != (object)lastTag)
            {
                lastExcluded = Excluded(tag);
                lastTag = tag;
            }
            if (lastExcluded) continue;
            kept.Add(o);
            body.enabled = false;
        }
        objects = kept.ToArray();
    }

    static bool Excluded(string tag)
    {
        for (int i = 0; i < excludedTags.Length; ++i)
            if (tag == excludedTags[i]) return true;
        return false;
    }

    void Update()
    {
        if (!ready) return;
        if (player == null)
        {
            player = GameObject.FindWithTag(GameLiterals.SquadTag);
            if (player == null) return;
        }
        if (objects == null || objects.Length == 0) return;
        Vector3 from = player.transform.position;
        for (int i = 0; i < checksPerFrame; ++i)
        {
            if (cursor >= objects.Length) cursor = 0;
            GameObject o = objects[cursor];
            Collider body = o != null ? o.collider : null;
            if (body != null)
            {
                bool on = Vector3.Distance(from, o.transform.position) < activationRadius;
                body.enabled = on;
                EnemyUnit enemy = o.transform.GetComponent<EnemyUnit>();
                if (enemy != null)
                {
                    if (!enemy.ignoresDistanceSwitch) enemy.aiActive = on;
                }
                else
                {
                    CreatureChaser creature = o.GetComponent<CreatureChaser>();
                    if (creature != null) creature.active = on;
                }
            }
            cursor += 1;
        }
    }
}
