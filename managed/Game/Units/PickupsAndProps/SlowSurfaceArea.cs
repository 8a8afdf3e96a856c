// The slow-surface area (mud or water): units entering its trigger go at their slow pace, leaving
// it at their normal pace, and its wading loop plays while a squad soldier walks on it, checked
// every half second. The loop is paused with the game.
using KorvaEngine;

public class SlowSurfaceArea : MonoBehaviour
{
    public GameObject[] soldiers = new GameObject[0];
    public AudioClip loopClip;
    public bool initialized;
    public float interval = 0.5f;
    public float timer;
    public bool playing;

    AudioSource loop;

    void Start()
    {
        loop = gameObject.AddComponent<AudioSource>();
        loop.clip = loopClip;
        loop.loop = true;
        loop.playOnAwake = false;
        loop.Pause();
    }

    void OnTriggerEnter(Collider other)
    {
        UnitBase unit = other.GetComponent<UnitBase>();
        if (unit != null) unit.SetSlowPace();
    }

    void OnTriggerExit(Collider other)
    {
        UnitBase unit = other.GetComponent<UnitBase>();
        if (unit != null) unit.SetNormalPace();
    }

    void Update()
    {
        if (!initialized)
        {
            if (!LevelStats.MissionRunning) return;
            initialized = true;
            soldiers = UnitBase.FindAllTagged(GameLiterals.SquadTag);
        }
        timer -= Time.deltaTime;
        if (timer <= 0)
        {
            timer = interval;
            Scan();
        }
        if (loop == null) return;
        if (PauseController.paused)
        {
            if (loop.isPlaying) loop.Pause();
            return;
        }
        if (playing && !loop.isPlaying)
            loop.Play();
        else if (!playing && loop.isPlaying)
            loop.Pause();
    }

    // The last soldier looked at decides, unless a wading one ends the scan first.
    void Scan()
    {
        foreach (GameObject o in soldiers)
        {
            SquadSoldier soldier = o != null ? o.GetComponent<SquadSoldier>() : null;
            if (soldier == null)
            {
                playing = false;
                continue;
            }
            if (soldier.moving && soldier.slowPace)
            {
                playing = true;
                return;
            }
            playing = false;
        }
    }

    // Into the first entry that is empty or holds a dead soldier; with none free it is not kept.
    public void AddSoldier(GameObject joined)
    {
        if (!initialized) return;
        for (int i = 0; i < soldiers.Length; ++i)
        {
            UnitBase held = soldiers[i] != null ? soldiers[i].GetComponent<UnitBase>() : null;
            if (soldiers[i] != null && held != null && !held.dead) continue;
            soldiers[i] = joined;
            return;
        }
    }
}
