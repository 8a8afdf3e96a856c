// The game's scene vocabulary: tags, layer names, object and child names, name markers, scene
// names and keys, each by the role it plays. One role is one literal wherever it is used: code,
// tests and the level descriptions that korva-mkdata turns into scenes all read these.
public static partial class GameLiterals
{
    // Tags of the squad and of the level's control objects (the controller, level-description and
    // scene-transition tags are with the missions' literals).
    public const string SquadTag = "Squad";
    public const string SecondSquadTag = "SquadAlt";               // also counts as the squad being alive
    public const string FlowControllerTag = "FlowController";      // GameFlowController
    public const string SquadSpawnerTag = "SquadSpawner";          // ChildPointSpawner
    public const string ResultsPanelHolderTag = "ResultsHolder";
    public const string TransitionCameraTag = "TransitionCamera";
    public const string InGameMessageTag = "InGameMessage";        // InGameMessageSpawner
    public const string CameraFacingTag = "CameraFacing";          // FaceCamera
    public const string MusicTag = "Music";

    // Spawning and level flow.
    public const string SpawnPointATag = "SpawnPointA";            // wave points
    public const string SpawnPointBTag = "SpawnPointB";            // bonus points
    public const string SpawnPointCTag = "SpawnPointC";            // pickup points
    public const string RetreatPointTag = "RetreatPoint";
    public const string PickupTag = "Pickup";
    public const string GroundTag = "Ground";                      // objects carrying battle effects
    public const string SlowSurfaceTag = "SlowSurface";            // also the slow surface's name
    public const string PoolATag = "PoolA";                        // TaggedObjectPlacer's pools
    public const string PoolBTag = "PoolB";

    // Objects a level leaves behind, destroyed when a level starts (with the pickup, pool,
    // second strike-effect and third pass-through tags).
    public const string FirstLeftoverTag = "LeftoverA";
    public const string SecondLeftoverTag = "LeftoverB";
    public const string FurtherLeftoverATag = "LeftoverC";
    public const string FurtherLeftoverBTag = "LeftoverD";
    public const string LastLeftoverTag = "LeftoverE";

    // Units.
    public const string EnemySoldierTag = "EnemySoldier";
    public const string SecondEnemyTag = "EnemyAlt";
    public const string FirstScriptedUnitTag = "ScriptedUnitA";
    public const string SecondScriptedUnitTag = "ScriptedUnitB";
    public const string SimpleUnitTag = "SimpleUnit";
    public const string CreatureTag = "Creature";                  // also the creature layer
    public const string UnitHitZoneTag = "UnitHitZone";            // a unit's tap collider child
    public const string BodyPartTag = "BodyPart";                  // colliders three levels below their unit

    // Targets with health, in the routing of blasts, projectiles and taps.
    public const string ObjectiveTag = "Objective";
    public const string FirstStructureTag = "StructureA";
    public const string SecondStructureTag = "StructureB";
    public const string SharedTargetTag = "SharedTarget";
    public const string DestructiblePropTag = "DestructibleProp";  // the first of the five target-part tags
    public const string SecondTargetPartTag = "TargetPartB";
    public const string ThirdTargetPartTag = "TargetPartC";
    public const string FourthTargetPartTag = "TargetPartD";
    public const string FifthTargetPartTag = "TargetPartE";
    public const string ExplosivePropTag = "ExplosiveProp";
    public const string RecordedObjectTag = "RecordedObject";
    public const string ObstacleTag = "Obstacle";
    public const string FirstStrikeEffectTag = "StrikeEffectA";
    public const string SecondStrikeEffectTag = "StrikeEffectB";
    public const string DestroyedTag = "Destroyed";                // a destroyed structure's new tag
    public const string FirstWeaponTag = "WeaponA";
    public const string SecondWeaponTag = "WeaponB";

    // What projectiles do not hit, or hit without damage.
    public const string FirstPassThroughTag = "PassThroughA";
    public const string SecondPassThroughTag = "PassThroughB";
    public const string ThirdPassThroughTag = "PassThroughC";
    public const string NamedSurfaceTag = "NamedSurface";          // impact by the hard-surface names
    public const string SilentTag = "Silent";

    // Layer names (user layers).
    public const string GroundLayer = "GroundLayer";               // walkable ground for markers and orders
    public const string FirstTargetLayer = "TargetLayerA";         // the three layers a plain tap tests
    public const string SecondTargetLayer = "TargetLayerB";
    public const string ThirdTargetLayer = "TargetLayerC";
    public const string ThrownSnapLayer = "ThrownSnap";            // thrown charges aim at the object
    public const string EnemyLayer = "Enemies";                    // heavy enemies once they are revealed
    public const string CreatureLayer = CreatureTag;

