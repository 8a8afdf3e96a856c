// The level's description, on the object with the level-description tag: which level of the
// campaign this scene is (1 to 30; analytics events and collectibles are named by it) and its
// environment (1 selects the alternative ground impact).
using KorvaEngine;

public class LevelDescriptor : MonoBehaviour
{
    public const int FirstLevel = 1;
    public const int LastLevel = 30;
    public const int AlternativeImpactEnvironment = 1;

    public int levelNumber = FirstLevel;
    public int environment;

    public bool UsesAlternativeImpact
    {
        get { return environment == AlternativeImpactEnvironment; }
    }

    void Awake()
    {
        if (levelNumber < FirstLevel || levelNumber > LastLevel)
            Debug.LogError(string.Format(GameLiterals.LevelNumberOutOfRange, name, levelNumber, FirstLevel, LastLevel));
    }
}
