// The effect, placement and visibility toggles: the particle effects' removal by their four rules
// against real systems, the paused child system, the frame-rate text (also after a pause), the
// level turn toward the camera, the snap onto the ground, the mode toggles, the one-time
// activation switch, the texture swap on the renderer's own material, and the health-bar count.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.SceneBehaviours
{
    [TestFixture]
    public class ToggleTests
    {
        const float Frame = 1f / 30f;

        [TearDown]
        public void Restore()
        {
            SceneNavigator.TutorialActive = false;
            EngineHost.SetTimeScale(1);
        }

        static void StepSeconds(float seconds)
        {
            EngineHost.StepFrames(Mathf.RoundToInt(seconds / Frame));
        }

        // The prefab, and the seconds after which its copy is gone (NaN: it stays).
        public static readonly object[] Removals =
        {
            new object[] { "oneShot", 2.0f + 0.5f + 1.0f },
            new object[] { "loopingParent", 1.0f + 0.25f + 1.0f },  // the first child's one-shot system decides
            new object[] { "legacy", 10.0f },
            new object[] { "loopingOnly", float.NaN },
        };

        [Test, TestCaseSource("Removals")]
        public void AParticleEffectIsRemovedWhenItHasHadTimeToFinish(string prefab, float seconds)
        {
            if (!EngineHost.hasBundle) return;
            BehaviourPrefabs prefabs = BehaviourPrefabs.Get();
            Transform source = (Transform)typeof(BehaviourPrefabs).GetField(prefab).GetValue(prefabs);
            GameObject effect = BehaviourPrefabs.Make(source, Vector3.zero).gameObject;
            EngineHost.StepFrames(1);  // its start
            float check = float.IsNaN(seconds) ? 12f : seconds;
            StepSeconds(check - 0.1f);
            Assert.IsTrue(effect != null, "there just before");
            StepSeconds(0.2f);
            if (float.IsNaN(seconds))
            {
                Assert.IsTrue(effect != null, "looping systems only: it stays");
                Object.Destroy(effect);
            }
            else
            {
                Assert.IsTrue(effect == null, "gone " + seconds + " s after its start");
            }
        }

        [Test]
        public void TheToggledChildStartsPausedAndPlaysAndPausesByMessage()
        {
            if (!EngineHost.hasBundle) return;
            Transform toggle = BehaviourPrefabs.Make(BehaviourPrefabs.Get().toggle, Vector3.zero);
            ParticleSystem system = toggle.GetChild(0).GetComponent<ParticleSystem>();
            EngineHost.StepFrames(1);
            Assert.IsFalse(system.isPlaying, "paused at start");
            toggle.SendMessage("PlayChild");
            EngineHost.StepFrames(1);
            Assert.IsTrue(system.isPlaying);
            toggle.SendMessage("PauseChild");
            Assert.IsFalse(system.isPlaying);
            Object.Destroy(toggle.gameObject);
        }

        [Test]
        public void TheFrameRateShowsThirtyEveryHalfSecondAndNoNaNAfterAPause()
        {
            if (!EngineHost.hasBundle) return;
            GameObject text = new GameObject("FPS");
            GUIText shown = text.AddComponent<GUIText>();
            shown.text = "-";
            text.AddComponent<FrameRateCounter>();
            EngineHost.StepFrames(1);
            Assert.AreEqual(new Vector3(0.8f, 1.0f, 0f), text.transform.position);
            EngineHost.StepFrames(13);
            Assert.AreEqual("-", EngineHost.TextOf(shown), "not before half a second");
            EngineHost.StepFrames(2);
            Assert.AreEqual("30", EngineHost.TextOf(shown));
            EngineHost.SetTimeScale(0);
            StepSeconds(1.0f);
            EngineHost.SetTimeScale(1);
            EngineHost.StepFrames(16);  // the first display after the pause
            Assert.AreEqual("30", EngineHost.TextOf(shown), "a paused stretch leaves no NaN");
            Object.Destroy(text);

            GameObject bare = new GameObject("No Text");
            FrameRateCounter off = bare.AddComponent<FrameRateCounter>();
            EngineHost.StepFrames(1);
            Assert.IsFalse(off.enabled, "without a GUI text it switches itself off");
            Object.Destroy(bare);
        }

        [Test]
        public void FaceCameraTurnsAboutTheVerticalOnly()
        {
            if (!EngineHost.hasBundle) return;
            GameObject sign = new GameObject("Sign");
            sign.transform.position = new Vector3(10, 0, 0);
            sign.AddComponent<FaceCamera>();
            EngineHost.StepFrames(1);
            Vector3 forward = sign.transform.forward;
            Vector3 toCamera = Camera.main.transform.position - sign.transform.position;
            toCamera.y = 0;
            Assert.AreEqual(0f, forward.y, 1e-4f, "level");
            Assert.AreEqual(0f, Vector3.Angle(forward, toCamera), 0.05f, "facing the camera");
            Object.Destroy(sign);
        }

        [Test]
        public void TheSnapperPutsItsObjectJustAboveTheGroundOrLeavesIt()
        {
            if (!EngineHost.hasBundle) return;
            GameObject over = new GameObject("Over Ground");
            over.transform.position = new Vector3(3, 5, 3);
            over.AddComponent<GroundSnapper>();
            GameObject off = new GameObject("Off Ground");
            off.transform.position = new Vector3(300, 5, 3);
            off.AddComponent<GroundSnapper>();
            EngineHost.StepFrames(2);
            Assert.AreEqual(new Vector3(3, 0.15f, 3), over.transform.position);
            Assert.AreEqual(new Vector3(300, 5, 3), off.transform.position, "a miss leaves it");
            Assert.IsNull(over.GetComponent<GroundSnapper>(), "its job done");
            Object.Destroy(over);
            Object.Destroy(off);
        }

        [Test]
        public void ExactlyOneOfTheModeObjectsIsHiddenWhateverTheFlag()
        {
            foreach (bool mode in new[] { false, true })
            {
                SceneNavigator.TutorialActive = mode;
                GameObject outside = new GameObject("Outside");
                outside.AddComponent<HideOutsideMode>();
                GameObject inside = new GameObject("Inside");
                inside.AddComponent<HideInMode>();
                GameObject destroyed = new GameObject("Destroyed In Mode");
                destroyed.AddComponent<DestroyInMode>();
                GameObject variant = new GameObject("Variant");
                variant.AddComponent<VariantDestroyer>().variant = mode ? 1 : 0;
                EngineHost.StepFrames(2);
                Assert.AreEqual(
                    new[] { !mode, mode },
                    new[] { outside.transform.localScale == Vector3.zero, inside.transform.localScale == Vector3.zero },
                    "mode " + mode);
                Assert.AreEqual(mode, destroyed == null, "destroyed in the mode");
                Assert.AreEqual(mode, variant == null, "variant 1 destroyed");
                Object.Destroy(outside);
                Object.Destroy(inside);
                if (destroyed != null) Object.Destroy(destroyed);
                if (variant != null) Object.Destroy(variant);
            }
        }

        [Test]
        public void TheActivationToggleSwitchesOnItsFirstFrameOnly()
        {
            GameObject offTree = new GameObject("Off Tree");
            GameObject offChild = new GameObject("Off Child");
            offChild.transform.parent = offTree.transform;
            GameObject onTree = new GameObject("On Tree");
            GameObject onChild = new GameObject("On Child");
            onChild.transform.parent = onTree.transform;
            onTree.SetActiveRecursively(false);
            ActivationToggle toggle = new GameObject("Toggle").AddComponent<ActivationToggle>();
            toggle.deactivateList = new[] { offTree };
            toggle.activateObject = onTree;
            EngineHost.StepFrames(1);
            Assert.IsFalse(offTree.active || offChild.active, "switched off with its children");
            Assert.IsTrue(onTree.active && onChild.active, "switched on with its children");
            offTree.SetActiveRecursively(true);
            onTree.SetActiveRecursively(false);
            EngineHost.StepFrames(1);
            Assert.IsTrue(offTree.active && !onTree.active, "later frames do nothing");
            foreach (GameObject o in new[] { offTree, onTree, toggle.gameObject }) Object.Destroy(o);
        }

        [Test]
        public void TheSwapShowsTheChosenTextureOnItsOwnMaterialAndKeepsItForAnIndexOutside()
        {
            if (!EngineHost.hasBundle) return;
            Transform swapper = BehaviourPrefabs.Make(BehaviourPrefabs.Get().swapper, Vector3.zero);
            TextureSwapAndDestroy swap = swapper.GetComponent<TextureSwapAndDestroy>();
            Material shared = swapper.renderer.sharedMaterial;
            swap.SetTexture(2);
            Assert.AreEqual("Swap2", swapper.renderer.material.mainTexture.name, "the third texture");
            Assert.AreNotSame(shared, swapper.renderer.material, "on a copy of its own");
            Assert.AreEqual("Checker", shared.mainTexture.name, "the shared material untouched");
            EngineHost.ClearLog();
            foreach (int outside in new[] { 3, 5, -1 })
            {
                swap.SetTexture(outside);
                Assert.AreEqual("Swap2", swapper.renderer.material.mainTexture.name, "index " + outside + " keeps it");
            }
            StringAssert.Contains("No texture 5 among the 3", EngineHost.ReadLog());
            swap.DestroySelf();
            EngineHost.StepFrames(1);
            Assert.IsTrue(swapper == null);
        }

        [Test]
        public void TheSweeperCountsTheHealthBarsNowAndTenSecondsLater()
        {
            GameObject bars = new GameObject("Bars");
            bars.AddComponent<HealthBar>();
            EngineHost.ClearLog();
            new GameObject("Sweeper").AddComponent<HealthBarSweeper>();
            EngineHost.StepFrames(1);
            StringAssert.Contains(GameLiterals.HealthBarCountText + "1", EngineHost.ReadLog());
            new GameObject("More Bars").AddComponent<HealthBar>();
            EngineHost.ClearLog();
            StepSeconds(9.8f);
            StringAssert.DoesNotContain(GameLiterals.HealthBarCountText, EngineHost.ReadLog());
            StepSeconds(0.3f);
            StringAssert.Contains(GameLiterals.HealthBarCountText + "2", EngineHost.ReadLog());
            foreach (string name in new[] { "Bars", "More Bars", "Sweeper" }) Object.Destroy(GameObject.Find(name));
        }
    }
}
