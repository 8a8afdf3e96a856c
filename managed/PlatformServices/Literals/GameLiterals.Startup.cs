// Scenes and names of the start-up loaders and prefab spawners.
public static partial class GameLiterals
{
    // The scene after the intro: the one whose loader decides between the title and the wait for
    // the cloud copies.
    public const string IntroNextSceneName = "CloudStart";
    // The scene that waits for both cloud copies of the save files (its CloudFileChecker), and the
    // menu it leads to.
    public const string CloudWaitSceneName = BootSceneName;
    public const string StartupMenuSceneName = MainMenuSceneName;
    // An object a scene may already hold; SpawnIfMissing makes it otherwise.
    public const string RequiredObjectName = "SharedServices";
}
