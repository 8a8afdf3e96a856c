// The effect base: the materials an effect makes and owns, its support checks and messages, and
// the screen-quad routines' drawing of every pass.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.ImageEffects
{
    [TestFixture]
    public class PostEffectBaseTests
    {
        EffectRig rig;
        AspectStrengthEffect effect;

        [SetUp]
        public void MakeEffect()
        {
            rig = EffectRig.Marks(64, 32);
            effect = rig.Add<AspectStrengthEffect>();
            effect.strengthShader = rig.shelf.Mark("Mark1Tag1");
            EngineHost.ClearLog();
        }

        [TearDown]
        public void DropRig()
        {
            rig.Dispose();
        }

        [Test]
        public void AMatchingMaterialIsKeptWithoutAskingSupport()
        {
            Shader unsupported = rig.shelf.Mark("Unsupported");
            Assert.IsFalse(unsupported.isSupported);
            Material own = new Material(unsupported);
            Assert.AreSame(own, effect.AcquireMaterial(unsupported, own));
            Assert.IsTrue(effect.enabled);
            Assert.AreEqual("", EngineHost.ReadLog());
            Object.DestroyImmediate(own);
        }

        [Test]
        public void OneShaderGivesOneMaterialAndASwapReplacesAndDestroysIt()
        {
            Shader first = rig.shelf.Mark("Mark1Tag1"), second = rig.shelf.Mark("Mark1Tag2");
            Material made = effect.AcquireMaterial(first, null);
            Assert.AreEqual(4, EngineHost.HideFlagsOf(made));
            Assert.AreSame(made, effect.AcquireMaterial(first, made));
            Material swapped = effect.AcquireMaterial(second, made);
            Assert.AreNotSame(made, swapped);
            Assert.AreSame(second, swapped.shader);
            Assert.IsFalse(made, "the replaced material is destroyed");
            Assert.AreSame(swapped, effect.TryCreateMaterial(second, swapped));
            Object.DestroyImmediate(swapped);
        }

        [Test]
        public void ADestroyedEffectTakesTheMaterialsItMadeWithIt()
        {
            Material made = effect.AcquireMaterial(rig.shelf.Mark("Mark1Tag1"), null);
            Material scene = new Material(rig.shelf.Mark("Mark1Tag2"));
            Assert.AreSame(scene, effect.AcquireMaterial(scene.shader, scene));
            Object.DestroyImmediate(effect);
            Assert.IsFalse(made, "the effect's own material is destroyed with it");
            Assert.IsTrue(scene, "a material it did not make stays");
            Object.DestroyImmediate(scene);
        }

        [Test]
        public void ACurveEffectTakesTheLookupsItBakedButNotOneTheSceneSet()
        {
            var curves = rig.Add<CurveColourEffect>();
            Texture2D scene = new Texture2D(256, 4, TextureFormat.ARGB32, false);
            curves.rgbLookup = scene;
            curves.CreateMaterials();
            Texture2D depthRgb = curves.depthRgbLookup, depth = curves.depthLookup;
            Assert.IsTrue(depthRgb && depth);
            Object.DestroyImmediate(curves);
            Assert.IsFalse(depthRgb, "a baked lookup goes with the effect");
            Assert.IsFalse(depth, "a baked lookup goes with the effect");
            Assert.IsTrue(scene, "a lookup the scene set stays");
            Object.DestroyImmediate(scene);
        }

        [Test]
        public void AMaterialSetInTheSceneIsNotTheEffectsToDestroy()
        {
            Material scene = new Material(rig.shelf.Mark("Mark1Tag1"));
            Material made = effect.AcquireMaterial(rig.shelf.Mark("Mark1Tag2"), scene);
            Assert.IsTrue(scene);
            Object.DestroyImmediate(made);
            Object.DestroyImmediate(scene);
        }

        [Test]
        public void AMissingShaderIsLoggedAndDisablesOnlyWhenAcquired()
        {
            Assert.IsNull(effect.TryCreateMaterial(null, null));
            StringAssert.Contains(EffectLiterals.MissingShader + effect.ToString(), EngineHost.ReadLog());
            Assert.IsTrue(effect.enabled);
            EngineHost.ClearLog();
            Assert.IsNull(effect.AcquireMaterial(null, null));
            StringAssert.Contains(EffectLiterals.MissingShader + effect.ToString(), EngineHost.ReadLog());
            Assert.IsFalse(effect.enabled);
        }

        [Test]
        public void AnUnsupportedShaderIsQuietWhenTriedAndDisablesWhenAcquired()
        {
            Shader unsupported = rig.shelf.Mark("Unsupported");
            Assert.IsNull(effect.TryCreateMaterial(unsupported, null));
            Assert.IsTrue(effect.enabled);
            EngineHost.ClearLog();
            Assert.IsNull(effect.AcquireMaterial(unsupported, null));
            Assert.IsFalse(effect.enabled);
            string log = EngineHost.ReadLog();
            StringAssert.Contains(
                EffectLiterals.DisabledEffect + effect.ToString() + EffectLiterals.DisabledEffectClosing, log);
            StringAssert.Contains(EffectLiterals.UnsupportedShader + unsupported.ToString() +
                                  EffectLiterals.UnsupportedShaderMiddle + effect.ToString() +
                                  EffectLiterals.UnsupportedShaderClosing, log);
        }

        [Test]
        public void ReportingSupportIsFalseEvenForASupportedShader()
        {
            Assert.IsFalse(effect.ReportShaderSupport(rig.shelf.Mark("Mark1Tag1")));
            Assert.IsTrue(effect.enabled);
            StringAssert.Contains(EffectLiterals.ReportShaderClosing, EngineHost.ReadLog());
            Assert.IsFalse(effect.ReportShaderSupport(rig.shelf.Mark("Unsupported")));
            Assert.IsFalse(effect.enabled);
        }

        [Test]
        public void WithoutTheDepthFormatOnlyADepthNeedFails()
        {
            bool depthSupported = SystemInfo.SupportsRenderTextureFormat(1);
            EngineHost.SetRenderTextureFormatSupport(1, false);
            try
            {
                Assert.IsTrue(effect.VerifySupport());
                Assert.IsTrue(effect.enabled);
                Assert.IsFalse(effect.VerifySupport(true));
                Assert.IsFalse(effect.enabled);
                StringAssert.Contains(EffectLiterals.DisabledEffect, EngineHost.ReadLog());
            }
            finally
            {
                EngineHost.SetRenderTextureFormatSupport(1, depthSupported);
            }
        }

        [Test]
        public void BorderLinesArePixelWideAndDrawnOncePerPass()
        {
            RenderTexture target = new RenderTexture(256, 128, 0);
            Material threePasses = new Material(rig.shelf.Mark("Add3"));
            Assert.AreEqual(3, threePasses.passCount);
            RenderTexture.active = target;
            GL.Clear(false, true, new Color(0, 0, 0, 0));
            effect.DrawBorderLines(target, threePasses);
            byte[] pixels = EngineHost.TargetPixels(target);
            RenderTexture.active = null;
            // (x, y, expected red): each line adds 1 per pass; corners have two lines.
            int[,] cases = { { 0, 64, 3 }, { 1, 64, 0 }, { 255, 64, 3 }, { 254, 64, 0 }, { 128, 0, 3 },
                             { 128, 1, 0 }, { 128, 127, 3 }, { 128, 126, 0 }, { 0, 0, 6 }, { 128, 64, 0 } };
            for (int i = 0; i < cases.GetLength(0); i++)
                Assert.AreEqual(cases[i, 2], pixels[(cases[i, 1] * 256 + cases[i, 0]) * 4],
                                "pixel " + cases[i, 0] + ", " + cases[i, 1]);
            Object.DestroyImmediate(threePasses);
            Object.DestroyImmediate(target);
        }

        [Test]
        public void ARectangleDrawsEveryPassWithTheTextureFlipped()
        {
            RenderTexture target = new RenderTexture(64, 64, 0);
            Texture2D source = new Texture2D(1, 2, TextureFormat.ARGB32, false);
            source.filterMode = FilterMode.Point;
            source.SetPixel(0, 0, new Color(0, 0, 0, 0));
            source.SetPixel(0, 1, new Color(40 / 255f, 0, 0, 0));
            source.Apply();
            Material marks = new Material(rig.shelf.Mark("Mark2Tag1"));
            RenderTexture.active = target;
            GL.Clear(false, true, new Color(0, 0, 0, 0));
            ScreenQuadPasses.DrawRect(0.25f, 0.75f, 0.25f, 0.75f, source, target, marks);
            byte[] pixels = EngineHost.TargetPixels(target);
            RenderTexture.active = null;
            // The second pass overwrites the first: (2,1,1); the texture's top row lands at the bottom.
            Assert.AreEqual(new byte[] { 42, 1, 1 }, Rgb(pixels, 64, 32, 20));
            Assert.AreEqual(new byte[] { 2, 1, 1 }, Rgb(pixels, 64, 32, 44));
            Assert.AreEqual(new byte[] { 0, 0, 0 }, Rgb(pixels, 64, 32, 10));
            Assert.AreEqual(new byte[] { 0, 0, 0 }, Rgb(pixels, 64, 10, 32));
            Object.DestroyImmediate(marks);
            Object.DestroyImmediate(source);
            Object.DestroyImmediate(target);
        }

        [Test]
        public void AFrustumQuadFillsTheCamerasView()
        {
            RenderTexture target = new RenderTexture(60, 40, 0);
            Material threePasses = new Material(rig.shelf.Mark("Add3"));
            Camera eye = rig.camera;
            RenderTexture.active = target;
            GL.Clear(false, true, new Color(0, 0, 0, 0));
            ScreenQuadPasses.DrawFrustumQuad(10, null, target, threePasses, eye);
            byte[] pixels = EngineHost.TargetPixels(target);
            RenderTexture.active = null;
            foreach (int[] at in new[] { new[] { 0, 0 }, new[] { 59, 39 }, new[] { 30, 20 }, new[] { 0, 39 } })
                Assert.AreEqual(3, pixels[(at[1] * 60 + at[0]) * 4], "pixel " + at[0] + ", " + at[1]);
            Object.DestroyImmediate(threePasses);
            Object.DestroyImmediate(target);
        }

        static byte[] Rgb(byte[] pixels, int width, int x, int y)
        {
            int i = (y * width + x) * 4;
            return new[] { pixels[i], pixels[i + 1], pixels[i + 2] };
        }
    }
}
