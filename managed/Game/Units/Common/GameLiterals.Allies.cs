// Texts of the scripted allies, simple units, creatures, objectives, effects and the air drop:
// their clip names, the tags their bodies and surfaces carry, and the walker's log lines.
public static partial class GameLiterals
{
    // Scripted units: the walk of mode 1 and the crouch they take cover in.
    public const string ScriptedWalkClip = "scriptedwalk";
    public const string CoverClip = "cover";

    // The simple path walker's debug lines: the first is followed by the path's failed flag.
    public const string PathResultPrefix = "Path delivered, failed: ";
    public const string EndOfPathMessage = "End of path reached";

    // Creatures: roaming, and the chaser's run, bite, throw and recovery.
    public const string CreatureWalkClip = FirstWalkClip;
    public const string CreatureStandClip = IdleAnimation;
    public const string ChaserRunClip = RunAnimation;
    public const string ChaserMeleeClip = "bite";
    public const string ChaserRangedClip = "spit";
    public const string ChaserRecoverClip = "recover";

    // A dead creature's and a finished objective's tag.
    public const string DeadCreatureTag = "DeadCreature";

    // The air drop: the surface whose touch picks the other landing effect, and the carrier's
    // two clips.
    public const string SpecialSurfaceTag = "SpecialSurface";
    public const string CarrierFallingClip = "falling";
    public const string CarrierLandingClip = "landing";
}
