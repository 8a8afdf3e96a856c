// The game's tuning values in one place: rewards, experience and pickup tables, difficulty
// adjustments, timings, HUD depths, equipment bonuses, the eight training levels with the bonuses
// in force, the HUD's screen rectangles and the low-end device test. Set on first use; only the
// training bonuses, the rectangles and NextLook change at run time.
using KorvaEngine;

public static class GameSettings
{
    // One training level's bonuses, each a multiplier bonus b applied as value * (1 + b).
    public struct TrainingUpgradeValues
    {
        public float health;
        public float damage;
        public float shotFactor;
        public float shotInterval;    // negative: shorter intervals
        public float lootEmptyShare;  // negative: fewer empty loot draws

        public TrainingUpgradeValues(float health, float damage, float shotFactor, float shotInterval,
                                     float lootEmptyShare)
        {
            this.health = health;
            this.damage = damage;
            this.shotFactor = shotFactor;
            this.shotInterval = shotInterval;
            this.lootEmptyShare = lootEmptyShare;
        }
    }

    public static readonly TrainingUpgradeValues TrainingLevel0 = new TrainingUpgradeValues(0f, 0f, 0f, 0f, 0f);
    public static readonly TrainingUpgradeValues TrainingLevel1 = new TrainingUpgradeValues(0.05f, 0f, 0f, -0.05f, 0f);
    public static readonly TrainingUpgradeValues TrainingLevel2 =
        new TrainingUpgradeValues(0.05f, 0f, 0.05f, -0.05f, -0.05f);
    public static readonly TrainingUpgradeValues TrainingLevel3 =
        new TrainingUpgradeValues(0.1f, 0.05f, 0.05f, -0.05f, -0.05f);
    public static readonly TrainingUpgradeValues TrainingLevel4 =
        new TrainingUpgradeValues(0.1f, 0.05f, 0.1f, -0.1f, -0.05f);
    public static readonly TrainingUpgradeValues TrainingLevel5 =
        new TrainingUpgradeValues(0.1f, 0.1f, 0.1f, -0.1f, -0.1f);
    public static readonly TrainingUpgradeValues TrainingLevel6 =
        new TrainingUpgradeValues(0.15f, 0.1f, 0.1f, -0.15f, -0.15f);
    public static readonly TrainingUpgradeValues TrainingLevel7 =
        new TrainingUpgradeValues(0.2f, 0.2f, 0.2f, -0.2f, -0.15f);

    // Height above the ground at which a snapped object is put down.
    public static float groundSnapOffset = 0.15f;

    // The training bonuses in force: always the five values of one training level.
    public static float TrainingHealthBonus;
    public static float TrainingDamageBonus;
    public static float TrainingShotFactorBonus;
    public static float TrainingShotIntervalBonus;
    public static float TrainingLootBonus;

    public static readonly float EquipmentBonus1 = -0.25f;  // shot interval (EquipmentA)
    public static readonly float EquipmentBonus2 = 0.25f;   // shot factor (EquipmentB)
    public static readonly float EquipmentBonus3 = 0.25f;   // damage (EquipmentC)
    public static readonly float EquipmentBonus4 = 0.25f;   // health (EquipmentD)
    public static readonly float EquipmentBonus5 = 0.25f;   // health (EquipmentE)

    // Screen rectangles in pixels that touches on the HUD fall into. The HUD label behaviour writes
    // the two HUD rectangles directly as its controls start.
    public static Rect SpecialButtonRect = new Rect(0f, 0f, 0f, 0f);
    public static Rect HudRectA = new Rect(0f, 0f, 0f, 0f);
    public static Rect HudRectB = new Rect(0f, 0f, 0f, 0f);

    // Money reward by event kind 0-30 (the level statistics' counter kinds).
    static readonly int[] BaseRewards = {
        -250, -300, -500, -50, -500, 400, 600, 1500, 2000, 1000,
        1200, 2000, 750, 2500, 8000, 500, 5000, 0, 500, 1200,
        200, 5000, 1500, 1200, 25000, 750, 1000, 1000, 2000, 3000,
        250,
    };

    // Experience by enemy experience kind 1-15 (entry 0 unused).
    static readonly int[] ExperienceValues = {
        0, 100, 150, 250, 350, 500, 500, 300, 500, 2000, 500, 50, 200, 250, 150, 200,
    };

    // Money by pickup kind 0-4.
    static readonly int[] PickupValues = { 250, 500, 2500, 2500, 7500 };

