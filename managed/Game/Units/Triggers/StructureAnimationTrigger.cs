// A trigger volume in front of destructible structures: the first squad soldier to enter it
// starts the animations of those structures that have never been active.
using KorvaEngine;

public class StructureAnimationTrigger : MonoBehaviour
{
    public GameObject[] structures = new GameObject[0];
    public string animationName = "";
    public bool done;

    void OnTriggerEnter(Collider other)
    {
        if (done || other.GetComponent<SquadSoldier>() == null) return;
        done = true;
        foreach (GameObject o in structures)
        {
            if (o == null) continue;
            DestructibleStructure structure = o.GetComponent<DestructibleStructure>();
            if (structure == null || structure.activatedOnce) continue;
            Animation clips = o.animation;
            if (clips == null) continue;
            if (!string.IsNullOrEmpty(animationName))
                clips.Play(animationName);
            else
                clips.Play();
        }
    }
}
