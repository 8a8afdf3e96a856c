// The generated content: the language table the system language picks, loaded once per run; the
// build list; and every scene, tag and resource literal resolved in the Data folder korva-mkdata
// wrote.
using System;
using System.IO;
using System.Linq;
using System.Text.RegularExpressions;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Missions
{
    [TestFixture]
    public class LanguageAndContentTests
    {
        [SetUp]
        public void NeedsTheBundle()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the scenes are the bundle's");
        }

        static bool German()
        {
            string lang = Environment.GetEnvironmentVariable("LANG") ?? "";
            return lang.StartsWith("de");
        }

        [Test]
        public void TheSystemLanguagePicksTheTextTable()
        {
            Assert.IsTrue(LocalizedText.IsLoaded, "the boot scene's label loaded it");
            Assert.AreEqual(German() ? GameLiterals.LanguageCodeC : GameLiterals.LanguageCodeA, LocalizedText.language);
            StringAssert.StartsWith(German() ? "Tippe" : "Tap",
                                    LocalizedText.Get(GameLiterals.LoadingTipKeyPrefix + "1"));
        }

        [Test]
        public void ALaterSceneLoadsNoTable()
        {
            string language = LocalizedText.language;
            LocalizedText.language = "marker";
            MissionScenes.Open(GameLiterals.OptionsSceneName);
            Assert.AreEqual("marker", LocalizedText.language, "the label of the second scene loaded nothing");
            LocalizedText.language = language;
        }

        [Test]
        public void BothTablesHoldEveryKey()
        {
            string[] keys =
                File.ReadAllLines(Path.Combine(Environment.GetEnvironmentVariable("KORVA_GAME_CONTENT"), "texts.tsv"))
                    .Where(l => l.Length > 0 && !l.StartsWith("#"))
                    .Skip(1)
                    .Select(l => l.Split('\t')[0])
                    .ToArray();
            Assert.That(keys.Length, Is.GreaterThanOrEqualTo(10));
            foreach (string code in new[] { GameLiterals.LanguageCodeC, GameLiterals.LanguageCodeA })
            {
                Assert.IsTrue(LocalizedText.Load(code), code);
                foreach (string key in keys)
                    Assert.That(LocalizedText.Get(key).Length, Is.GreaterThan(5), code + " " + key);
            }
            LocalizedText.Load(LanguageSettings.GetLanguage());
        }

        [Test]
        public void TheBuildListPutsEachSceneAtItsIndex()
        {
            Assert.That(Application.levelCount, Is.GreaterThanOrEqualTo(GameLiterals.BuildListSceneCount));
            Assert.That(GameLiterals.BuildListSceneCount, Is.GreaterThanOrEqualTo(50));
            for (int level = 1; level <= 30; level++)
            {
                Assert.IsTrue(EngineHost.LoadLevelAt(level + 1));
                Assert.AreEqual(GameLiterals.MissionScenePrefix + level.ToString("00"), Application.loadedLevelName);
                EngineHost.StepFrames(1);
                Assert.AreEqual(level, GameObject.FindGameObjectWithTag(GameLiterals.LevelDescriptionTag)
                                           .GetComponent<LevelDescriptor>()
                                           .levelNumber);
            }
            Assert.AreEqual(32, GameLiterals.ScriptedFirstSceneIndex);
            Assert.AreEqual(49, GameLiterals.TutorialSceneIndex);
            foreach (var index in typeof(GameLiterals)
                         .GetFields()
                         .Where(f =>
                                    f.IsLiteral && f.Name.EndsWith("SceneIndex") && f.Name != "FirstMissionSceneIndex"))
            {
                string name = (string) typeof(GameLiterals)
                                  .GetField(index.Name.Replace("SceneIndex", "SceneName"))
                                  .GetRawConstantValue();
                Assert.IsTrue(EngineHost.LoadLevelAt((int)index.GetRawConstantValue()), index.Name);
                Assert.AreEqual(name, Application.loadedLevelName, index.Name);
            }
        }

        // Every unit the deployer can place heals over time through its child, its glow off.
        [Test]
        public void TheMissionTemplatesUnitsCarryTheirHealOverTime()
        {
            Assert.IsTrue(EngineHost.LoadLevelAt(GameLiterals.FirstMissionSceneIndex));
            SquadDeployer deployer = GameObject.Find("Squad Deployer").GetComponent<SquadDeployer>();
            Transform[] units = { deployer.SoldierPrefab,         deployer.SpecialistPrefabType1,
                                  deployer.SpecialistPrefabType2, deployer.SpecialistPrefabType3,
                                  deployer.SpecialistPrefabType4, deployer.SpecialistPrefabType20 };
            foreach (Transform unit in units)
            {
                Transform heal = unit.Find(GameLiterals.HealEffectChildName);
                Assert.IsNotNull(heal, unit.name);
                Assert.IsNotNull(heal.GetComponent<HealOverTime>(), unit.name);
                Assert.IsNotNull(heal.particleEmitter, unit.name);
                Assert.IsFalse(heal.particleEmitter.emit, unit.name + ": the glow waits for a heal");
            }
        }

        [Test]
        public void EveryLiteralOfTheDataFolderResolves()
        {
            Regex line = new Regex("^(\\w+)\\s+(\\w+)\\s+\"(.*)\"\\s*$");
            int checkedCount = 0;
            foreach (string text in File.ReadAllLines(
                         Path.Combine(Environment.GetEnvironmentVariable("KORVA_GAME_CONTENT"), "literals.txt")))
            {
                Match m = line.Match(text.Trim());
                if (!m.Success) continue;
                string kind = m.Groups[1].Value, role = m.Groups[2].Value, value = m.Groups[3].Value;
                Assert.AreEqual(value, typeof(GameLiterals).GetField(role).GetRawConstantValue(),
                                role + ": the generated constant");
                switch (kind)
                {
                    case "scene":
                        Assert.IsTrue(Application.CanStreamedLevelBeLoaded(value), role + ": no scene " + value);
                        break;
                    case "tag":
                        Assert.DoesNotThrow(() => GameObject.FindGameObjectsWithTag(value), role + ": no tag " + value);
                        break;
                    case "layer":
                        Assert.AreNotEqual(-1, LayerMask.NameToLayer(value), role + ": no layer " + value);
                        break;
                    case "resource":
                        Assert.IsNotNull(Resources.Load(value), role + ": no resource " + value);
                        break;
                    default:
                        continue;
                }
                checkedCount++;
            }
            Assert.That(checkedCount, Is.GreaterThan(20));
            Assert.IsFalse(Application.CanStreamedLevelBeLoaded("NoSuchScene"), "the check can fail");
            Assert.Throws(Is.InstanceOf<Exception>(), () => GameObject.FindGameObjectsWithTag("NoSuchTag"));
            Assert.IsNull(Resources.Load("Texts/no_such_table"));
        }
    }
}