    // Object and child names.
    public const string ResultsPanelFirstChildName = "ResultsFrame";   // results holder / this / the next
    public const string ResultsPanelSecondChildName = "ResultsPanel";
    public const string LevelButtonName = "LevelButton";
    public const string HitBoxChildName = "HitBox";                // a unit's collider child
    public const string CreatureRevealChildName = "CreatureReveal";
    public const string EnemyRevealChildName = "EnemyReveal";
    public const string HealEffectChildName = "HealEffect";
    public const string LaunchPointName = "LaunchPoint";
    public const string MarkerHolderName = "TargetMarkerHolder";
    public const string TriggerAnimatedChildName = "TriggerModel";
    public const string SoundChildName = "Sound";
    public const string HealthBarChildName = "HealthBar";
    public const string KillZoneChildName = "KillZone";
    public const string StructureAPartName = "StructureAPart";     // DestructibleStructureA: in the structure
    public const string StructureAWreckPartName = "StructureAWreckPart"; // and in its wreck
    public const string StructureBPartName = "StructureBPart";
    public const string StructureBWreckPartName = "StructureBWreckPart";
    public const string MuzzleName = "Muzzle";
    public const string MuzzleFlashName = "MuzzleFlash";           // turrets' flash and units' muzzle flash
    public const string SmokeTrailChildName = "SmokeTrail";
    public const string SmokeChildName = "Smoke";
    public const string FirstHardSurfaceName = "Rock";
    public const string SecondHardSurfaceName = "Metal";
    public const string LocalizationObjectName = "LocalizedText";

    // Markers: texts that an object's or a level's name contains.
    public const string SpawnPointNamePrefix = "Area";             // "Area3": a point of area 3
    public const string BattleEffectsMarker = "BattleEffects";
    public const string SpecialSquadModeMarker = "SpecialSquad";   // in the level's name
    public const string MusicMarker = MusicTag;                    // sources the pause leaves playing
    public const string FirstVictimMarker = "VictimA";
    public const string SecondVictimMarker = "VictimB";
    public const string FirstSpecialSoldierFragment = "SpecialA";  // soldier class 3
    public const string SecondSpecialSoldierFragment = "SpecialB"; // soldier class 4
    public const string ThirdSpecialSoldierFragment = "SpecialC";  // soldier class 1
    public const string ThirdVictimMarker = SecondSpecialSoldierFragment;
    public const string FourthVictimMarker = ThirdSpecialSoldierFragment;

    // Scene names.
    public const string SeparateAccountSceneName = ScriptedFirstSceneName;  // money and points of its own
    public const string TrainingAchievementSceneName = "TrainingFinal"; // unlocks an achievement

    // Localization keys.
    public const string MarkerWordListKey = "marker_words";
    public const string RecruitNameListKey = "recruit_names";
    public const string NewRecordKey = "new_record";
    public const string RankKeyPrefix = "rank_";
    public const string TipKeyPrefix = "tip_";

    // Analytics keys of a level's report: the six counters, then the parameter keys (the map
    // cells are one key as counter and as parameter).
    public const string AttemptsKey = "attempts";
    public const string ItemEventsKey = "item_events";
    public const string MapCellsKey = "map_cells";
    public const string FirstAmountKey = "amount_a";
    public const string SecondAmountKey = "amount_b";
    public const string AmountTotalKey = "amount_total";
    public const string QuitLevelKey = "quit_level";
    public const string OutcomeKey = "outcome";
    public const string LostLevelKey = "lost_level";
    public const string PlayTimeKey = "play_time";
    public const string ItemCountKey = "item_count";
    public const string ItemKey = "item";
    public const string ItemLevelKey = "item_level";

    // The nine rank names: the SoldierRank enumerators as the screens show them, also the keys of
    // the rank entries of the health modifier table.
    public const string RookieRank = "Rookie";
    public const string PrivateRank = "Private";
    public const string CorporalRank = "Corporal";
    public const string SergeantRank = "Sergeant";
    public const string LieutenantRank = "Lieutenant";
    public const string CaptainRank = "Captain";
    public const string MajorRank = "Major";
    public const string ColonelRank = "Colonel";
    public const string GeneralRank = "General";

    // Unit-kind keys of the health modifier table: the five special squad units (the deployment
    // logic passes the same keys) and the unit the squad event scripts spawn.
    public const string SpecialUnitAKey = "UnitKindA";
    public const string SpecialUnitBKey = "UnitKindB";
    public const string SpecialUnitCKey = "UnitKindC";
    public const string SpecialUnitDKey = "UnitKindD";
    public const string SpecialUnitEKey = "UnitKindE";
    public const string EventUnitKey = "UnitKindEvent";

