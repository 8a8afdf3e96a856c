// The tuning tables, rewards under the doubler and the special squad mode, the HUD rectangles,
// the low-end device test on the device profile's machine, and the training levels.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using ItemType = PlayerPurchasedStuff.ItemType;

namespace GameDataTests
{
    [TestFixture]
    public class GameSettingsTests
    {
        [SetUp]
        [TearDown]
        public void FreshData()
        {
            GameDataState.Fresh();
        }

        static readonly int[] kRewards = {
            -250, -300, -500, -50, -500, 400, 600, 1500, 2000, 1000, 1200, 2000, 750, 2500, 8000, 500,
            5000, 0, 500, 1200, 200, 5000, 1500, 1200, 25000, 750, 1000, 1000, 2000, 3000, 250,
        };

        [Test]
        public void BaseRewardsExperienceAndPickupsByKind()
        {
            for (int kind = 0; kind <= 30; kind++)
                Assert.AreEqual(kRewards[kind], GameSettings.GetBaseReward(kind), "reward kind " + kind);
            int[] experience = { 100, 150, 250, 350, 500, 500, 300, 500, 2000, 500, 50, 200, 250, 150, 200 };
            for (int kind = 1; kind <= 15; kind++)
                Assert.AreEqual(experience[kind - 1], GameSettings.GetExperienceValue(kind), "experience kind " + kind);
            int[] pickups = { 250, 500, 2500, 2500, 7500 };
            for (int kind = 0; kind <= 4; kind++)
                Assert.AreEqual(pickups[kind], GameSettings.GetPickupValue(kind));
            foreach (int kind in new[] { -1, 31, int.MinValue, int.MaxValue })
                Assert.AreEqual(0, GameSettings.GetBaseReward(kind));
            foreach (int kind in new[] { 0, 16, -1 })
                Assert.AreEqual(0, GameSettings.GetExperienceValue(kind));
            foreach (int kind in new[] { -1, 5 })
                Assert.AreEqual(0, GameSettings.GetPickupValue(kind));
        }

        // kind, plain, with RewardDoubler, special squad mode, special mode with the doubler.
        static readonly int[,] kRewardCases = {
            { 3, -50, -50, -5, -5 },
            { 7, 1500, 3000, 150, 300 },
            { 0, -250, -250, -25, -25 },
            { 13, 2500, 5000, 2500, 5000 },
            { 16, 5000, 10000, 5000, 10000 },
            { 21, 5000, 10000, 5000, 10000 },
            { 27, 1000, 2000, 1000, 2000 },
            { 28, 2000, 4000, 2000, 4000 },
            { 29, 3000, 6000, 3000, 6000 },
            { 30, 250, 500, 25, 50 },
            { 24, 25000, 50000, 2500, 5000 },
            { 17, 0, 0, 0, 0 },
            { 31, 0, 0, 0, 0 },
            { -1, 0, 0, 0, 0 },
        };

        [Test]
        public void RewardsDoubleOnlyGainsAndShrinkToATenthInTheSpecialSquadMode()
        {
            for (int i = 0; i < kRewardCases.GetLength(0); i++)
            {
                int kind = kRewardCases[i, 0];
                for (int column = 1; column <= 4; column++)
                {
                    GameDataState.Fresh();
                    if (column == 2 || column == 4) PlayerPurchasedStuff.AddOne(ItemType.RewardDoubler);
                    SceneNavigator.TutorialActive = column >= 3;
                    Assert.AreEqual(kRewardCases[i, column], GameSettings.GetReward(kind),
                                    "kind " + kind + " case " + column);
                }
            }
            SceneNavigator.TutorialActive = true;
            Assert.AreEqual(-30, GameSettings.GetReward(1));
        }

        [Test]
        public void ExperienceDoublesWithTheExperienceDoubler()
        {
            PlayerPurchasedStuff.AddOne(ItemType.ExperienceDoubler);
            Assert.AreEqual(4000, GameSettings.GetExperienceValue(9));
            Assert.AreEqual(200, GameSettings.GetExperienceValue(1));
            Assert.AreEqual(0, GameSettings.GetExperienceValue(0));
            Assert.AreEqual(0, GameSettings.GetExperienceValue(16));
            Assert.AreEqual(1500, GameSettings.GetReward(7), "the experience doubler leaves money alone");
        }

