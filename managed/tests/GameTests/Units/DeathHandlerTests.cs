// The death dispatch by the victim's tag, as recorded calls: the credits, the roster, the lists
// that forget the victim, the corpse layer, the body marker, the retagging, the camera's focus,
// the analytics event of a squad loss and the removal after the delay; an unknown tag and a
// victim without a unit.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Units
{
    [TestFixture]
    public class DeathHandlerTests
    {
        [TearDown]
        public void Clear()
        {
            if (!EngineHost.hasBundle) return;
            UnitScene.Clear();
            SoldierStorage.Roster = null;
            LevelStats.DirectStart = 1;
        }

        // Everyone who keeps a list of targets, each holding the victim.
        class Listeners
        {
            public EnemyUnit enemy, secondEnemy;
            public ScriptedUnit scripted;
            public SimpleUnit simple;
            public TurretBase turret, secondTurret;

            public Listeners(GameObject victim)
            {
                enemy = Add<EnemyUnit>(GameLiterals.EnemySoldierTag);
                secondEnemy = Add<EnemyUnit>(GameLiterals.SecondEnemyTag);
                scripted = Add<ScriptedUnit>(GameLiterals.FirstScriptedUnitTag);
                simple = Add<SimpleUnit>(GameLiterals.SimpleUnitTag);
                turret = Add<TurretBase>(GameLiterals.FirstWeaponTag);
                secondTurret = Add<TurretBase>(GameLiterals.SecondWeaponTag);
                // Their start collects lists of their own first.
                EngineHost.StepFrames(1);
                enemy.targets = new[] { victim };
                secondEnemy.targets = new[] { victim };
                // A squad member stands twice in the scripted unit's squad list, anyone in its enemy list.
                scripted.squadList = victim.tag == GameLiterals.SquadTag ? new[] { victim, victim } : new GameObject[0];
                scripted.enemyList = new[] { victim, victim };
                simple.targets = new[] { victim };
                turret.AddTarget(victim);
                secondTurret.AddTarget(victim);
            }

            static T Add<T>(string tag) where T : Component
            {
                return UnitScene.Tagged("Listener " + tag, tag, new Vector3(0, -100, 0)).AddComponent<T>();
            }

            // Which lists still hold the victim, in a fixed order.
            public bool[] Hold(GameObject victim)
            {
                return new[] {
                    enemy.targets.Contains(victim),        secondEnemy.targets.Contains(victim),
                    scripted.squadList.Contains(victim),   scripted.enemyList.Contains(victim),
                    simple.targets.Contains(victim),       turret.targets.Contains(victim),
                    secondTurret.targets.Contains(victim),
                };
            }
        }

        [Test]
        public void ASquadLossIsCreditedReportedForgottenAndHandsTheCameraOn()
        {
            if (!EngineHost.hasBundle) return;
            SoldierStorage.Roster = new[] { new SoldierStorage.SoldierData { id = 7 } };
            UnitBase victim = UnitScene.Spawn(new Vector3(10, 0, -10), GameLiterals.SquadTag);
            victim.gameObject.AddComponent<SoldierIdentity>().soldierId = 7;
            UnitBase fallen = UnitScene.Spawn(new Vector3(12, 0, -10), GameLiterals.SquadTag);
            fallen.dead = true;
            UnitBase alive = UnitScene.Spawn(new Vector3(14, 0, -10), GameLiterals.SquadTag);
            Listeners lists = new Listeners(victim.gameObject);
            BattleCamera follow = Camera.main.GetComponent<BattleCamera>();
            follow.focus = victim.transform;
            AnalyticsRecorder.Clear();
            int money = LevelStats.MoneyEarned;

            DeathHandler.OnDeath(victim.gameObject, 0.5f, false, 3);
            Assert.AreEqual(money + victim.reward, LevelStats.MoneyEarned);
            Assert.IsTrue(SoldierStorage.Roster[0].dead);
            Assert.AreEqual(new[] { false, false, true, true, false, false, false }, lists.Hold(victim.gameObject),
                            "forgotten by all; once by the scripted unit's squad list, and not from its enemy list");
            Assert.AreEqual(1, lists.scripted.squadList.Length);
            Assert.AreSame(alive.transform, follow.focus, "the first living squad member");
            Assert.AreEqual(DeathHandler.CorpseLayer, victim.gameObject.layer);
            AnalyticsRecorder.RecordedEvent loss = AnalyticsRecorder.events.Single();
            Assert.AreEqual(GameLiterals.SquadLossEventPrefix + "7" + GameLiterals.SquadLossEventSuffix, loss.name);
            string cells = GameObject.FindWithTag(GameLiterals.ControllerTag)
                               .GetComponent<TacticalMap>()
                               .EncodeCoveredCells(victim.transform.position);
            Assert.AreEqual("a-1", cells, "the cells the place covers");
            Assert.AreEqual(GameLiterals.SquadLossCellsKey + "=" + cells,
                            loss.parameters.Select(p => p.Key + "=" + p.Value).Single());
            GameObject body = victim.gameObject;
            EngineHost.StepFrames(16);
            Assert.IsTrue(body == null, "destroyed after the delay");
        }

        [Test]
        public void WithNoLivingSquadMemberLeftTheFocusStaysOnTheBody()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase victim = UnitScene.Spawn(new Vector3(10, 0, -10), GameLiterals.SquadTag);
            UnitBase fallen = UnitScene.Spawn(new Vector3(12, 0, -10), GameLiterals.SquadTag);
            fallen.dead = true;
            BattleCamera follow = Camera.main.GetComponent<BattleCamera>();
            follow.focus = victim.transform;
            DeathHandler.OnDeath(victim.gameObject, 5f, false, 3);
            Assert.AreSame(victim.transform, follow.focus);
        }

        [Test]
        public void InTheSpecialModeASquadLossReachesTheGameFlowAndEarnsNoCredit()
        {
            if (!EngineHost.hasBundle) return;
            GameObject mission = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
            GameFlowController flow = mission.AddComponent<GameFlowController>();
            flow.enabled = false;  // no level start: only the loss report is read
            UnitBase victim = UnitScene.Spawn(new Vector3(10, 0, -10), GameLiterals.SquadTag);
            victim.name = "Trooper " + GameLiterals.FirstVictimMarker;
            int money = LevelStats.MoneyEarned;
            SceneNavigator.TutorialActive = true;
            try
            {
                DeathHandler.OnDeath(victim.gameObject, 1f, false, 3);
            }
            finally
            {
                SceneNavigator.TutorialActive = false;
                Object.Destroy(flow);
            }
            Assert.AreEqual(flow.battleEffectDelayRounds, flow.extraBattleEffectCountdown,
                            "the victim's name armed its effect");
            Assert.AreEqual(money, LevelStats.MoneyEarned, "no credit in the special mode");
            Assert.AreEqual(DeathHandler.CorpseLayer, victim.gameObject.layer, "the rest of the loss still runs");
        }

        [Test]
        public void WithTheLevelMusicAFallenSoldierPlaysTheCueAndIsRetagged()
        {
            if (!EngineHost.hasBundle) return;
            MusicPlayer music = GameObject.FindWithTag(GameLiterals.ControllerTag).AddComponent<MusicPlayer>();
            try
            {
                UnitBase soldier = UnitScene.Spawn(new Vector3(10, 0, -10), GameLiterals.SquadTag);
                DeathHandler.OnDeath(soldier.gameObject, 1f, false, 3);
                Assert.AreEqual(1, music.cuesPlayed);
                Assert.AreEqual(GameLiterals.DeadSquadTag, soldier.tag);

                // Something with the squad's tag that is no unit: no cue, the tag stays.
                GameObject decoy = UnitScene.Tagged("Decoy", GameLiterals.SquadTag, new Vector3(12, 0, -10));
                DeathHandler.OnDeath(decoy, 1f, false, 3);
                Assert.AreEqual(1, music.cuesPlayed);
                Assert.AreEqual(GameLiterals.SquadTag, decoy.tag);
            }
            finally
            {
                Object.Destroy(music);
            }
            // Without the music the soldier keeps the squad's tag.
            UnitBase other = UnitScene.Spawn(new Vector3(14, 0, -10), GameLiterals.SquadTag);
            DeathHandler.OnDeath(other.gameObject, 1f, false, 3);
            Assert.AreEqual(GameLiterals.SquadTag, other.tag);
        }

        static ScriptedUnitVariant Follower(string name, GameObject leader, bool assigned)
        {
            ScriptedUnitVariant follower =
                UnitScene.Tagged(name, GameLiterals.SecondScriptedUnitTag, new Vector3(0, -100, 0))
                    .AddComponent<ScriptedUnitVariant>();
            // After its start, which would take a leader set before it as an assigned one.
            EngineHost.StepFrames(1);
            follower.leader = leader;
            follower.leaderAssigned = assigned;
            return follower;
        }

        [Test]
        public void WithARescueObjectiveFollowersOfTheFallenTakeANewLeader()
        {
            if (!EngineHost.hasBundle) return;
            MissionController mission = DeathHandler.missionController;
            Assert.IsNotNull(mission, "the level's mission controller");
            ObjectiveType[] objectives = mission.Objectives;
            try
            {
                foreach (bool rescue in new[] { false, true })
                {
                    mission.Objectives = rescue ? new[] { ObjectiveType.KillAllEnemies, ObjectiveType.RescueHostages }
                                                : new[] { ObjectiveType.KillAllEnemies };
                    string label = rescue ? "rescue: " : "no rescue: ";

                    // A soldier falls: whoever had no leader or followed the soldier takes the first
                    // one alive; a follower of another soldier keeps its leader.
                    UnitBase victim = UnitScene.Spawn(new Vector3(10, 0, -10), GameLiterals.SquadTag);
                    UnitBase alive = UnitScene.Spawn(new Vector3(14, 0, -10), GameLiterals.SquadTag);
                    GameObject other = UnitScene.Tagged("Someone else", UnitScene.Stranger, new Vector3(18, 0, -10));
                    victim.health.Current = 0;
                    ScriptedUnitVariant ofVictim = Follower("Of victim", victim.gameObject, true);
                    ScriptedUnitVariant leaderless = Follower("Leaderless", null, false);
                    ScriptedUnitVariant ofOther = Follower("Of other", other, true);
                    EngineHost.StepFrames(1);
                    DeathHandler.OnDeath(victim.gameObject, 1f, false, 3);
                    GameObject expected = rescue ? alive.gameObject : victim.gameObject;
                    Assert.AreSame(expected, ofVictim.leader, label + "the victim's follower");
                    Assert.AreEqual(!rescue, ofVictim.leaderAssigned, label + "found, not assigned");
                    Assert.AreSame(rescue ? alive.gameObject : null, leaderless.leader,
                                   label + "the leaderless follower");
                    Assert.AreSame(other, ofOther.leader, label + "the other soldier's follower");

                    // A follower falls: its followers follow its own assigned leader, or look for one
                    // when it had only found its leader itself.
                    ScriptedUnitVariant head = Follower("Head", other, true);
                    ScriptedUnitVariant behindHead = Follower("Behind head", head.gameObject, true);
                    ScriptedUnitVariant loose = Follower("Loose", other, false);
                    ScriptedUnitVariant behindLoose = Follower("Behind loose", loose.gameObject, true);
                    EngineHost.StepFrames(1);
                    DeathHandler.OnDeath(head.gameObject, 1f, false, 3);
                    DeathHandler.OnDeath(loose.gameObject, 1f, false, 3);
                    Assert.AreSame(rescue ? other : head.gameObject, behindHead.leader,
                                   label + "handed to the assigned leader");
                    Assert.AreEqual(true, behindHead.leaderAssigned, label);
                    Assert.AreSame(rescue ? alive.gameObject : loose.gameObject, behindLoose.leader,
                                   label + "a leader found anew");
                    Assert.AreEqual(!rescue, behindLoose.leaderAssigned, label);
                    UnitScene.Clear();
                }
            }
            finally
            {
                mission.Objectives = objectives;
            }
        }

        [Test]
        public void EnemiesScriptedUnitsFollowersAndObjectsAreFinishedByTheirTags()
        {
            if (!EngineHost.hasBundle) return;
            var table = new[] {
                new { tag = GameLiterals.EnemySoldierTag, dying = false, credit = true, marker = "gone",
                      retag = GameLiterals.DeadEnemyTag, layer = true, destroyed = true },
                new { tag = GameLiterals.EnemySoldierTag, dying = true, credit = true, marker = "lowered",
                      retag = GameLiterals.EnemySoldierTag, layer = true, destroyed = true },
                new { tag = GameLiterals.SecondEnemyTag, dying = false, credit = true, marker = "gone",
                      retag = GameLiterals.DeadEnemyTag, layer = true, destroyed = true },
                new { tag = GameLiterals.FirstScriptedUnitTag, dying = false, credit = true, marker = "gone",
                      retag = GameLiterals.FirstScriptedUnitTag, layer = true, destroyed = true },
                new { tag = GameLiterals.SecondScriptedUnitTag, dying = false, credit = true, marker = "lowered",
                      retag = GameLiterals.SecondScriptedUnitTag, layer = true, destroyed = true },
                new { tag = GameLiterals.ObstacleTag, dying = false, credit = false, marker = "lowered",
                      retag = GameLiterals.ObstacleTag, layer = false, destroyed = true },
                new { tag = GameLiterals.CreatureTag, dying = false, credit = false, marker = "kept",
                      retag = GameLiterals.CreatureTag, layer = false, destroyed = true },
                new { tag = UnitScene.Stranger, dying = false, credit = false, marker = "kept",
                      retag = UnitScene.Stranger, layer = false, destroyed = false },
            };
            foreach (var row in table)
            {
                string label = row.tag + (row.dying ? " dying" : "");
                UnitBase victim = UnitScene.Spawn(new Vector3(-10, 0, -10), row.tag);
                victim.dying = row.dying;
                Listeners lists = new Listeners(victim.gameObject);
                Transform marker = victim.transform.Find(GameLiterals.BodyMarkerChildName);
                float markerY = marker.position.y;
                int money = LevelStats.MoneyEarned;
                DeathHandler.OnDeath(victim.gameObject, 0.3f, false, 2);
                Assert.AreEqual(money + (row.credit ? victim.reward : 0), LevelStats.MoneyEarned, label + ": credit");
                Assert.AreEqual(row.retag, victim.tag, label);
                Assert.AreEqual(row.layer, victim.gameObject.layer == DeathHandler.CorpseLayer,
                                label + ": corpse layer");
                EngineHost.StepFrames(1);
                if (row.marker == "gone") Assert.IsTrue(marker == null, label + ": marker");
                else
                    Assert.AreEqual(markerY - (row.marker == "lowered" ? 1.5f : 0f), marker.position.y, 1e-4f,
                                    label + ": marker");
                bool[] held = lists.Hold(victim.gameObject);
                if (row.tag == GameLiterals.EnemySoldierTag || row.tag == GameLiterals.SecondEnemyTag)
                    Assert.AreEqual(new[] { true, true, false, false, true, true, true }, held,
                                    label + ": the scripted unit forgets");
                else if (row.tag == GameLiterals.SecondScriptedUnitTag)
                    Assert.AreEqual(new[] { false, false, false, true, true, false, false }, held,
                                    label + ": enemies and turrets forget");
                else
                    Assert.AreEqual(new[] { true, true, false, true, true, true, true }, held,
                                    label + ": nobody forgets");
                GameObject body = victim.gameObject;
                EngineHost.StepFrames(10);
                Assert.AreEqual(row.destroyed, body == null, label + ": destroyed");
                UnitScene.Clear();
            }
        }

        [Test]
        public void AnEnemyGivesExperienceUnlessItGivesNoRewardAndAVictimWithoutAUnitIsHandled()
        {
            if (!EngineHost.hasBundle) return;
            LevelStats.DirectStart = 0;
            SoldierStorage.Roster = new[] { new SoldierStorage.SoldierData { id = 1 } };
            EnemyUnit enemy =
                UnitScene.Tagged("Enemy", GameLiterals.EnemySoldierTag, Vector3.zero).AddComponent<EnemyUnit>();
            EngineHost.StepFrames(1);
            enemy.bonusValue = 12.9f;
            int money = LevelStats.MoneyEarned;
            DeathHandler.OnDeath(enemy.gameObject, 1f, false, 0);
            Assert.AreEqual(12f, SoldierStorage.Roster[0].experience, "the bonus, truncated");

            EnemyUnit unpaid =
                UnitScene.Tagged("Unpaid", GameLiterals.EnemySoldierTag, Vector3.zero).AddComponent<EnemyUnit>();
            unpaid.noKillReward = true;
            EngineHost.StepFrames(1);
            unpaid.bonusValue = 5;
            money = LevelStats.MoneyEarned;
            DeathHandler.OnDeath(unpaid.gameObject, 1f, false, 0);
            Assert.AreEqual(12f, SoldierStorage.Roster[0].experience);
            Assert.AreEqual(money, LevelStats.MoneyEarned);

            // A creature with an enemy's tag and no unit: finished without an exception.
            GameObject creature = UnitScene.Tagged("Creature", GameLiterals.EnemySoldierTag, Vector3.zero);
            DeathHandler.OnDeath(creature, 0.1f, false, 0);
            EngineHost.StepFrames(5);
            Assert.IsTrue(creature == null);
        }

        [Test]
        public void AnExploderThatHasNotGoneOffExplodesAfterHalfTheDelayInsteadOfBeingDestroyed()
        {
            if (!EngineHost.hasBundle) return;
            EnemyExploder exploder =
                UnitScene.Tagged("Exploder", GameLiterals.EnemySoldierTag, Vector3.zero).AddComponent<EnemyExploder>();
            EngineHost.StepFrames(1);
            DeathHandler.OnDeath(exploder.gameObject, 2f, false, 0);
            EngineHost.StepFrames(27);
            Assert.IsFalse(exploder.exploded, "not before half the delay");
            GameObject body = exploder.gameObject;
            EngineHost.StepFrames(6);
            Assert.IsTrue(body == null, "the explosion removed the body after 1 s");

            // One that has gone off already is removed after the delay, without a second explosion.
            EnemyExploder spent =
                UnitScene.Tagged("Spent", GameLiterals.EnemySoldierTag, Vector3.zero).AddComponent<EnemyExploder>();
            EngineHost.StepFrames(1);
            spent.exploded = true;
            SquadSoldier near =
                UnitScene.Tagged("Near", GameLiterals.SquadTag, Vector3.zero).AddComponent<SquadSoldier>();
            near.gameObject.AddComponent<UnitHealth>().Current = 10;
            EngineHost.StepFrames(1);
            DeathHandler.OnDeath(spent.gameObject, 0.2f, false, 0);
            body = spent.gameObject;
            EngineHost.StepFrames(8);
            Assert.IsTrue(body == null);
            Assert.AreEqual(10f, near.health.Current, "no blast");
        }
    }
}
