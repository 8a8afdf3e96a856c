// The main camera's follow behaviour. Only the collection of its targets is here yet: it focuses
// on the first squad object it finds.
using KorvaEngine;

public class BattleCamera : MonoBehaviour
{
    public Transform focus;
    public int collectCount;

    public void CollectTargets()
    {
        collectCount++;
        GameObject first = GameObject.FindWithTag(GameLiterals.SquadTag);
        focus = first != null ? first.transform : null;
    }
}
