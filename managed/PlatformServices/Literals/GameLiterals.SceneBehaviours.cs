// Scenes, tags and texts of the audio faders, the toggles and the proximity activation.
public static partial class GameLiterals
{
    // The music's scene rules. The title keeps the menu music; scenes whose name holds the quiet
    // text (the story pages) are quiet.
    public const string KeepMusicSceneName = MainMenuSceneName;
    public const string SpecialLevelSceneName = SeparateAccountSceneName;
    public const string QuietSceneText = "Story";
    public const string StayQuietSceneName = LoadingSceneName;
    public const string FadeOutSceneName = EndingSceneName;
    public const string MuteSceneName = BarracksSceneName;

    public const string FrameRateFormat = "0";
    public const string HealthBarCountText = "Health bars: ";
    public const string TextureIndexOutsideLine = "No texture {0} among the {1} of the swap: the current one stays";
    public const string MissingTriggerTargetLine = "The trigger activator's target has nothing to {0}";
}
