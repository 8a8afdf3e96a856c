// Colour tweens on a renderer with three materials, in the scene korva-mkdata writes from
// tween-scene.txt (a script cannot give a renderer several materials).
using System.Collections;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class TweenSceneTests
    {
        [TearDown]
        public void Clear() { TweenFixtures.Clear(); }

        [Test]
        public void AColourTweenPreparesAndDrivesARowPerMaterial()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("runs on the bundle of tween-scene.txt");
            GameObject cube = GameObject.Find("Three Materials");
            Assert.IsNotNull(cube);
            Color[] starts = { new Color(1, 0, 0, 1), new Color(0, 1, 0, 1), new Color(0, 0, 1, 1) };
            Assert.AreEqual(3, cube.renderer.materials.Length);
            Hashtable table = Tween.NormalizeArgs(Tween.MakeArgs("channelr", 0.5f, "duration", 0.3f,
                                                                 "easing", Tween.EasingKind.Linear));
            table[Tween.Keys.Kind] = Tween.Kinds.Color;
            table[Tween.Keys.Variant] = Tween.Variants.To;
            Tween tween = TweenFixtures.Start(cube, table);
            EngineHost.StepFrames(1);
            Assert.AreEqual(3, tween.colors.GetLength(0));
            for (int i = 0; i < 3; ++i)
            {
                Assert.AreEqual(starts[i], tween.colors[i, 0], "start " + i);
                Color end = starts[i];
                end.r = 0.5f;
                Assert.AreEqual(end, tween.colors[i, 1], "end " + i);
            }
            EngineHost.StepFrames(4);
            Material[] materials = cube.renderer.materials;
            Assert.Less(materials[0].color.r, 1f);   // red falls towards 0.5
            Assert.Greater(materials[1].color.r, 0f); // the others rise towards it
            Assert.AreEqual(1f, materials[1].color.g);
            for (int frames = 0; tween != null && tween.isRunning && frames < 60; ++frames) EngineHost.StepFrames(1);
            materials = cube.renderer.materials;
            for (int i = 0; i < 3; ++i)
            {
                Color end = starts[i];
                end.r = 0.5f;
                Assert.AreEqual(end, materials[i].color, "material " + i);
            }
        }
    }
}
