// The heavy enemy soldier of the survival waves. Only what the level's flow switches on and adds
// its round bonuses to is here yet, and the move order of a defeat's retreat, which it records.
using KorvaEngine;

public class EnemyHeavyUnit : UnitBase
{
    public bool inCombat;               // the combat flag, set when the unit is revealed
    public float combatCountdown;
    public float engagementRange = 10f;
    public bool alerted;
    public int kindValue;               // kind 1 gets no attack bonus
    public float attackValueA = 3.0f;
    public float attackValueB = 10.0f;

    // Attack modes: a strike, and the body blast, after which a body with noKillReward is not
    // pushed back.
    public const int StrikeMode = 0;
    public const int BodyBlastMode = 3;
    public int attackMode;

    public Transform moveGoal;          // the transform of the last move order

    // Requests a move to the transform's position and remembers the transform as the goal.
    public void MoveToTransform(Transform goal)
    {
        if (goal == null) return;
        moveGoal = goal;
        moving = true;
    }
}
