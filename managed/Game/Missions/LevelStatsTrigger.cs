// Connects the level statistics to the scene's controller object when the scene starts.
using KorvaEngine;

public class LevelStatsTrigger : MonoBehaviour
{
    void Start()
    {
        LevelStats.FindHud();
    }

    void Update()
    {
    }
}
