// The relay a destructible prop fires when it breaks, once: the listed followers start following,
// the mission runs its check, and the listed spawners spawn.
using KorvaEngine;

public class OneShotEventRelay : MonoBehaviour
{
    public GameObject[] scriptedUnits = new GameObject[0];
    public GameObject[] effectSpawners = new GameObject[0];
    public bool done;

    public void Fire()
    {
        if (done) return;
        done = true;
        if (scriptedUnits != null)
            foreach (GameObject o in scriptedUnits)
            {
                ScriptedUnitVariant follower = o != null ? o.GetComponent<ScriptedUnitVariant>() : null;
                if (follower != null) follower.StartFollowing();
            }
        GameObject flow = UnitBase.FindTagged(GameLiterals.FlowControllerTag);
        MissionController mission = flow != null ? flow.GetComponent<MissionController>() : null;
        if (mission != null) mission.RunCheck();
        if (effectSpawners == null) return;
        foreach (GameObject o in effectSpawners)
        {
            EffectAtPosition spawner = o != null ? o.GetComponent<EffectAtPosition>() : null;
            if (spawner != null) spawner.Spawn();
        }
    }
}
