// Texts of the combat units and of the death dispatch: the tags bodies get and the hit sounds'
// object carries, the children a unit model is found by, the clip names of the unit animations,
// the two raycast layers of the ground effects, the kill messages and the analytics texts of a
// squad loss.
public static partial class GameLiterals
{
    // Tags. The other units' and the level objects' tags are the scene vocabulary's.
    public const string HitSoundTag = "HitSound";                  // the object whose source plays squad hits
    public const string DeadEnemyTag = "DeadEnemy";                // an enemy's body
    public const string DeadSquadTag = "DeadSquad";                // a squad member's body

    // The release crate's animated child's two clips: closed, and breaking open.
    public const string CrateIdleClip = "crate_idle";
    public const string CrateOpenClip = "crate_open";

    // The localised list of the names new recruits get, one space between two names.
    public const string RecruitNamesKey = "recruit_names";

    // Children of a unit model.
    public const string GunChildName = "Gun";
    public const string GroundFlashChildName = "GroundFlash";
    public const string VoiceChildName = "Voice";
    public const string SecondaryChildName = "Secondary";
    public const string UpperBodyBoneName = "UpperBody";           // what the fire and aim clips move
    public const string BodyMarkerChildName = "BodyMarker";        // lowered or removed at death

    // The unit animation clips (the idle and run clips are the squad's).
    public const string FireClip = "fire";
    public const string AimClip = "aim";
    public const string WalkingAimClip = "walkaim";
    public const string FirstWalkClip = "walk";
    public const string SecondWalkClip = RunAnimation;
    public const string DeathClip = "death";
    public const string FirstActionClip = "action1";
    public const string SecondActionClip = "action2";
    public const string ThirdActionClip = "action3";
    public const string FourthActionClip = "action4";
    public const string FifthActionClip = "action5";
    public const string ActionLoopClip = "actionloop";
    public const string DyingClip = "dying";
    public const string HeavyWalkClip = FirstWalkClip;  // the heavy's and the chasing gunner's walk
    public const string ThrowClip = "throw";            // the grenadier's throw
    public const string HeavyAlternativeWalkClip = "walk2";
    public const string HeavyChargeWalkClip = RunAnimation;  // attack mode 2's, and the grenadier's run
    public const string HeavyAttackClip1 = "attack1";
    public const string HeavyAttackClip2 = "attack2";
    public const string HeavyAttackClip3 = "attack3";
    public const string HeavyArrivalClip = "arrive";
    public const string HeavyFollowUpClip = "roar";
    public const string StrikeChildName = "StrikePoint";
    public const string FlameChildName = "FlameMount";
    public const string BlastChildName = "BlastPoint";
    public const string FuseChildName = "Fuse";         // the grenadier's lit fuse, whose hiss it enables

    // The ground effects' raycast layers: the shadow and the ground flash lie on the ground layer,
    // the slow pace's trail on its own.
    public const string TrailLayer = "TrailLayer";

    // Enemies whose name holds one of these keep their burst size and bullet speed at every
    // difficulty.
    public const string FirstDifficultyExemption = "Veteran";
    public const string SecondDifficultyExemption = "Marksman";

    // The level the bonus pickups and campaign collectibles advance the tutorial in is the
    // scripted first level (ScriptedFirstSceneName).

    // The key of the one entry of a unit's shot arguments.
    public const string ShotSpeedKey = "speed";

    // What the mission is told when a squad member falls, by the kind of the killing hit.
    public const string DefaultKillMessage = "killed";
    public const string KillMessage1 = "killed_by_kind_9";
    public const string KillMessage2 = "killed_by_blast";
    public const string KillMessage3 = "killed_by_rifle";
    public const string KillMessage4 = "killed_by_gunner";
    public const string KillMessage5 = "killed_by_bombardment";
    public const string KillMessage6 = "killed_by_grenade";
    public const string KillMessage7 = "killed_by_creature";
    public const string KillMessage8 = "killed_by_vehicle";

    // The five special soldiers' name parts, in the order of the roster's special table entries
    // 0, 1, 2, 4 and 5.
    public const string FourthSpecialSoldierFragment = "SpecialD";
    public const string FifthSpecialSoldierFragment = "SpecialE";

    // A squad loss's analytics event: prefix, the level number, suffix; its one parameter holds
    // the map cells of the place.
    public const string SquadLossEventPrefix = "Level";
    public const string SquadLossEventSuffix = "_soldier_lost";
    public const string SquadLossCellsKey = MapCellsKey;
}
