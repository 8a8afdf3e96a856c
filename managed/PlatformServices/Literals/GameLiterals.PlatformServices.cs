// Texts of the game's entities and utilities.
public static partial class GameLiterals
{
    // The child a unit lays flat on the ground and shows when it dies; the entity root does not
    // tint it.
    public const string DeadBodyChildName = "DeadBody";
    // A child the entity root leaves untinted: the selection ring under a unit.
    public const string FlashExemptChildName = "SelectionRing";
    // The animation clip of a dead unit's pose.
    public const string DeadPoseClip = "deadpose";
    // Between groups of three digits in money, points and statistics.
    public const string ThousandsSeparator = ",";

    // The cloud stores.
    public const string CloudEntitlementsMissingLine =
        "iCloud: the application has no key-value entitlement; values are kept on the device only";
    public const string CloudFileNameRefused = "\"{0}\" is not a plain file name of the store";
}
