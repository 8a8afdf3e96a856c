// The survival level played on the test copy of its bundle, on the manual clock at 30 frames a
// second: the level start, the rounds up to the first area transition with the enemies destroyed
// as they come, the squad destroyed for the defeat, the level's report as an exact list of events,
// the results panel, the retry in place and the quit to the menu; each notice of the level (the
// tips, the round, an earning, the area's and the bonus drop's, the defeat's) is checked on the
// screen as it shows. The tests share one level and run in name order.
using System;
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Flow
{
    [TestFixture]
    public class SurvivalLevelTests
    {
        const float Frame = 1f / 30f;
        const float Slack = 1.5f * Frame;

        GameFlowController flow;
        GameObject hud;
        HintPopup popup;
        float start;
        GameObject[] enemyPool;
        GameObject[] creaturePool;
        readonly List<string> notes = new List<string>();

        static GameObject Find(string name)
        {
            GameObject found = GameObject.Find(name);
            Assert.IsNotNull(found, name);
            return found;
        }

        static T On<T>(string name) where T : Component
        {
            return Find(name).GetComponent<T>();
        }

        static GameObject[] Enemies()
        {
            return GameObject.FindGameObjectsWithTag(GameLiterals.EnemySoldierTag)
                .Concat(GameObject.FindGameObjectsWithTag(GameLiterals.CreatureTag)).ToArray();
        }

        static void StepSeconds(float seconds)
        {
            EngineHost.StepFrames(Mathf.RoundToInt(seconds * 30f));
        }

        // Steps frames until the condition holds; the level time it took.
        static float StepUntil(Func<bool> condition, float limit, string what)
        {
            float from = Time.time;
            int frames = Mathf.CeilToInt(limit * 30f);
            for (int i = 0; i < frames && !condition(); ++i)
                EngineHost.StepFrames(1);
            Assert.IsTrue(condition(), what + " within " + limit + " s");
            return Time.time - from;
        }

        [TestFixtureSetUp]
        public void StartTheLevelAgain()
        {
            if (!EngineHost.hasBundle) return;
            Assert.AreEqual("Survival", Application.loadedLevelName);
            flow = On<GameFlowController>("Flow");
            hud = Find("HUD");
            popup = hud.GetComponent<HintPopup>();
            LocalizedText.Load(GameLiterals.LanguageCodeA);
            enemyPool = flow.enemyEntranceEffects;
            creaturePool = flow.creatureEntranceEffects;
            AnalyticsRecorder.Clear();
            EngineHost.Seed(2024);
            hud.GetComponent<SquadController>().strikeMarkers[0].position = new Vector3(5, 5, 5);
            On<SurfaceMarkSpawner>("Main Camera").firstPool.items[0].position = new Vector3(5, 5, 5);
            // A victim's name with two markers before the first round: only the first one arms.
            flow.RestartLevel();
            flow.OnSquadMemberLost("Soldier " + GameLiterals.SecondVictimMarker + " " +
                                   GameLiterals.FourthVictimMarker);
            start = Time.time;
        }

        [Test]
        public void A_StartLevelClearsTheSceneAndSpawnsTheSquad()
        {
            if (!EngineHost.hasBundle) return;
            EngineHost.StepFrames(1);
            foreach (string gone in new[] { "Leftover", "Leftover Pickup", "PassThrough Holder", "PassThrough" })
                Assert.IsNull(GameObject.Find(gone), gone + " was left behind");
            GameObject[] squad = GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag);
            Assert.AreEqual(1, squad.Length, "one squad after two starts");
            Assert.AreEqual(Find("SquadStart").transform.position, squad[0].transform.position);
            UnitBase soldier = squad[0].GetComponent<UnitBase>();
            Assert.AreEqual(2, soldier.burstSize);
            Assert.AreEqual(0.75f, soldier.shotInterval);
            Assert.IsTrue(LevelStats.MissionRunning);
            Assert.IsTrue(LevelStats.SquadDeployed, "the spawner placed the squad");
            Assert.IsTrue(LevelStats.LevelInProgress);
            Assert.AreEqual(0, LevelScore.Score);
            Assert.AreEqual(0, (int)On<UIPushButton>("LevelButton").ControlState);
            Assert.AreEqual(Vector3.zero, hud.GetComponent<SquadController>().strikeMarkers[0].position,
                            "strike markers hidden");
            Assert.AreEqual(Vector3.zero, On<SurfaceMarkSpawner>("Main Camera").firstPool.items[0].position,
                            "marks back at the origin");
            Assert.AreEqual(0, On<RollingCounter>("Results").shownAmount);
            foreach (string arrival in new[] { "Newcomers1", "Newcomers2", "Newcomers3" })
            {
                NewcomerArrival reset = On<NewcomerArrival>(arrival);
                Assert.AreEqual(new[] { true, false, false, false },
                                new[] { reset.armed, reset.active, reset.fired, reset.triggered }, arrival + " reset");
            }
            Assert.IsFalse(On<NewcomerArrival>("BattleEffectsExtra").armed, "the battle effects' signal only");
            Assert.IsTrue(On<AnimatedBarrier>("Barrier1") != null && !On<AnimatedBarrier>("Barrier1").isOpen);

            // The pools were made once, at the first start, parked and silent.
            Assert.AreSame(enemyPool, flow.enemyEntranceEffects);
            Assert.AreSame(creaturePool, flow.creatureEntranceEffects);
            foreach (GameObject effect in enemyPool.Concat(creaturePool))
            {
                Assert.AreEqual(flow.parkingPosition, effect.transform.position);
                Assert.IsFalse(effect.GetComponent<ParticleSystem>().isPlaying, "play on awake switched off");
            }
            Assert.AreEqual(4, enemyPool.Length);

            CollectionAssert.AreEquivalent(
                new[] { "Area0 Wave A", "Area0 Wave B", "Area0 Wave C", "Area0 Wave D", "Area0 Wave E" },
                flow.wavePoints.Select(p => p.name).ToArray());
            CollectionAssert.AreEqual(new[] { "Area0 Bonus" }, flow.bonusPoints.Select(p => p.name).ToArray());
            CollectionAssert.AreEqual(new[] { "Area0 Pickup" }, flow.pickupPoints.Select(p => p.name).ToArray());
            Assert.IsTrue(flow.IsBonusSpawnPending());
            Assert.That(flow.bonusCountdown, Is.InRange(80f, 120f));
            Assert.That(flow.pickupCountdown, Is.InRange(30f, 40f));
            CollectionAssert.AreEqual(new[] { 2, -1, -1 }, flow.battleEffectCountdowns);
            Assert.AreEqual(-1, flow.extraBattleEffectCountdown);

            StepSeconds(0.3f - (Time.time - start) + Frame);
            Assert.AreEqual(squad[0].transform, On<BattleCamera>("Main Camera").focus, "the camera follows the squad");

            // The camera's screen corners look down onto the floor or the field round it: no sky.
            string[] grounds = { "Floor", "Outer Ground North", "Outer Ground South", "Outer Ground West",
                                 "Outer Ground East" };
            foreach (Vector2 corner in new[] { new Vector2(0, 0), new Vector2(Screen.width - 1, 0),
                                               new Vector2(0, Screen.height - 1),
                                               new Vector2(Screen.width - 1, Screen.height - 1) })
            {
                Ray ray = On<Camera>("Main Camera").ScreenPointToRay(new Vector3(corner.x, corner.y, 0));
                Assert.That(ray.direction.y, Is.LessThan(0f), "corner " + corner + " looks down");
                Vector3 hit = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
                Assert.IsTrue(grounds.Any(name =>
                                          {
                                              Bounds b = Find(name).renderer.bounds;
                                              return hit.x >= b.min.x && hit.x <= b.max.x && hit.z >= b.min.z &&
                                                     hit.z <= b.max.z;
                                          }),
                              "corner " + corner + " on ground at " + hit);
            }

            // Every unit family: a model standing at least 24 pixels high where the camera shows
            // the squad, and every clip the unit code plays by name.
            Camera view = On<Camera>("Main Camera");
            var families = new[] { squad[0], Find("Sentry"), Find("Roamer"), flow.creaturePrefab, flow.enemyPrefab2a,
                                   flow.enemyPrefab2b, flow.enemyPrefab2c, flow.enemyPrefab3, flow.enemyPrefab4,
                                   flow.enemyPrefab5, On<NewcomerArrival>("Newcomers1").newcomerPrefab.gameObject,
                                   On<UnitReleaseCrate>("Release Crate").unitPrefab.gameObject };
            foreach (GameObject family in families)
            {
                string[] played = family.GetComponent<CreatureBase>() != null
                    ? new[] { "idle", "run", "death" }
                    : new[] { "idle", "run", "walk", "aim", "fire", "death", "deadpose" };
                Assert.IsNotNull(family.animation, family.name + "'s clips");
                foreach (string clip in played)
                    Assert.IsNotNull(family.animation[clip], family.name + " plays " + clip);
                float tall = SurvivalLooks.StandingHeight(family);
                float pixels = SurvivalLooks.PixelsHigh(view, squad[0].transform.position, tall);
                Assert.That(pixels, Is.AtLeast(family.GetComponent<CreatureBase>() != null ? 12f : 24f),
                            family.name + " on the screen");
            }
        }

        [Test]
        public void B_CountersTipsAndTheFirstRoundComeOnTime()
        {
            if (!EngineHost.hasBundle) return;
            Assert.IsNull(flow.counters, "counters before 0.5 s");
            StepUntil(() => flow.counters != null, 0.6f, "the counters");
            Assert.That(Time.time - start, Is.InRange(0.5f - Slack, 0.5f + Slack));
            CollectionAssert.AreEqual(new[] { GameLiterals.AttemptsKey, GameLiterals.ItemEventsKey,
                                              GameLiterals.MapCellsKey, GameLiterals.FirstAmountKey,
                                              GameLiterals.SecondAmountKey, GameLiterals.AmountTotalKey },
                                      flow.counters.Keys.ToArray());
            Assert.AreEqual(SceneNavigator.AttemptCount, flow.counters[GameLiterals.AttemptsKey]);
            Assert.That(SceneNavigator.AttemptCount, Is.GreaterThan(0));
            Assert.AreEqual(7, flow.levelInfo.levelNumber);
            Assert.IsTrue(flow.levelInfo.UsesAlternativeImpact);

            StepUntil(() => popup.shown.Count > 0, 0.6f, "the tips");
            Assert.That(Time.time - start, Is.InRange(1f - Slack, 1f + Slack));
            HintPopup.ShownMessage tips = popup.shown[0];
            Assert.AreEqual(GameFlowController.TipsMessage, tips.kind);
            Assert.AreEqual(GameSettings.TipsDisplayTime, tips.duration);
            CollectionAssert.AreEqual(new[] { HintKind.Move, HintKind.Attack }, tips.tips);
            Assert.AreEqual(GameLiterals.TipBullet + "Tap the ground to move the squad." + GameLiterals.TipSeparator +
                            GameLiterals.TipBullet + "Tap an enemy to attack it.", flow.BuildTipsText());
            AssertTextDrawn("Tap the ground to move the squad.");

            // The soldier's heal over time gives back what it is handed, its glow on meanwhile.
            GameObject soldier = GameObject.FindWithTag(GameLiterals.SquadTag);
            HealOverTime heal = soldier.transform.Find(GameLiterals.HealEffectChildName).GetComponent<HealOverTime>();
            UnitHealth health = soldier.GetComponent<UnitHealth>();
            health.Current = health.Maximum - 10f;
            Assert.IsTrue(heal.AddHeal(10f));
            Assert.IsTrue(heal.particleEmitter != null && heal.particleEmitter.emit, "the healing glow");
            HealthBar bar = soldier.GetComponent<UnitBase>().healthBar;
            Assert.IsTrue(bar != null && bar.Visible && bar.Fill.guiTexture.enabled, "the soldier's health bar shows");

            StepUntil(() => flow.GetRound() == 1, 6.2f, "round 1");
            Assert.That(Time.time - start, Is.InRange(7f - Slack, 7f + Slack));
            Assert.AreEqual(health.Maximum, health.Current, "healed");
            Assert.IsFalse(heal.particleEmitter.emit, "the glow goes with the heal");
            HintPopup.ShownMessage announced = popup.shown.Last();
            Assert.AreEqual(new[] { GameFlowController.RoundMessage, 1 }, new[] { announced.kind, announced.number });
            CollectionAssert.AreEqual(new[] { 2, 2, 0, 0, 0 }, flow.budget);
            Assert.IsFalse(flow.flowRunning);

            float roundStart = Time.time;
            AssertTextDrawn("Round 1");
            // An earning (a kill's, as the death handler credits it) shows its amount where it was earned.
            LevelStats.Add(400, soldier.transform.position, DeathHandler.CreditHeight, 5);
            AssertTextDrawn("400");
            // A hit soldier's flash: the four red strips along the screen's border.
            DamageFlashOverlay flash = hud.GetComponent<DamageFlashOverlay>();
            Assert.IsNotNull(flash, "the level's damage flash");
            flash.Flash();
            EngineHost.StepFrames(3);
            foreach (GUITexture strip in flash.Edges.Select(edge => edge.guiTexture))
            {
                string name = System.IO.Path.Combine(System.IO.Path.GetTempPath(), "survival-flash");
                int[] count = FrameDifference.Count(name, FrameDifference.AroundGui(strip), on => strip.enabled = on);
                Assert.That(count[0] * 2, Is.AtLeast(count[1]), "a strip of the damage flash drawn");
            }
            StepUntil(() => flow.flowRunning, 4.6f, "the round's flow");
            Assert.That(Time.time - roundStart, Is.InRange(4.5f - Slack, 4.5f + Slack));
            Assert.That(flow.RemainingBudget(), Is.EqualTo(2).Or.EqualTo(3), "the first wave of one or two");
            Assert.IsTrue(flow.pickupsEnabled);
            Assert.That(flow.spawnCheckCountdown, Is.GreaterThan(9.9f));
            Assert.AreEqual(1, flow.battleEffectCountdowns[0], "counted down 2.5 s after the round's start");
        }

        // A notice the popup shows is on the screen once it has faded in: its text's rectangle, as
        // the camera that draws its layer shows it, differs from the frame without it.
        static void AssertTextDrawn(string shown)
        {
            StepSeconds(0.3f);
            SpriteText text = KorvaEngine.Object.FindObjectsOfType(typeof(SpriteText))
                                  .Cast<SpriteText>()
                                  .FirstOrDefault(found => found.text == shown && found.renderer != null &&
                                                           found.renderer.enabled);
            Assert.IsNotNull(text, "a text reads " + shown);
            Camera view = KorvaEngine.Object.FindObjectsOfType(typeof(Camera)).Cast<Camera>().First(
                camera => camera.enabled && (EngineHost.CullingMaskOf(camera) & (1 << text.gameObject.layer)) != 0);
            Renderer drawn = text.renderer;
            int[] count = FrameDifference.Count(
                System.IO.Path.Combine(System.IO.Path.GetTempPath(), "survival-" + shown.Replace(' ', '-')),
                FrameDifference.Around(view, drawn.bounds), on => drawn.enabled = on);
            Assert.That(count[1], Is.GreaterThan(0), shown + " on the screen");
            Assert.That(count[0] * 10, Is.AtLeast(count[1]), shown + ": pixels that differ without it");
        }

        [Test]
        public void C_WaveUnitsEnterAndAreSwitchedOnAfterTheirEntrance()
        {
            if (!EngineHost.hasBundle) return;
            // Each unit of the wave: when it appeared, its reveal child shown, its activation.
            var seen = new Dictionary<GameObject, float>();
            var revealed = new Dictionary<GameObject, float>();
            var active = new Dictionary<GameObject, float>();
            // Whether a heavy was alerted when it was switched on: its own sight check may drop
            // the alert in the frames after, depending on where it entered and how it faces.
            var alertedWhenOn = new Dictionary<GameObject, bool>();
            var played = new Dictionary<GameObject, float>();
            var parked = new Dictionary<GameObject, float>();
            float flowStart = Time.time;
            for (int frame = 0; frame < 120; ++frame)
            {
                foreach (GameObject unit in Enemies())
                {
                    bool creature = unit.CompareTag(GameLiterals.CreatureTag);
                    Renderer reveal =
                        unit.transform
                            .Find(creature ? GameLiterals.CreatureRevealChildName : GameLiterals.EnemyRevealChildName)
                            .renderer;
                    if (!seen.ContainsKey(unit))
                    {
                        seen[unit] = Time.time;
                        Assert.IsFalse(reveal.enabled, unit.name + " shows its reveal child at once");
                        Assert.AreEqual(0, unit.layer, unit.name + " on its layer before it is switched on");
                    }
                    if (reveal.enabled && !revealed.ContainsKey(unit)) revealed[unit] = Time.time;
                    bool on = creature ? unit.GetComponent<CreatureChaser>().active
                                       : unit.GetComponent<EnemyHeavyUnit>().aiActive;
                    if (on && !active.ContainsKey(unit))
                    {
                        active[unit] = Time.time;
                        if (!creature) alertedWhenOn[unit] = unit.GetComponent<EnemyHeavyUnit>().alerted;
                    }
                }
                foreach (GameObject effect in enemyPool.Concat(creaturePool))
                {
                    bool away = effect.transform.position != flow.parkingPosition;
                    if (away && !played.ContainsKey(effect)) played[effect] = Time.time;
                    if (!away && played.ContainsKey(effect) && !parked.ContainsKey(effect)) parked[effect] = Time.time;
                }
                EngineHost.StepFrames(1);
            }
            Assert.That(seen.Count, Is.InRange(1, 2));
            foreach (GameObject unit in seen.Keys)
            {
                Assert.That(seen[unit] - flowStart, Is.LessThanOrEqualTo(1f + Slack), "within a second of the wave");
                if (unit.CompareTag(GameLiterals.CreatureTag))
                {
                    Assert.That(active[unit] - seen[unit], Is.InRange(1.5f - Slack, 1.5f + Slack),
                                "a creature without the clip");
                    Assert.AreEqual(LayerMask.NameToLayer(GameLiterals.CreatureLayer), unit.layer);
                }
                else
                {
                    Assert.That(revealed[unit] - seen[unit], Is.InRange(0.085f * 1.2f - Slack, 0.085f * 1.2f + Slack));
                    Assert.That(active[unit] - seen[unit], Is.InRange(1.2f - Slack, 1.2f + Slack),
                                "after the entrance clip");
                    EnemyHeavyUnit heavy = unit.GetComponent<EnemyHeavyUnit>();
                    Assert.AreEqual(LayerMask.NameToLayer(GameLiterals.EnemyLayer), unit.layer);
                    Assert.AreEqual(new object[] { true, 1000f, true },
                                    new object[] { heavy.aiActive, heavy.closeRange, alertedWhenOn[unit] });
                    // Its decision timer was reset to 0, so it has decided since and counts the next one down.
                    Assert.That(heavy.retargetTimer, Is.InRange(0f, heavy.retargetInterval));
                    Assert.AreEqual(new[] { 3f, 10f, 600f },
                                    new[] { heavy.meleeDamage, heavy.blastDamage, heavy.normalSpeed },
                                    "no bonus in round 1");
                }
            }
            Assert.AreEqual(seen.Count, played.Count, "one pooled effect per unit");
            Assert.IsFalse(played.ContainsKey(enemyPool[0]) || played.ContainsKey(creaturePool[0]),
                           "pool entry 0 is not used by waves");
            // Parked again after the effect's duration and its particles' lifetime (1 + 0.5 s and 2 + 0.5 s).
            foreach (GameObject effect in played.Keys)
            {
                float expected = enemyPool.Contains(effect) ? 1.5f : 2.5f;
                Assert.IsTrue(parked.ContainsKey(effect), effect.name + " parked again");
                Assert.That(parked[effect] - played[effect], Is.InRange(expected - Slack, expected + Slack),
                            effect.name);
            }
        }

        [Test]
        public void D_ClearedRoundsLeadToTheAreaTransition()
        {
            if (!EngineHost.hasBundle) return;
            var roundStarts = new Dictionary<int, float>();
            var clears = new Dictionary<int, float>();
            int bonusSpawns = 0, pickups = 0, spawnsDone = flow.bonusSpawnsDone;
            MissionEventRelay relay = hud.GetComponent<MissionEventRelay>();
            int arrivals = relay.arrivalSoundCount;
            bool wasRunning = flow.flowRunning;
            int round = flow.GetRound();
            NewcomerArrival first = On<NewcomerArrival>("Newcomers1");
            Assert.IsFalse(first.active);
            while (!clears.ContainsKey(4))
            {
                Assert.That(Time.time - start, Is.LessThan(600f), "the fourth round ends");
                EngineHost.StepFrames(1);
                if (flow.GetRound() != round)
                {
                    round = flow.GetRound();
                    roundStarts[round] = Time.time;
                }
                if (wasRunning && !flow.flowRunning)
                {
                    clears[round] = Time.time;
                    Assert.IsTrue(flow.allSpawned, "a round ends only once all of it was spawned");
                    Assert.AreEqual(0, flow.RemainingBudget());
                    notes.Add("round " + round + " cleared at " + (Time.time - start) + " with cooldown " +
                              flow.messageCooldown);
                }
                wasRunning = flow.flowRunning;
                if (flow.bonusSpawnsDone > spawnsDone)
                {
                    // A bonus unit dropped over the area's bonus point, its arrival heard and told.
                    bonusSpawns++;
                    GameObject dropped = GameObject.Find(BonusTemplateOf(flow.lastBonusKind) + "(Clone)");
                    Assert.IsNotNull(dropped, "bonus kind " + flow.lastBonusKind);
                    Assert.AreEqual(Find("Area0 Bonus").transform.position + new Vector3(0, GameSettings.DropHeight, 0),
                                    dropped.transform.position);
                    Assert.AreEqual(arrivals + 1, relay.arrivalSoundCount);
                    Assert.IsFalse(flow.bonusPointFree[0]);
                    EngineHost.StepFrames(1);
                    Assert.AreEqual(new[] { GameFlowController.BonusMessage, flow.GetRound() },
                                    new[] { popup.shown.Last().kind, popup.shown.Last().number });
                    Assert.AreEqual(2f - Frame, flow.messageCooldown, 1e-3f);
                    KorvaEngine.Object.Destroy(dropped);
                }
                spawnsDone = flow.bonusSpawnsDone;
                arrivals = relay.arrivalSoundCount;
                if (GameObject.FindGameObjectsWithTag(GameLiterals.PickupTag).Length > pickups)
                {
                    pickups = GameObject.FindGameObjectsWithTag(GameLiterals.PickupTag).Length;
                    GameObject pack = GameObject.FindGameObjectsWithTag(GameLiterals.PickupTag).Last();
                    Assert.AreEqual(Find("Area0 Pickup").transform.position + new Vector3(0, 2, 0),
                                    pack.transform.position);
                    Assert.IsTrue(pack.GetComponent<HealthPickup>().activated);
                }
                // The enemies go as soon as they are there, some before they are switched on.
                if (EngineHost.frameCount % 15 == 0)
                    foreach (GameObject enemy in Enemies())
                        KorvaEngine.Object.Destroy(enemy);
            }
            for (int r = 2; r <= 4; ++r)
            {
                Assert.That(roundStarts[r] - clears[r - 1], Is.InRange(1f - Slack, 3f + Slack),
                            "round " + r + " after " + (r - 1));
                Assert.That(roundStarts[r] - clears[r - 1], Is.GreaterThanOrEqualTo(1f - Slack));
            }
            Assert.That(pickups, Is.GreaterThan(0), "a pickup within four rounds");
            notes.Add("bonus spawns " + bonusSpawns);
            Assert.IsTrue(first.triggered, "the countdown armed with 2 fired at the second round start");
            Assert.IsTrue(first.armed && first.active, "reset and begun");
            CollectionAssert.AreEqual(new[] { -1, -1, -1 }, flow.battleEffectCountdowns);

            // The area transition: the new area's points, the flight out and back, the announcement.
            Assert.AreEqual(1, flow.area);
            Assert.AreEqual(7, flow.wavePoints.Length);
            CollectionAssert.AreEqual(new[] { "Area0 Bonus", "Area1 Bonus" },
                                      flow.bonusPoints.Select(p => p.name).ToArray());
            Camera cutscene = On<Camera>("Cutscene Camera");
            CameraZoomControl zoom = On<CameraZoomControl>("Main Camera");
            // Off from the level's start until the flight, to a place that looks at the barrier.
            Assert.IsFalse(cutscene.enabled, "the cut-scene camera before the flight");
            foreach (string gate in new[] { "Barrier1", "Barrier2", "Barrier3" })
            {
                Transform gateAt = Find(gate).transform;
                Vector3 aim = gateAt.Find(GameLiterals.CameraTargetChildName).position - gateAt.position;
                Assert.That(new Vector2(aim.x, aim.z).magnitude, Is.LessThan(60f), gate + "'s camera target");
                Assert.That(aim.z, Is.LessThan(0f), gate + "'s camera target south of it");
            }
            float cleared = Time.time;
            float wait = 4.5f + flow.messageCooldown;
            StepUntil(() => !LevelStats.MissionRunning, wait + 0.2f, "the cut-scene");
            Assert.That(Time.time - cleared, Is.InRange(wait - Slack, wait + Slack));
            Assert.IsTrue(cutscene.enabled);
            Assert.IsFalse(zoom.zoomEnabled);
            float flight = Time.time;
            AnimatedBarrier barrier = On<AnimatedBarrier>("Barrier1");
            StepUntil(() => barrier.isOpen, 0.6f, "the barrier");
            Assert.That(Time.time - flight, Is.InRange(0.5f - Slack, 0.5f + Slack));
            StepSeconds(3.5f - (Time.time - flight));
            Vector3 target = barrier.transform.Find(GameLiterals.CameraTargetChildName).position;
            Assert.That(Vector3.Distance(cutscene.transform.position, target), Is.LessThan(3f),
                        "the camera reached the barrier's target");
            StepUntil(() => LevelStats.MissionRunning, 2.6f, "the end of the flight");
            Assert.That(Time.time - flight, Is.InRange(5.9f - Slack, 5.9f + Slack));
            Assert.IsFalse(cutscene.enabled);
            Assert.IsTrue(zoom.zoomEnabled);
            StepUntil(() => popup.shown.Last().kind == GameFlowController.AreaMessage, 0.6f, "the area's announcement");
            Assert.That(Time.time - flight, Is.InRange(6.4f - Slack, 6.4f + Slack));
            Assert.AreEqual(4, popup.shown.Last().number);
            Assert.IsTrue(first.active, "the area's battle effects began");
            AssertTextDrawn("Wave cleared");

            // Their arrival reports back; the next round follows 3 s later.
            StepSeconds(2f);
            Assert.AreEqual(4, flow.GetRound(), "no round before the arrival reports back");
            float reported = Time.time;
            flow.ScheduleNextRound();
            StepUntil(() => flow.GetRound() == 5, 3.1f, "round 5");
            Assert.That(Time.time - reported, Is.InRange(3f - Slack, 3f + Slack));
            StepUntil(() => flow.flowRunning, 4.6f, "round 5's flow");
            Assert.AreEqual(1.9f * 4, flow.statBonusA, 1e-4f, "bonuses of the four rounds after the first");
            Assert.AreEqual(3f * 4, flow.healthBonus, 1e-4f);
            Assert.AreEqual(7.5f * 4, flow.statBonusB, 1e-4f);

            // The bonus drop's countdown (80 to 120 s of fought rounds) run out: its notice shows.
            Assert.IsTrue(flow.IsBonusSpawnPending(), "a bonus drop waits since the level's start");
            flow.bonusCountdown = 0f;
            StepUntil(() => popup.shown.Last().kind == GameFlowController.BonusMessage, 0.2f, "the bonus notice");
            AssertTextDrawn("Last wave");
            GameObject drop = GameObject.Find(BonusTemplateOf(flow.lastBonusKind) + "(Clone)");
            if (drop != null) KorvaEngine.Object.Destroy(drop);
        }

        // The bonus unit template each bonus kind drops.
        static string BonusTemplateOf(int kind)
        {
            switch (kind)
            {
                case 1: return "Bonus3";
                case 2: return "Bonus2";
                case 3: return "Bonus1";
                case 5: return "Bonus4";
            }
            return "none";
        }

        // An enemy that takes aim without a rifle holds its aim for good: it neither fires nor
        // chooses again, and stands where it stopped until it is shot.
        [Test]
        public void EA_EveryWaveEnemyShootsASoldierItAimsAt()
        {
            if (!EngineHost.hasBundle) return;
            bool running = LevelStats.MissionRunning;
            LevelStats.MissionRunning = true;
            Transform soldier = (Transform)KorvaEngine.Object.Instantiate(
                On<ChildPointSpawner>("SquadSpawner").squadPrefab, new Vector3(300, 0, 308), Quaternion.identity);
            UnitHealth life = soldier.GetComponent<UnitHealth>();
            try
            {
                foreach (GameObject prefab in new[] { flow.enemyPrefab2a, flow.enemyPrefab2b, flow.enemyPrefab2c,
                                                      flow.enemyPrefab3, flow.enemyPrefab4, flow.enemyPrefab5 })
                {
                    GameObject enemy = (GameObject)KorvaEngine.Object.Instantiate(prefab, new Vector3(300, 0, 300),
                                                                                  Quaternion.identity);
                    flow.ActivateEnemy(enemy, false);
                    // Once its targets are taken, this soldier is the only one it knows.
                    EnemyHeavyUnit unit = enemy.GetComponent<EnemyHeavyUnit>();
                    StepUntil(() => unit.targetsReady, 1f, "targets");
                    unit.targets = new[] { soldier.gameObject };
                    float before = life.Current;
                    StepUntil(() => life.Current < before, 8f, prefab.name + " hits the soldier");
                    Assert.AreSame(soldier, unit.target, prefab.name);
                    KorvaEngine.Object.Destroy(enemy);
                    EngineHost.StepFrames(1);
                }
            }
            finally
            {
                KorvaEngine.Object.Destroy(soldier.gameObject);
                LevelStats.MissionRunning = running;
                EngineHost.StepFrames(1);
            }
        }

        // The level's health pack, where the flow places it (above its point), is taken by the
        // soldier standing at the point, and its heal reaches him.
        [Test]
        public void EB_ASoldierAtAHealthPacksPointTakesItAndHeals()
        {
            if (!EngineHost.hasBundle) return;
            Transform soldier = (Transform)KorvaEngine.Object.Instantiate(
                On<ChildPointSpawner>("SquadSpawner").squadPrefab, new Vector3(300, 0, 308), Quaternion.identity);
            UnitHealth life = soldier.GetComponent<UnitHealth>();
            EngineHost.StepFrames(2);  // the soldier's health and heal effect take their start values
            life.Current = 20;
            Transform pack = (Transform)KorvaEngine.Object.Instantiate(
                On<LootMarker>("HUD").kind1Prefab, new Vector3(300, 2, 308), Quaternion.identity);
            try
            {
                pack.GetComponent<HealthPickup>().Activate(false);
                StepUntil(() => pack == null, 1f, "the pack taken");
                StepUntil(() => life.Current > 20, 5f, "the soldier healed");
            }
            finally
            {
                KorvaEngine.Object.Destroy(soldier.gameObject);
                if (pack != null) KorvaEngine.Object.Destroy(pack.gameObject);
                EngineHost.StepFrames(1);
            }
        }

        [Test]
        public void E_ActivatedEnemiesGetTheRoundsBonuses()
        {
            if (!EngineHost.hasBundle) return;
            GameObject heavy = (GameObject)KorvaEngine.Object.Instantiate(flow.enemyPrefab3, new Vector3(300, 0, 300),
                                                                          Quaternion.identity);
            GameObject plain = (GameObject)KorvaEngine.Object.Instantiate(flow.enemyPrefab2a, new Vector3(300, 0, 300),
                                                                          Quaternion.identity);
            GameObject creature = (GameObject)KorvaEngine.Object.Instantiate(
                flow.creaturePrefab, new Vector3(300, 0, 300), Quaternion.identity);
            UnitHealth health = heavy.GetComponent<UnitHealth>();
            health.Current = 40f;
            flow.ActivateEnemy(heavy, false);
            flow.ActivateEnemy(plain, false);
            flow.ActivateCreature(creature, false);
            EnemyHeavyUnit kindOne = heavy.GetComponent<EnemyHeavyUnit>();
            Assert.AreEqual(EnemyHeavyUnit.FlameMode, kindOne.attackMode);
            Assert.AreEqual(new[] { 3f, 10f, 600f + flow.statBonusB },
                            new[] { kindOne.meleeDamage, kindOne.blastDamage, kindOne.normalSpeed },
                            "kind 1 gets bonus B but not bonus A");
            Assert.AreEqual(new[] { 40f + flow.healthBonus, 40f + flow.healthBonus },
                            new[] { health.Maximum, health.Current });
            EnemyHeavyUnit other = plain.GetComponent<EnemyHeavyUnit>();
            Assert.AreEqual(new[] { 3f + flow.statBonusA, 10f + flow.statBonusA },
                            new[] { other.meleeDamage, other.blastDamage });
            CreatureChaser chaser = creature.GetComponent<CreatureChaser>();
            Assert.AreEqual(new[] { 2.5f + flow.statBonusA, 300f + flow.statBonusB },
                            new[] { chaser.attackCooldown, chaser.moveSpeed });
            foreach (GameObject o in new[] { heavy, plain, creature })
                KorvaEngine.Object.Destroy(o);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void F_TheLostSquadEndsTheLevelWithItsReportAndTheResults()
        {
            if (!EngineHost.hasBundle) return;
            StepUntil(() => Enemies().Length > 0 && Enemies().Any(e => e.layer != 0), 6f, "enemies of round 5");
            flow.AddAmount(GameLiterals.FirstAmountKey, 7500);
            flow.AddAmount(GameLiterals.SecondAmountKey, 192500);
            flow.AddToCounter("not a counter", 5);
            for (int i = 0; i < 3; ++i)
                flow.LogItemEvent("Grenade");
            LevelScore.Score = 1234567;
            LevelScore.BestScore = 0;
            AnalyticsRecorder.Clear();
            SceneNavigator.LevelFailed = false;

            foreach (GameObject soldier in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
                KorvaEngine.Object.Destroy(soldier);
            StepUntil(() => flow.IsLevelOver(), 1.1f, "the defeat");
            float defeat = Time.time;
            Assert.AreEqual(GameFlowController.DefeatState, (int)On<UIPushButton>("LevelButton").ControlState);
            GameObject banner = GameObject.Find("DefeatBanner(Clone)");
            Assert.IsNotNull(banner);
            Assert.IsTrue(banner.guiText != null && banner.guiText.enabled, "the banner draws");
            Assert.IsFalse(LevelStats.MissionRunning);
            Assert.IsTrue(SceneNavigator.LevelFailed);
            Transform retreat = Find("Retreat").transform;
            foreach (GameObject enemy in GameObject.FindGameObjectsWithTag(GameLiterals.EnemySoldierTag))
                Assert.AreEqual(retreat, enemy.GetComponent<EnemyHeavyUnit>().target, enemy.name + " retreats");
            Assert.AreEqual("c" + GameLiterals.MapCellSeparator + "3", flow.defeatCells, "the cell around (5, 0, -5)");
            Assert.IsFalse(On<ObjectiveTarget>("Objective").enabled);

            StepUntil(() => popup.shown.Last().banner, 1.6f + flow.messageCooldown, "the defeat banner");
            Assert.AreEqual(GameFlowController.DefeatBannerKind, popup.shown.Last().kind);
            AssertTextDrawn("Squad lost");
            // The defeat's own banner: a short line of text centred at 62 % of the screen's height.
            GUIText lost = banner.guiText;
            Rect line = Rect.FromMinMax(Screen.width * 0.4f, Screen.height * 0.608f, Screen.width * 0.6f,
                                        Screen.height * 0.632f);
            int[] drawn = FrameDifference.Count(System.IO.Path.Combine(System.IO.Path.GetTempPath(), "survival-lost"),
                                                line, on => lost.enabled = on);
            Assert.That(drawn[0] * 10, Is.AtLeast(drawn[1]),
                        "SQUAD LOST on the screen: " + drawn[0] + " of " + drawn[1]);
            StepUntil(() => AnalyticsRecorder.events.Count > 0, 8.1f, "the level's report");
            Assert.That(Time.time - defeat, Is.InRange(8f - Slack, 8f + 2f + Slack));
            float played = Time.time - start;

            var expected = new[] {
                new[] { "Level7_report", GameLiterals.MapCellsKey, "c-3" },
                new[] { "Level7_report", GameLiterals.OutcomeKey, GameLiterals.LostLabel },
                new[] { GameLiterals.LostEvent, GameLiterals.LostLevelKey, "Level7" },
                new[] { "Level7_report", GameLiterals.PlayTimeKey, Mathf.CeilToInt(played / 60f).ToString() },
                new[] { "Level7_report", GameLiterals.ItemCountKey, "3" },
                new[] { "Level7_amounts", GameLiterals.FirstAmountKey, "band_1", GameLiterals.SecondAmountKey, "band_8",
                        GameLiterals.AmountTotalKey, "band_8" },
            };
            AssertEvents(expected);
            Assert.IsFalse(LevelStats.LevelInProgress);

            // The results: on screen with the menu open, a new best growing its marks.
            Transform frame = Find("ResultsFrame").transform;
            Assert.AreEqual(Vector3.zero, frame.localPosition);
            Assert.IsTrue(On<MenuController>("ResultsPanel").isOpen);
            Assert.IsTrue(On<Renderer>("BadgeAIcon").enabled && On<Renderer>("BadgeBIcon").enabled &&
                          On<Renderer>("ScoreText").enabled);
            Assert.AreEqual("1,234,567", On<SpriteText>("ScoreText").text);
            Assert.AreEqual("1,234,567", On<SpriteText>("BestText").text);
            Assert.AreEqual("New record!", On<SpriteText>("RankText").text);
            Assert.AreEqual("5", On<SpriteText>("RoundText").text);
            // What the interface camera shows of it: the score, the round and the Retry label.
            Camera face = On<Camera>("Interface Camera");
            foreach (string shown in new[] { "ScoreText", "RoundText", "Retry Label", "Results Sheet" })
            {
                GameObject part = Find(shown);
                Assert.AreNotEqual(0, EngineHost.CullingMaskOf(face) & (1 << part.layer),
                                   shown + " on the interface camera's layers");
                Vector3 at = face.WorldToViewportPoint(part.transform.position);
                Assert.That(new[] { at.x, at.y }, Has.All.InRange(0f, 1f), shown + " in view");
            }
            Assert.AreEqual("RETRY", On<SpriteText>("Retry Label").text);
            Assert.AreEqual(ResultsPanel.TimeText(Time.time - On<ResultsPanel>("ResultsPanel").startTime),
                            On<SpriteText>("TimeText").text);
            Transform markA = Find("NewBestA").transform, markB = Find("NewBestB").transform;
            Assert.That(markB.localScale.x, Is.LessThan(0.2f), "growing from nothing");
            StepSeconds(1.25f);
            Assert.AreEqual(1f, markB.localScale.x, 1e-3f, "mark B grown in 1.2 s");
            Assert.That(markA.localScale.x, Is.Not.EqualTo(1f).Within(1e-4f), "mark A still growing");
            StepSeconds(0.2f);
            Assert.AreEqual(1f, markA.localScale.x, 1e-3f, "mark A grown in 1.4 s");
        }

        static void AssertEvents(string[][] expected)
        {
            var recorded =
                AnalyticsRecorder.events
                    .Select(
                        e => new[] { e.name }.Concat(e.parameters.SelectMany(p => new[] { p.Key, p.Value })).ToArray())
                    .ToArray();
            Assert.AreEqual(expected.Length, recorded.Length,
                            string.Join("; ", recorded.Select(r => string.Join(" ", r)).ToArray()));
            for (int i = 0; i < expected.Length; ++i)
                CollectionAssert.AreEqual(expected[i], recorded[i], "event " + i);
            Assert.IsFalse(AnalyticsRecorder.events.Any(e => e.timed));
        }

        [Test]
        public void G_QuitAndWonReportsSendFiveEvents()
        {
            if (!EngineHost.hasBundle) return;
            AnalyticsRecorder.Clear();
            flow.ReportQuit();
            string[] quitNames = AnalyticsRecorder.events.Select(e => e.name + ":" + e.parameters[0].Key).ToArray();
            CollectionAssert.AreEqual(
                new[] { GameLiterals.QuitEvent + ":" + GameLiterals.QuitLevelKey,
                        "Level7_report:" + GameLiterals.OutcomeKey, "Level7_report:" + GameLiterals.PlayTimeKey,
                        "Level7_report:" + GameLiterals.ItemCountKey, "Level7_amounts:" + GameLiterals.FirstAmountKey },
                quitNames);
            Assert.AreEqual("Level7", AnalyticsRecorder.events[0].parameters[0].Value);
            Assert.AreEqual(GameLiterals.LostLabel, AnalyticsRecorder.events[1].parameters[0].Value);

            AnalyticsRecorder.Clear();
            flow.ReportLevelAnalytics(true, false);
            string[] wonNames = AnalyticsRecorder.events.Select(e => e.name + ":" + e.parameters[0].Key).ToArray();
            CollectionAssert.AreEqual(
                new[] { GameLiterals.WonEvent + ":" + GameFlowController.AttemptLabel(SceneNavigator.AttemptCount),
                        "Level7_report:" + GameLiterals.OutcomeKey, "Level7_report:" + GameLiterals.PlayTimeKey,
                        "Level7_report:" + GameLiterals.ItemCountKey, "Level7_amounts:" + GameLiterals.FirstAmountKey },
                wonNames);
            Assert.AreEqual(GameLiterals.WonLabel, AnalyticsRecorder.events[1].parameters[0].Value);

            // A replayed level counts no attempt: its won event carries the sixth attempt label.
            GameObject other = new GameObject("Replay Flow");
            GameFlowController replay = other.AddComponent<GameFlowController>();
            replay.enabled = false;
            int attempts = SceneNavigator.AttemptCount;
            SceneNavigator.ReplayMode = true;
            try
            {
                replay.InitSessionCounters();
            }
            finally
            {
                SceneNavigator.ReplayMode = false;
            }
            Assert.AreEqual(attempts, SceneNavigator.AttemptCount);
            Assert.AreEqual(0, replay.counters[GameLiterals.AttemptsKey]);
            AnalyticsRecorder.Clear();
            replay.ReportLevelAnalytics(true, false);
            Assert.AreEqual(GameLiterals.WonEvent, AnalyticsRecorder.events[0].name);
            Assert.AreEqual(GameLiterals.LaterAttemptLabel, AnalyticsRecorder.events[0].parameters[0].Key);
            Assert.AreEqual(5, AnalyticsRecorder.events.Count);
            KorvaEngine.Object.Destroy(other);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void H_RetryStartsTheLevelOverInPlace()
        {
            if (!EngineHost.hasBundle) return;
            ResultsPanel panel = On<ResultsPanel>("ResultsPanel");
            Dictionary<string, int> counters = flow.counters;
            int attempts = flow.counters[GameLiterals.AttemptsKey];
            TouchCommandInput input = hud.GetComponent<TouchCommandInput>();
            input.touchConsumed = false;
            panel.Retry();
            float retried = Time.time;
            Assert.IsFalse(On<MenuController>("ResultsPanel").isOpen);
            Assert.IsTrue(input.touchConsumed);
            Assert.AreEqual(Vector3.zero, Find("ResultsFrame").transform.localPosition,
                            "still shown in the retry's frame");
            EngineHost.StepFrames(1);
            Assert.AreEqual(ResultsPanel.ParkedPosition, Find("ResultsFrame").transform.localPosition);
            Assert.IsNull(GameObject.Find("DefeatBanner(Clone)"), "the defeat banner goes with the retry");
            Assert.AreEqual(0, flow.GetRound());
            Assert.IsFalse(flow.IsLevelOver());
            Assert.AreEqual(1, GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag).Length);
            Assert.AreSame(counters, flow.counters, "the counters survive a retry");
            StepSeconds(0.6f);
            Assert.AreEqual(attempts, flow.counters[GameLiterals.AttemptsKey], "no attempt counted again");
            Assert.AreSame(enemyPool, flow.enemyEntranceEffects);
            Assert.AreEqual(retried, panel.startTime);

            // A score equal to the best is no new best: the rank, and the marks at zero scale.
            LevelScore.Score = LevelScore.BestScore = 150000;
            panel.Show();
            Assert.AreEqual("Veteran", On<SpriteText>("RankText").text);
            Assert.AreEqual(new Vector3(0, 0, 1), Find("NewBestA").transform.localScale);
            Assert.AreEqual(new Vector3(0, 0, 1), Find("NewBestB").transform.localScale);
            Assert.AreEqual("0", On<SpriteText>("RoundText").text);

            // A wave of three with two left takes those two, and their activation ends the spawning.
            flow.budget = new[] { 0, 2, 0, 0, 0 };
            flow.allSpawned = false;
            int before = Enemies().Length;
            flow.SpawnWave(3, GameObject.FindWithTag(GameLiterals.SquadTag));
            CollectionAssert.AreEqual(new[] { 0, 0, 0, 0, 0 }, flow.budget);
            StepSeconds(2.4f);
            Assert.AreEqual(before + 2, Enemies().Length);
            Assert.IsTrue(flow.allSpawned);

            // The area number without a bonus point of its own adds none.
            flow.area = 3;
            flow.CollectBonusPoints();
            CollectionAssert.AreEqual(new[] { "Area0 Bonus", "Area1 Bonus", "Area3 Bonus" },
                                      flow.bonusPoints.Select(p => p.name).ToArray());
            flow.area = 0;
            flow.CollectBonusPoints();
        }

        // The round 4, 8 or 12 cleared with nothing left to fight.
        void ClearRound(int round)
        {
            flow.StopAllCoroutines();
            foreach (GameObject enemy in Enemies())
                KorvaEngine.Object.Destroy(enemy);
            EngineHost.StepFrames(1);
            flow.round = round;
            flow.budget = new int[GameFlowController.EnemyTypes];
            flow.flowRunning = flow.allSpawned = true;
            flow.checkCountdown = 0;
            LevelStats.MissionRunning = true;
            EngineHost.ClearLog();
        }

        [Test]
        public void I_ATransitionThatCannotRunGoesOnToTheNextRound()
        {
            if (!EngineHost.hasBundle) return;
            // Without the cut-scene camera there is no flight; the next round comes as after one.
            Camera cutscene = flow.cutsceneCamera;
            flow.cutsceneCamera = null;
            ClearRound(4);
            EngineHost.StepFrames(1);
            Assert.IsFalse(flow.flowRunning);
            float cleared = Time.time;
            StepUntil(() => flow.GetRound() == 5, 7.6f, "round 5 without the flight");
            Assert.That(Time.time - cleared, Is.InRange(7.5f - Slack, 7.5f + Slack));
            StringAssert.Contains(
                string.Format(GameLiterals.TransitionSkippedWarning, 1, GameLiterals.MissingCutsceneCamera),
                EngineHost.ReadLog());
            flow.cutsceneCamera = cutscene;

            // An area without its battle effects: the flight, the announcement, then the next round.
            GameObject[] effects = flow.areaBattleEffects;
            flow.areaBattleEffects = effects.Take(1).ToArray();
            ClearRound(8);
            EngineHost.StepFrames(1);
            cleared = Time.time;
            StepUntil(() => On<AnimatedBarrier>("Barrier2").isOpen, 5.1f, "the second barrier");
            StepUntil(() => flow.GetRound() == 9, 4.5f + 6.4f + 3f + 0.2f, "round 9 without battle effects");
            Assert.That(Time.time - cleared, Is.InRange(13.9f - Slack, 13.9f + Slack));
            StringAssert.Contains(string.Format(GameLiterals.SetPieceSkippedWarning, 2), EngineHost.ReadLog());
            flow.areaBattleEffects = effects;
        }

        [Test]
        public void Z_QuitLoadsTheMenuScene()
        {
            if (!EngineHost.hasBundle) return;
            On<ResultsPanel>("ResultsPanel").Quit();
            StepUntil(() => Application.loadedLevelName == GameLiterals.MenuSceneName, 2f, "the menu scene");
        }
    }

    // How big a unit's model is, and how big the camera shows something that tall.
    public static class SurvivalLooks
    {
        // The height of the unit's skinned model in the world, from its mesh's bounds.
        public static float StandingHeight(GameObject unit)
        {
            SkinnedMeshRenderer model = unit.GetComponentInChildren<SkinnedMeshRenderer>();
            if (model == null)
                foreach (SkinnedMeshRenderer part in unit.GetComponentsInChildren<SkinnedMeshRenderer>(true))
                    model = part;
            Assert.IsNotNull(model, unit.name + "'s model");
            Assert.IsNotNull(model.sharedMesh, unit.name + "'s mesh");
            return model.sharedMesh.bounds.size.y * model.transform.lossyScale.y;
        }

        // The screen pixels between the feet and the head of a figure of that height at the point.
        public static float PixelsHigh(Camera view, Vector3 at, float tall)
        {
            Vector3 feet = view.WorldToScreenPoint(at), head = view.WorldToScreenPoint(at + new Vector3(0, tall, 0));
            Assert.That(feet.z, Is.GreaterThan(0f), "in front of the camera");
            return (head - feet).magnitude;
        }
    }
}