        [Test]
        public void OtherSettingsAndEquipmentBonuses()
        {
            Assert.AreEqual(0.15f, GameSettings.GroundClearance);
            Assert.AreEqual(6.0f, GameSettings.SelfBlastDamage);
            Assert.AreEqual(-1, GameSettings.EasyBurstChange);
            Assert.AreEqual(1, GameSettings.HardBurstChange);
            Assert.AreEqual(new[] { 0.9f, 1.1f, 0.4f, 1.25f, 1.25f, 1.5f, 1.0f, 1.0f, 8.0f },
                            new[] { GameSettings.EasyProjectileFactor, GameSettings.HardProjectileFactor,
                                    GameSettings.HardBurstPauseFactor, GameSettings.HardShotFactorScale,
                                    GameSettings.HardRangeFactor, GameSettings.HardHeavyFactor,
                                    GameSettings.ProjectileTargetDamageFactor,
                                    GameSettings.ProjectileStructureDamageFactor, GameSettings.EndOfLevelDelay });
            Assert.AreEqual(31, GameSettings.LookCount);
            Assert.AreEqual(1, GameSettings.NextLook);
            Assert.AreEqual(new[] { 10.0f, 0.5f, 0.12f, 0.75f, 0.65f, 0.45f, 10000f, 0.75f, 2.0f, 2.0f, 0.0f },
                            new[] { GameSettings.DeathTime, GameSettings.DeathFollowUpFactor,
                                    GameSettings.DeathMarkDelayFactor, GameSettings.HitReactionSquadFactor,
                                    GameSettings.HitReactionFlaggedFactor, GameSettings.HitReactionOtherFactor,
                                    GameSettings.RayLength, GameSettings.ShakeTime, GameSettings.ShakeAmountX,
                                    GameSettings.ShakeAmountY, GameSettings.ShakeAmountZ });
            Assert.AreEqual(new Color(2.0f, 0.4f, 0.4f, 0.3f), GameSettings.HitFlashColour);
            Assert.AreEqual(
                new[] { 6.0f, 1.0f, 2.0f, 2.5f, 0.55f, 1.0f, 1.8f, 0.8f, 0.6f, 0.5f, 1.0f, 0.2f, 7.0f, -0.15f },
                new[] { GameSettings.TipsDisplayTime, GameSettings.MessageDisplayTime, GameSettings.MissionNoticeTime,
                        GameSettings.HintDisplayTime, GameSettings.EarningDisplayTime, GameSettings.PickupMessageTime,
                        GameSettings.PopupTimeScale, GameSettings.PopupItemTime, GameSettings.TargetFinderDelay,
                        GameSettings.PickupHealFraction, GameSettings.PickupFullHealFraction, GameSettings.HealFraction,
                        GameSettings.DeployDelay, GameSettings.HealthModifierFactor });
            Assert.AreEqual(new[] { 10000f, 9500f, 9100f, 9000f, 8500f, 2000f, 1000f, 0.0f, 3.0f, 40f },
                            new[] { GameSettings.HudDepthBase, GameSettings.PanelDepthA, GameSettings.PanelDepthB,
                                    GameSettings.PanelDepthC, GameSettings.PanelDepthD, GameSettings.HealthBarDepth,
                                    GameSettings.OverlayDepth, GameSettings.PopupTriggerDelay,
                                    GameSettings.PopupStartDelay, GameSettings.DropHeight });
            Assert.AreEqual(50000, GameSettings.GiftMoney);
            Assert.AreEqual(GameLiterals.HudTexturePathPart, GameSettings.HudTexturePathPart);
            Assert.AreEqual(new[] { -0.25f, 0.25f, 0.25f, 0.25f, 0.25f },
                            new[] { GameSettings.EquipmentBonus1, GameSettings.EquipmentBonus2,
                                    GameSettings.EquipmentBonus3, GameSettings.EquipmentBonus4,
                                    GameSettings.EquipmentBonus5 });
        }

