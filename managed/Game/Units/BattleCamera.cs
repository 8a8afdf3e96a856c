// The main camera's follow behaviour. Only the collection of its targets (it focuses on the first
// squad object it finds) and the count of the shakes asked for are here yet.
using KorvaEngine;

public class BattleCamera : MonoBehaviour
{
    public Transform focus;
    public float lookAhead = 20.0f;  // along the focus's forward; 0 once the mission is won
    public int collectCount;
    public int shakeCount;

    public void Shake()
    {
        shakeCount++;
    }

    public void CollectTargets()
    {
        collectCount++;
        GameObject first = GameObject.FindWithTag(GameLiterals.SquadTag);
        focus = first != null ? first.transform : null;
    }
}
