// Marks an object whose death may pay the level's reward of its kind; with noReward set it pays
// nothing.
using KorvaEngine;

public class RewardGuard : MonoBehaviour
{
    public bool noReward;
}
