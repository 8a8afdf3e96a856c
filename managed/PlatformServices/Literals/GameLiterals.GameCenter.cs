// Texts of the Game Center services: the achievements' identifiers as registered for the game,
// the localisation prefix of their titles, the names the service addresses, and the log lines.
public static partial class GameLiterals
{
    // Achievement index i is identifier i; the service knows the game's achievements by these.
    public static readonly string[] AchievementIdentifiers = {
        "korva.squad.streak",        // 0: three kills of kind 3 within 1.5 s
        "korva.squad.outfitted",     // 1: item inventory
        "korva.squad.commander",     // 2: squad command logic
        "korva.squad.marksman",      // 3: kind-0 kills
        "korva.squad.demolisher",    // 4: kind-3 kills
        "korva.squad.sharpshooter",  // 5: kind-1 kills
        "korva.mission.first",       // 6
        "korva.level.statistician",  // 7
        "korva.level.explorer",      // 8
        "korva.squad.wrecker",       // 9: structures destroyed
        "korva.squad.centurion",     // 10: every enemy killed
        "korva.squad.survivor",      // 11: units hit
        "korva.money.rich",          // 12: money above 200000
        "korva.squad.collector",     // 13: collectibles
        "korva.menu.tactician",      // 14: in-game menu actions
        "korva.squad.heavy",         // 15: kills by kind-4 soldiers
        "korva.squad.scout",         // 16: kills by kind-1 soldiers
        "korva.mission.second",      // 17
        "korva.mission.third",       // 18
        "korva.mission.final",       // 19
    };

    public const string AchievementTitleKeyPrefix = "ACHIEVEMENT_TITLE_";

    // The alias of a score whose players the service could not load.
    public const string GameCenterUnknownAlias = "Anonymous";

    public const string GameCenterSignedInLine = "Game Center: the local player signed in";
    public const string GameCenterSignInFailedPrefix = "Game Center: sign-in failed: ";
    public const string GameCenterSignedOutLine = "Game Center: the local player signed out";
    public const string GameCenterReportedPrefix = "Game Center: achievement reported: ";
    public const string GameCenterStateCountError =
        "Game Center state list of {0} entries where 51 are kept; the entries present are taken";
    public const string GameCenterUnknownStateWarning =
        "Game Center achievement {0} has the stored state {1}; it is taken as earned and reported again";
    public const string ServicesBootstrapMissingPrefab = "A service prefab is missing on the bootstrap ";
}

// Texts of the save files.
public static partial class GameLiterals
{
    public const string NothingSavedRosterMessage = "No saved roster: starting with an empty one";
    public const string SaveCloudState = "Save files: iCloud available {0}, container \"{1}\", in use {2}";
    public const string SaveRosterPathLine = "Roster file: {0}";
    public const string SaveLoadingLine = "Loading {0}";
    public const string SaveSourceLine = "Loading from the {0}";
    public const string SaveWriteFailed = "The save file {0} was not written ({1}); the last save is kept";
    public const string SaveFolderFailed = "The save folder {0} could not be made ({1})";
    public const string SaveCloudWriteFailed = "The cloud copy {0} was not written ({1})";
    public const string SaveCloudReadFailed = "The cloud copy {0} could not be read ({1}); the local file is used";
    public const string SaveUnreadable = "The save file cannot be read ({0}); it is kept as {1}";
    public const string SaveRosterUnreadable = "the roster is not whole";
    public const string SaveEndsEarly = "the file ends before its last field";
    public const string SaveTableProblem = "a flag table of {0} x {1}";
    public const string RosterColumnsDiffer = "The soldier columns \"{0}\" differ in length: {1} ids, a column of {2}";
}
