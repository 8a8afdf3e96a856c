// Texts of the survival level's flow: its reports to analytics (shared with the mission's level
// report), its results panel, its scene objects' child names and its messages.
public static partial class GameLiterals
{
    // Analytics: a level's label is the level label prefix (with the missions' literals, as the
    // replay pages' slots are named by it) and its number; its report's events are named by the
    // label and a suffix.
    public const string LevelEventSuffix = "_report";
    public const string AmountsEventSuffix = "_amounts";
    public const string WonEvent = "level_won";
    public const string QuitEvent = "level_quit";
    public const string LostEvent = "level_lost";
    public const string ItemEvent = "item_used";
    public const string ItemLevelEvent = "item_used_level";

    // Analytics labels: the attempts 1 to 5 and any other count, the outcomes, the play time in
    // minutes, the item count and the amount bands. The zero label and the ninth minute are the
    // money display's digit names "0" and "9".
    public const string FirstAttemptLabel = "attempt_1";
    public const string SecondAttemptLabel = "attempt_2";
    public const string ThirdAttemptLabel = "attempt_3";
    public const string FourthAttemptLabel = "attempt_4";
    public const string FifthAttemptLabel = "attempt_5";
    public const string LaterAttemptLabel = "attempt_more";
    public const string WonLabel = "won";
    public const string LostLabel = "lost";
    public const string ZeroLabel = "0";
    public const string MinuteLabel1 = "1";
    public const string MinuteLabel2 = "2";
    public const string MinuteLabel3 = "3";
    public const string MinuteLabel4 = "4";
    public const string MinuteLabel5 = "5";
    public const string MinuteLabel6 = "6";
    public const string MinuteLabel7 = "7";
    public const string MinuteLabel8 = "8";
    public const string MinuteLabel9 = "9";
    public const string MinuteLabel10 = "10";
    public const string OverTenMinutesLabel = "over_10";
    public const string ManyItemsLabel = "many";
    public const string AmountBandPrefix = "band_";  // followed by the band, 1 to 9

    // The tips' text: each hint's localized text after the bullet, hints apart by the separator.
    public const string TipBullet = "- ";
    public const string TipSeparator = "\n";

    // The results panel: its two badge children, the time played after its prefix as minutes and
    // two-digit seconds.
    public const string FirstBadgeName = "BadgeA";
    public const string SecondBadgeName = "BadgeB";
    public const string TimePrefix = "Time ";
    public const string TimeFormat = "{0}:{1:00}";

    // A barrier's child the cut-scene camera flies to.
    public const string CameraTargetChildName = "CameraTarget";

    // The entrance clip of enemies and creatures.
    public const string EntranceClip = "entrance";

    // Between a tactical map cell's column letter and row digit.
    public const string MapCellSeparator = "-";

    // Warnings of a flow that goes on without a part of the level.
    public const string TransitionSkippedWarning = "Area {0}: no area transition ({1}); the next round starts";
    public const string SetPieceSkippedWarning = "Area {0}: no battle effects object; the next round starts";
    public const string MissingBarrier = "no barrier for the area";
    public const string MissingBarrierComponent = "the barrier has no AnimatedBarrier";
    public const string MissingCutsceneCamera = "no cut-scene camera";
    public const string LevelNumberOutOfRange = "{0}: level number {1} outside {2} to {3}";

    // The squad soldiers' animation clips.
    public const string IdleAnimation = "idle";
    public const string RunAnimation = "run";
    public const string FirstCheerAnimation = "cheer";
    public const string SecondCheerAnimation = "cheer2";
}