    public static readonly float GroundClearance = 0.15f;
    public static readonly float SelfBlastDamage = 6.0f;
    public static readonly int EasyBurstChange = -1;
    public static readonly int HardBurstChange = 1;
    public static readonly float EasyProjectileFactor = 0.9f;
    public static readonly float HardProjectileFactor = 1.1f;
    public static readonly float HardBurstPauseFactor = 0.4f;
    public static readonly float HardShotFactorScale = 1.25f;
    public static readonly float HardRangeFactor = 1.25f;
    public static readonly float HardHeavyFactor = 1.5f;
    public static readonly float ProjectileTargetDamageFactor = 1.0f;
    public static readonly float ProjectileStructureDamageFactor = 1.0f;
    public static readonly float EndOfLevelDelay = 8.0f;              // seconds
    public static readonly int LookCount = 31;                        // soldier skin variants
    // The key the save files' cloud copies are scrambled with. It keeps the copies from being
    // read at a glance, nothing more: it is no protection, and anyone can edit either file.
    public static readonly byte[] SaveScrambleKey = { 0x5A, 0x17, 0xC3, 0x8E, 0x21, 0xF4,
                                                      0x6B, 0x90, 0x3D, 0xA8, 0x47, 0xE2 };
    public static int NextLook = 1;                                   // saved with the roster
    public static readonly float DeathTime = 10.0f;
    public static readonly float DeathFollowUpFactor = 0.5f;
    public static readonly float DeathMarkDelayFactor = 0.12f;
    public static readonly float HitReactionSquadFactor = 0.75f;
    public static readonly float HitReactionFlaggedFactor = 0.65f;
    public static readonly float HitReactionOtherFactor = 0.45f;
    public static readonly Color HitFlashColour = new Color(2.0f, 0.4f, 0.4f, 0.3f);
    public static readonly float RayLength = 10000f;
    public static readonly float ShakeTime = 0.75f;
    public static readonly float ShakeAmountX = 2.0f;
    public static readonly float ShakeAmountY = 2.0f;
    public static readonly float ShakeAmountZ = 0.0f;
    public static readonly int DestructibleReward = 400;              // a destroyed obstacle
    public static readonly float TipsDisplayTime = 6.0f;
    public static readonly float MessageDisplayTime = 1.0f;
    public static readonly float MissionNoticeTime = 2.0f;
    public static readonly float HintDisplayTime = 2.5f;
    public static readonly float EarningDisplayTime = 0.55f;
    public static readonly float PickupMessageTime = 1.0f;
    public static readonly float PopupTimeScale = 1.8f;
    public static readonly float PopupItemTime = 0.8f;
    public static readonly float TargetFinderDelay = 0.6f;
    public static readonly float PickupHealFraction = 0.5f;
    public static readonly float PickupFullHealFraction = 1.0f;
    public static readonly float HealFraction = 0.2f;
    public static readonly float DeployDelay = 7.0f;
    public static readonly string HudTexturePathPart = GameLiterals.HudTexturePathPart;
    public static readonly float HealthModifierFactor = -0.15f;
    // Depths: the z the HUD gives its screen-space objects.
    public static readonly float HudDepthBase = 10000f;
    public static readonly float PanelDepthA = 9500f;
    public static readonly float PanelDepthB = 9100f;
    public static readonly float PanelDepthC = 9000f;
    public static readonly float PanelDepthD = 8500f;
    public static readonly float HealthBarDepth = 2000f;
    public static readonly float OverlayDepth = 1000f;
    public static readonly float PopupTriggerDelay = 0.0f;
    public static readonly float PopupStartDelay = 3.0f;
    public static readonly float DropHeight = 40f;
    public static readonly int GiftMoney = 50000;

    // Kinds whose reward the special squad mode leaves whole.
    static bool KeepsFullRewardInSpecialMode(int kind)
    {
        return kind == 13 || kind == 16 || kind == 21 || kind == 27 || kind == 28 || kind == 29;
    }

    // The money reward of an event kind: doubled (when non-negative) while RewardDoubler is held, a
    // tenth in the special squad mode except for the kinds kept whole.
    public static int GetReward(int kind)
    {
        int baseReward = GetBaseReward(kind);
        int factor = baseReward >= 0 && PlayerPurchasedStuff.Has(PlayerPurchasedStuff.ItemType.RewardDoubler) ? 2 : 1;
        if (SceneNavigator.TutorialActive && !KeepsFullRewardInSpecialMode(kind))
            return factor * (baseReward / 10);
        return factor * baseReward;
    }

    // 0 for kind 17 and every kind outside 0-30.
    public static int GetBaseReward(int kind)
    {
        return kind >= 0 && kind < BaseRewards.Length ? BaseRewards[kind] : 0;
    }

    public static int GetExperienceValue(int kind)
    {
        if (kind < 1 || kind >= ExperienceValues.Length) return 0;
        int factor = PlayerPurchasedStuff.Has(PlayerPurchasedStuff.ItemType.ExperienceDoubler) ? 2 : 1;
        return factor * ExperienceValues[kind];
    }

    public static int GetPickupValue(int kind)
    {
        return kind >= 0 && kind < PickupValues.Length ? PickupValues[kind] : 0;
    }

    public static void SetTrainingBonuses(TrainingUpgradeValues values)
    {
        TrainingHealthBonus = values.health;
        TrainingDamageBonus = values.damage;
        TrainingShotFactorBonus = values.shotFactor;
        TrainingShotIntervalBonus = values.shotInterval;
        TrainingLootBonus = values.lootEmptyShare;
    }

    // From the special-weapon button's corner values: the rectangle runs leftwards from the
    // screen's right edge by |a - c| and from d to the screen's far edge; b is not used.
    public static void SetSpecialButtonRect(float a, float b, float c, float d)
    {
        float screenWidth = Screen.width;
        float screenHeight = Screen.height;
        float width = Mathf.Abs(a - c);
        float height = screenHeight - d;
        SpecialButtonRect = new Rect(screenWidth - width, screenHeight - height, width, height);
    }

    public static bool IsInSpecialButton(float x, float y)
    {
        return SpecialButtonRect.Contains(new Vector2(x, y));
    }

    // True outside the special-weapon button and both HUD rectangles.
    public static bool IsInPlayArea(float x, float y)
    {
        Vector2 point = new Vector2(x, y);
        return !SpecialButtonRect.Contains(point) && !HudRectB.Contains(point) && !HudRectA.Contains(point);
    }

    // What every living squad member earns for a completed mission: the experience of kind 9.
    public static int CompletionExperience()
    {
        return ExperienceValues[9];
    }

    // Generations 1-9 are the oldest models; 0 is a model the engine does not know.
    public static bool IsLowEndDevice()
    {
        int generation = iPhone.generation;
        return generation >= 1 && generation <= 9;
    }
}
