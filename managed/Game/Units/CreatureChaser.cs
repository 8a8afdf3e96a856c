// The creature of the survival waves. Only what the level's flow switches on and adds its round
// bonuses to is here yet.
using KorvaEngine;

public class CreatureChaser : MonoBehaviour
{
    public bool active;
    public float attackDelay = 2.5f;  // the timing value the rounds' bonus A adds to
    public float chaseSpeed = 300f;   // the value the rounds' bonus B adds to
}
