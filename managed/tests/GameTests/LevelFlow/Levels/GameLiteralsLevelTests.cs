// The level description and GameLiterals hold the same tags, layer names and object names: once as
// the texts are written, once through the engine on the level korva-mkdata writes from them.
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Levels
{
    [TestFixture]
    public class GameLiteralsLevelTests
    {
        LevelDescription level;

        [TestFixtureSetUp]
        public void ReadDescription()
        {
            level = LevelDescription.Read(LevelDescription.PathOf("level.txt"));
        }

        // The literals whose field name ends in the suffix, by field name.
        static Dictionary<string, string> Literals(string suffix)
        {
            return typeof(GameLiterals).GetFields(BindingFlags.Public | BindingFlags.Static)
                .Where(f => f.IsLiteral && f.Name.EndsWith(suffix))
                .ToDictionary(f => f.Name, f => (string)f.GetRawConstantValue());
        }

        // Object and child names the scene holds; scene names, the object the localization
        // creates at run time, the mesh a loaded graph rebuilds and the name a shared post
        // carries are not scene objects.
        static readonly string[] NotSceneObjects = { "LocalizationObjectName", "MeshRebuiltName", "ShareGraphName" };

        static Dictionary<string, string> SceneObjectNames()
        {
            return Literals("Name")
                .Where(p => !p.Key.EndsWith("SceneName") && !NotSceneObjects.Contains(p.Key))
                .ToDictionary(p => p.Key, p => p.Value);
        }

        [Test]
        public void EachRoleHasATextOfItsOwn()
        {
            // Roles the game gives one literal on purpose are aliases of the same constant.
            // A child is looked up under its parent, so children of different parents may share a name.
            var texts = Literals("Tag")
                            .Values.Concat(Literals("Layer").Where(p => p.Key != "CreatureLayer").Select(p => p.Value))
                            .Concat(SceneObjectNames().Where(p => !p.Key.EndsWith("ChildName")).Select(p => p.Value))
                            .ToList();
            var repeated = texts.GroupBy(t => t).Where(g => g.Count() > 1).Select(g => g.Key).ToList();
            CollectionAssert.IsEmpty(repeated);
            Assert.AreEqual(GameLiterals.CreatureTag, GameLiterals.CreatureLayer);
            Assert.AreEqual(GameLiterals.MusicTag, GameLiterals.MusicMarker);
            Assert.AreEqual(GameLiterals.SecondSpecialSoldierFragment, GameLiterals.ThirdVictimMarker);
            Assert.AreEqual(GameLiterals.ThirdSpecialSoldierFragment, GameLiterals.FourthVictimMarker);
            CollectionAssert.DoesNotContain(texts, "");
        }

        [Test]
        public void TheDescriptionDeclaresTheTagsAndLayersOfTheLiterals()
        {
            var tags = Literals("Tag").Values.ToList();
            var layers = Literals("Layer").Values.ToList();
            CollectionAssert.IsEmpty(tags.Except(level.tags), "tags the description does not declare");
            CollectionAssert.IsEmpty(level.tags.Except(tags), "tags that are no literal");
            CollectionAssert.AllItemsAreUnique(level.tags);
            CollectionAssert.IsEmpty(layers.Except(level.layers.Keys), "layers the description does not name");
            CollectionAssert.IsEmpty(level.layers.Keys.Except(layers), "layers that are no literal");
            foreach (string tag in level.tags)
                Assert.IsTrue(level.objects.Values.Any(o => o.tag == tag), "no object carries " + tag);
            foreach (string layer in level.layers.Keys)
                Assert.IsTrue(level.objects.Values.Any(o => o.layer == layer), "no object is on " + layer);
        }

        [Test]
        public void TheDescriptionHoldsEveryNamedObject()
        {
            foreach (var name in SceneObjectNames())
            {
                Assert.IsTrue(level.objects.ContainsKey(name.Value), name.Key + " (" + name.Value + ") is no object");
                if (name.Key.EndsWith("ChildName"))
                    StringAssert.Contains("/", level.objects[name.Value].path, name.Key + " is no child");
            }
            LevelDescription.SceneObject point = level.objects.Values.First(
                o => o.tag == GameLiterals.SpawnPointATag && o.name.StartsWith(GameLiterals.SpawnPointNamePrefix));
            Assert.AreEqual(GameLiterals.SpawnPointNamePrefix + "0", point.name);
        }

        [Test]
        public void TheEngineFindsThemOnTheWrittenLevel()
        {
            if (!EngineHost.hasBundle) return;  // the empty level holds none of them
            foreach (string tag in level.tags)
            {
                GameObject carrier = GameObject.FindGameObjectWithTag(tag);
                Assert.IsNotNull(carrier, tag);
                Assert.AreEqual(tag, carrier.tag);
            }
            foreach (var layer in level.layers)
                Assert.AreEqual(layer.Value, LayerMask.NameToLayer(layer.Key), layer.Key);
            foreach (LevelDescription.SceneObject o in level.objects.Values)
            {
                GameObject found = GameObject.Find(o.path);
                Assert.IsNotNull(found, o.path);
                Assert.AreEqual(o.name, found.name);
                if (o.layer != null) Assert.AreEqual(LayerMask.NameToLayer(o.layer), found.layer, o.path);
            }
            Assert.AreEqual(GameLiterals.ResultsPanelSecondChildName,
                            GameObject.FindGameObjectWithTag(GameLiterals.ResultsPanelHolderTag)
                                .transform.Find(GameLiterals.ResultsPanelFirstChildName)
                                .Find(GameLiterals.ResultsPanelSecondChildName)
                                .name);
        }
    }
}