    // The 21 item names of the inventory. The special units' names are also what their scene
    // objects carry in their names.
    public const string BaseItemItem = "BaseItem";
    public const string SpecialUnitAItem = "SpecialUnitA";
    public const string SpecialUnitBItem = "SpecialUnitB";
    public const string SpecialUnitCItem = "SpecialUnitC";
    public const string SpecialUnitDItem = "SpecialUnitD";
    public const string SpecialUnitEItem = "SpecialUnitE";
    public const string ExtraSoldierItem = "ExtraSoldier";
    public const string EquipmentAItem = "EquipmentA";
    public const string EquipmentBItem = "EquipmentB";
    public const string EquipmentCItem = "EquipmentC";
    public const string EquipmentDItem = "EquipmentD";
    public const string EquipmentEItem = "EquipmentE";
    public const string Training1Item = "Training1";
    public const string Training2Item = "Training2";
    public const string Training3Item = "Training3";
    public const string Training4Item = "Training4";
    public const string Training5Item = "Training5";
    public const string Training6Item = "Training6";
    public const string Training7Item = "Training7";
    public const string RewardDoublerItem = "RewardDoubler";
    public const string ExperienceDoublerItem = "ExperienceDoubler";

    // The HUD texture panel's resource paths: a fixed prefix, this part, the texture's name.
    public const string HudTexturePathPart = "hud/";

    // Analytics events of the inventory, each with the item's name under the item key; the
    // second addition form of other items also sends the flag byte under the flag key.
    public const string ItemAddedEvent = "item_added";
    public const string TrainingAddedEvent = "training_added";
    public const string ItemBoughtEvent = "item_bought";
    public const string TrainingBoughtEvent = "training_bought";
    public const string ItemLostEvent = "item_lost";
    public const string ItemNameKey = "item_name";
    public const string ItemFlagKey = "flag";

    // Errors of the save streams' readers: what was wrong, then the stream part's own words.
    public const string RosterStreamError = "Roster save stream not loaded: ";
    public const string InventoryStreamError = "Inventory save fields not loaded: ";
    public const string MoneyStreamError = "Money save fields not loaded: ";
    public const string CampaignStreamError = "Campaign save fields not loaded: ";
    public const string StreamFormatProblem = "format number {0}, not {1}";
    public const string StreamEndProblem = "the stream ends inside {0}";
    public const string StreamCountProblem = "{0} count {1} outside 0 to {2}";
    public const string StreamCountsDifferProblem = "{0} arrays hold different counts ({1})";
    public const string StreamTableProblem = "collectible table of {0} x {1}, not within {2} x {3} to {4} x {4}";
    public const string StreamTextProblem = "unreadable text in {0}: {1}";
    public const string TextLengthPrefix = "a length prefix beyond 31 bits";
    public const string ReserveBlock = "the Reserve block";
    public const string FallenBlock = "the Fallen block";
    public const string InventoryArrays = "the inventory";
    public const string CollectedTable = "the collectible table";
    public const string NextLookField = "NextLook";
    public const string MoneyFields = "the money fields";
    public const string CampaignFields = "the campaign fields";

    // The six language codes of the text resources; the last has a font of its own.
    public const string LanguageCodeA = "en";
    public const string LanguageCodeB = "fr";
    public const string LanguageCodeC = "de";
    public const string LanguageCodeD = "it";
    public const string LanguageCodeE = "es";
    public const string LanguageCodeF = "zh";

    // The text table: a language's resource is this path followed by its code.
    public const string LocalizationPathPrefix = "Texts/lang_";
    public const string MissingTextResourceSuffix = ": no text resource of this language";
    public const string TextKeyMessagePrefix = "Text key \"";
    public const string DuplicateTextKeySuffix = "\" stands twice; its last text is kept";
    public const string MissingTextKeySuffix = "\" has no text in this language";

    // The character collector: its output file and the log line after the characters.
    // The font of the language with its own font, and its two materials.
    public const string LanguageFontDefinitionPath = "Fonts/language_font";
    public const string LanguageFontHighlightedMaterialPath = "Fonts/language_font_highlighted";
    public const string LanguageFontPlainMaterialPath = "Fonts/language_font_plain";
    public const string WrongResourceKindSuffix = " is not a resource of the expected kind";

    public const string CharacterSetFilePath = "CharacterSet.txt";
    public const string CharacterSetDoneMessage = "Character set written; distinct characters:";

    // The texture an aspect fitter measures on its renderer's material.
    public const string MainTextureProperty = "_MainTex";

    // The money display's digit textures: this prefix followed by the digit.
    public const string DigitTexturePrefix = "Hud/digit_";
}