        [Test]
        public void TrainingLevelsAndTheBonusesInForce()
        {
            float[,] levels = {
                { 0, 0, 0, 0, 0 },
                { 0.05f, 0, 0, -0.05f, 0 },
                { 0.05f, 0, 0.05f, -0.05f, -0.05f },
                { 0.1f, 0.05f, 0.05f, -0.05f, -0.05f },
                { 0.1f, 0.05f, 0.1f, -0.1f, -0.05f },
                { 0.1f, 0.1f, 0.1f, -0.1f, -0.1f },
                { 0.15f, 0.1f, 0.1f, -0.15f, -0.15f },
                { 0.2f, 0.2f, 0.2f, -0.2f, -0.15f },
            };
            GameSettings.TrainingUpgradeValues[] records = {
                GameSettings.TrainingLevel0, GameSettings.TrainingLevel1, GameSettings.TrainingLevel2,
                GameSettings.TrainingLevel3, GameSettings.TrainingLevel4, GameSettings.TrainingLevel5,
                GameSettings.TrainingLevel6, GameSettings.TrainingLevel7,
            };
            for (int level = 0; level < records.Length; level++)
            {
                GameSettings.TrainingUpgradeValues record = records[level];
                Assert.AreEqual(
                    new[] { levels[level, 0], levels[level, 1], levels[level, 2], levels[level, 3], levels[level, 4] },
                    new[] { record.health, record.damage, record.shotFactor, record.shotInterval,
                            record.lootEmptyShare },
                    "training level " + level);
            }
            GameSettings.SetTrainingBonuses(GameSettings.TrainingLevel3);
            Assert.AreEqual(new[] { 0.1f, 0.05f, 0.05f, -0.05f, -0.05f },
                            new[] { GameSettings.TrainingHealthBonus, GameSettings.TrainingDamageBonus,
                                    GameSettings.TrainingShotFactorBonus, GameSettings.TrainingShotIntervalBonus,
                                    GameSettings.TrainingLootBonus });
            // Bonus kinds: 0 health, 1 shot interval, 2 shot factor, 3 loot, 4 damage.
            Assert.AreEqual(new[] { 0.1f, -0.05f, 0.05f, -0.05f, 0.05f, 0f, 0f },
                            new[] { PlayerPurchasedStuff.GetUpgradeBonus(0), PlayerPurchasedStuff.GetUpgradeBonus(1),
                                    PlayerPurchasedStuff.GetUpgradeBonus(2), PlayerPurchasedStuff.GetUpgradeBonus(3),
                                    PlayerPurchasedStuff.GetUpgradeBonus(4), PlayerPurchasedStuff.GetUpgradeBonus(5),
                                    PlayerPurchasedStuff.GetUpgradeBonus(-1) });
            GameSettings.TrainingUpgradeValues made = new GameSettings.TrainingUpgradeValues(1, 2, 3, 4, 5);
            Assert.AreEqual(new[] { 1f, 2f, 3f, 4f, 5f }, new[] { made.health, made.damage, made.shotFactor,
                                                                  made.shotInterval, made.lootEmptyShare });
        }

        [Test]
        public void TheSpecialButtonRunsFromTheRightEdgeAndTheHudRectanglesAreHalfOpen()
        {
            Assert.IsTrue(GameSettings.IsInPlayArea(0, 0), "nothing registered yet");
            Assert.IsFalse(GameSettings.IsInSpecialButton(0, 0));
            float width = Screen.width;
            float height = Screen.height;
            Assert.Greater(width, 100);
            GameSettings.SetSpecialButtonRect(100, 0, 40, 80);
            Rect button = GameSettings.SpecialButtonRect;
            Assert.AreEqual(new[] { width - 60, 80, 60, height - 80 },
                            new[] { button.x, button.y, button.width, button.height });
            Assert.IsTrue(GameSettings.IsInSpecialButton(width - 30, 100));
            Assert.IsFalse(GameSettings.IsInPlayArea(width - 30, 100));
            Assert.IsTrue(GameSettings.IsInSpecialButton(width - 60, 80), "the low edges are inside");
            Assert.IsFalse(GameSettings.IsInSpecialButton(width, 100), "the high edges are outside");
            Assert.IsFalse(GameSettings.IsInSpecialButton(width - 30, height));
            Assert.IsTrue(GameSettings.IsInPlayArea(width - 61, 100));
            GameSettings.SetSpecialButtonRect(40, 7, 100, 80);
            Assert.AreEqual(60, GameSettings.SpecialButtonRect.width, "|a - c|, b unused");

            GameSettings.HudRectA = new Rect(10, 10, 20, 20);
            GameSettings.HudRectB = new Rect(100, 10, 20, 0);
            Assert.IsFalse(GameSettings.IsInPlayArea(10, 10));
            Assert.IsTrue(GameSettings.IsInPlayArea(30, 10));
            Assert.IsTrue(GameSettings.IsInPlayArea(100, 10), "an empty rectangle holds no point");
            Assert.IsFalse(GameSettings.IsInSpecialButton(10, 10));
        }

        [Test]
        public void LowEndDevicesAreGenerationsOneToNine()
        {
            try
            {
                string[] machines = { "iPhone1,1", "iPod4,1",    "iPhone3,1", "iPad2,1",
                                      "iPhone4,1", "Unknown1,1", "iPad3,1" };
                int[] generations = { 1, 9, 8, 10, 11, 0, 12 };
                bool[] lowEnd = { true, true, true, false, false, false, false };
                for (int i = 0; i < machines.Length; i++)
                {
                    EngineHost.SetDeviceMachine(machines[i]);
                    Assert.AreEqual(generations[i], iPhone.generation, machines[i]);
                    Assert.AreEqual(lowEnd[i], GameSettings.IsLowEndDevice(), machines[i]);
                }
            }
            finally
            {
                EngineHost.SetDeviceMachine("iPhone4,1");
            }
        }
    }
}
