// Fires a list of spawn points together; an entry point for engine messages, animation events
// and send-message calls.
using KorvaEngine;

public class EffectTrigger : MonoBehaviour
{
    public GameObject[] spawners = new GameObject[0];

    public void TriggerAll()
    {
        if (spawners == null) return;
        foreach (GameObject entry in spawners)
        {
            EffectAtPosition spawner = entry != null ? entry.GetComponent<EffectAtPosition>() : null;
            if (spawner != null) spawner.Spawn();
        }
    }
}
