// The main camera's follow behaviour. Only the collection of its targets is here yet: it follows
// the first squad object it finds.
using KorvaEngine;

public class BattleCamera : MonoBehaviour
{
    public Transform followed;
    public int collectCount;

    public void CollectTargets()
    {
        collectCount++;
        GameObject first = GameObject.FindWithTag(GameLiterals.SquadTag);
        followed = first != null ? first.transform : null;
    }
}
