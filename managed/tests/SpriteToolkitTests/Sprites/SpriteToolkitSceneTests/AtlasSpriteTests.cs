// Atlas sprites on the engine: states turned into animations at wake-up, still frames, stepping
// by elapsed time with the cross-fade, every end action (each calling the completion delegate
// once), lookups by index and name, jumps, ignored requests, copies, and the quad a trimmed
// frame's extent scale and corner factors give.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitSceneTests
{
    [TestFixture]
    public class AtlasSpriteTests
    {
        Material material;
        readonly List<AtlasSprite> made = new List<AtlasSprite>();
        int completions;

        [TestFixtureSetUp]
        public void Open()
        {
            material = SpriteScene.Textured(256, 64);
        }

        [TearDown]
        public void Clear()
        {
            foreach (AtlasSprite s in made)
                if (s != null) Object.Destroy(s.gameObject);
            made.Clear();
            EngineHost.StepFrames(1);
            EngineHost.ClearLog();
        }

        // A state of `count` frames, frame i the i-th quarter of the texture's width.
        public static AtlasAnimationSource State(string name, int count, float fps, FrameAnimEndAction end)
        {
            AtlasAnimationSource s = new AtlasAnimationSource(name);
            s.frames = new StoredFrame[count];
            for (int i = 0; i < count; ++i)
            {
                s.frames[i] = new StoredFrame();
                s.frames[i].frameUV = new Rect(i * 0.125f, 0, 0.125f, 1);
            }
            s.frameRate = fps;
            s.endAction = end;
            return s;
        }

        // States are stored before the sprite wakes, as a scene's fields are.
        AtlasSprite Sprite(string name, bool blend, params AtlasAnimationSource[] states)
        {
            GameObject holder = new GameObject(name);
            holder.active = false;
            AtlasSprite sprite = holder.AddComponent<AtlasSprite>();
            sprite.states = states;
            sprite.blendFrames = blend;
            sprite.width = 2;
            sprite.height = 1;
            holder.active = true;
            sprite.AssignMaterial(material);
            sprite.SetAnimCompleteDelegate(s => ++completions);
            made.Add(sprite);
            EngineHost.StepFrames(1);
            completions = 0;
            return sprite;
        }

        static bool Pumped(IFrameAnimated item)
        {
            for (IFrameAnimated i = FrameAnimationDriver.Head; i != null; i = i.next)
                if (i == item) return true;
            return false;
        }

        [Test]
        public void StatesBecomeAnimationsAndAStillFrameFinishesAtOnce()
        {
            AtlasSprite sprite = Sprite("still", false, State("Idle", 1, 10, FrameAnimEndAction.StayOnLastFrame),
                                        State("Walk", 4, 10, FrameAnimEndAction.StayOnLastFrame));
            Assert.AreEqual(2, sprite.Animations.Length);
            Assert.AreEqual(1, sprite.Animations[1].index);
            Assert.AreEqual("Walk", sprite.Animations[1].name);
            sprite.Animations[1].frames[0].frameUV.x = 0.5f;  // runtime frames are copies
            Assert.AreEqual(0f, sprite.states[1].frames[0].frameUV.x);
            sprite.PlayAnimation(0);
            Assert.AreEqual(new Rect(0, 0, 0.125f, 1), sprite.UVArea);
            Assert.AreEqual(1, completions);
            Assert.IsFalse(sprite.IsAnimating());
            Assert.IsFalse(Pumped(sprite));
            Assert.AreSame(sprite.states[0].frames[0], sprite.DefaultFrame);
            Assert.AreSame(sprite.states[0], sprite.DefaultState);
        }

        [Test]
        public void ElapsedTimeStepsWholeFramesAndFadesTowardsTheNext()
        {
            AtlasSprite sprite = Sprite("blend", true, State("Walk", 6, 10, FrameAnimEndAction.StayOnLastFrame));
            Assert.IsTrue(sprite.MeshImpl.UseSecondUVs);
            sprite.PlayAnimation(0);
            Assert.IsTrue(sprite.IsAnimating());
            Assert.IsTrue(Pumped(sprite));
            Assert.AreEqual(0, sprite.CurrentAnimation.FrameCursor);
            Assert.IsTrue(sprite.AdvanceAnimation(0.35f));
            Assert.AreEqual(3, sprite.CurrentAnimation.FrameCursor);
            Assert.AreEqual(0.05f, sprite.FrameTimeAccumulated, 1e-5f);
            Assert.AreEqual(0.5f, sprite.PendingFrames, 1e-4f);
            Assert.AreEqual(0.5f, sprite.tint.a, 1e-4f);
            Assert.AreEqual(3 * 0.125f, sprite.UVArea.x, 1e-6f);
            Vector2[] second = sprite.MeshImpl.SecondUVArray;
            Assert.AreEqual(new Vector2(4 * 0.125f, 1), second[0]);  // the following frame's corners
            Assert.AreEqual(new Vector2(5 * 0.125f, 0), second[2]);
            Assert.AreEqual(3, sprite.CurrentAnimation.FrameCursor, "the look-ahead leaves the cursor");
            Assert.IsTrue(sprite.AdvanceAnimation(-2));  // negative time counts as none
            Assert.AreEqual(0.05f, sprite.FrameTimeAccumulated, 1e-5f);
            // the pump's frames: 1/30 s each, a frame every three
            EngineHost.StepFrames(6);
            Assert.AreEqual(5, sprite.CurrentAnimation.FrameCursor);
        }

        [Test]
        public void EveryEndActionCallsTheDelegateOnce()
        {
            var cases = new[] {
                FrameAnimEndAction.StayOnLastFrame, FrameAnimEndAction.RevertToStatic,
                FrameAnimEndAction.PlayDefaultAnim, FrameAnimEndAction.Hide,
                FrameAnimEndAction.Deactivate,      FrameAnimEndAction.Destroy,
            };
            foreach (FrameAnimEndAction end in cases)
            {
                AtlasSprite sprite =
                    Sprite("end " + end, false, State("Loop", 3, 10, FrameAnimEndAction.StayOnLastFrame),
                           State("Once", 2, 10, end));
                sprite.PlayAnimation(1);
                Assert.IsFalse(sprite.AdvanceAnimation(0.5f), end.ToString());
                Assert.AreEqual(1, completions, end.ToString());
                EngineHost.StepFrames(1);
                switch (end)
                {
                    case FrameAnimEndAction.StayOnLastFrame:
                        Assert.AreEqual(0.125f, sprite.UVArea.x, 1e-6f);
                        Assert.IsNull(sprite.CurrentAnimation);
                        Assert.IsFalse(Pumped(sprite));
                        break;
                    case FrameAnimEndAction.RevertToStatic:
                        Assert.IsFalse(sprite.IsAnimating());
                        break;
                    case FrameAnimEndAction.PlayDefaultAnim:
                        Assert.AreSame(sprite.Animations[0], sprite.CurrentAnimation);
                        Assert.IsTrue(sprite.IsAnimating());
                        break;
                    case FrameAnimEndAction.Hide:
                        Assert.IsTrue(sprite.IsHidden());
                        Assert.IsFalse(sprite.IsAnimating());
                        break;
                    case FrameAnimEndAction.Deactivate:
                        Assert.IsFalse(sprite.gameObject.active);
                        // a finished animation is not resumed by re-activation
                        sprite.gameObject.active = true;
                        EngineHost.StepFrames(3);
                        Assert.IsTrue(sprite.gameObject.active);
                        Assert.AreEqual(1, completions);
                        Assert.IsFalse(Pumped(sprite));
                        break;
                    case FrameAnimEndAction.Destroy:
                        Assert.IsTrue(sprite == null);
                        Assert.IsFalse(Pumped(sprite));
                        break;
                }
                Assert.AreEqual(1, completions, end.ToString());
                if (sprite != null) sprite.SetAnimCompleteDelegate(null);  // the default one plays on
            }
        }

        [Test]
        public void AnimationsAreFoundByIndexAndName()
        {
            AtlasSprite sprite = Sprite("lookups", false, State("Idle", 4, 10, FrameAnimEndAction.StayOnLastFrame),
                                        State("Walk", 4, 10, FrameAnimEndAction.StayOnLastFrame),
                                        State("Run", 4, 10, FrameAnimEndAction.StayOnLastFrame));
            Assert.AreEqual(1, sprite.GetStateIndex("WALK"));
            Assert.AreEqual(-1, sprite.GetStateIndex("swim"));
            sprite.PlayAnimation("WALK");  // names match exactly
            Assert.IsNull(sprite.CurrentAnimation);
            StringAssert.Contains("WALK", EngineHost.ReadLog());
            sprite.PlayAnimation(3);
            StringAssert.Contains("3", EngineHost.ReadLog());
            Assert.IsNull(sprite.CurrentAnimation);
            Assert.Throws<System.IndexOutOfRangeException>(() => sprite.PlayAnimation(-1));

            sprite.SetState(2);
            Assert.AreEqual("Run", sprite.CurrentAnimation.name);
            sprite.AdvanceAnimation(0.1f);
            sprite.EnsureAnimation(2);  // running: left alone
            Assert.AreEqual(1, sprite.CurrentAnimation.FrameCursor);
            sprite.EnsureAnimation("Run");
            Assert.AreEqual(1, sprite.CurrentAnimation.FrameCursor);
            sprite.AdvanceAnimation(1);  // finished
            Assert.IsFalse(sprite.IsAnimating());
            sprite.EnsureAnimation(2);  // restarts
            Assert.IsTrue(sprite.IsAnimating());
            Assert.AreEqual(0, sprite.CurrentAnimation.FrameCursor);
            sprite.JumpToFrame(3);
            Assert.AreEqual(3, sprite.CurrentAnimation.FrameCursor);
            Assert.AreEqual(3 * 0.125f, sprite.UVArea.x, 1e-6f);

            sprite.PlayAnimationReversed("Walk");
            Assert.AreEqual(3, sprite.CurrentAnimation.FrameCursor);
            Assert.AreEqual(-1, sprite.CurrentAnimation.StepDirection);
            Assert.AreEqual(2, sprite.CurAnimIndex, "a reversed play keeps the animation index");
            sprite.Animations[0].frameRate = 0;
            sprite.PlayAnimationReversed(0, 1);
            Assert.AreEqual(AtlasSpriteBase.MinimumReversedFrameRate, sprite.Animations[0].frameRate);
            Assert.AreEqual(1, sprite.CurrentAnimation.FrameCursor);
            sprite.StopAnimation();
            Assert.IsFalse(sprite.IsAnimating());
            Assert.AreEqual(-1, sprite.Animations[0].FrameCursor);
        }

        [Test]
        public void RequestsOnDestroyedOrInactiveSpritesAreIgnored()
        {
            AtlasSprite sprite = Sprite("ignored", false, State("Walk", 4, 10, FrameAnimEndAction.StayOnLastFrame));
            sprite.gameObject.active = false;
            sprite.PlayAnimation(0);
            Assert.IsNull(sprite.CurrentAnimation);
            sprite.gameObject.active = true;
            sprite.TearDown();
            sprite.PlayAnimation(0);
            sprite.PlayAnimationReversed(0);
            Assert.IsNull(sprite.CurrentAnimation);
            Assert.IsFalse(Pumped(sprite));
        }

        [Test]
        public void DisablingPausesAndEnablingResumes()
        {
            AtlasSprite sprite = Sprite("paused", false, State("Walk", 8, 10, FrameAnimEndAction.StayOnLastFrame));
            sprite.PlayAnimation(0);
            sprite.gameObject.active = false;
            Assert.IsTrue(sprite.IsAnimating());
            Assert.IsFalse(Pumped(sprite));
            sprite.gameObject.active = true;
            Assert.IsTrue(Pumped(sprite));
            sprite.SetHidden(true);  // hiding stops for good
            Assert.IsFalse(sprite.IsAnimating());
            sprite.gameObject.active = false;
            sprite.gameObject.active = true;
            Assert.IsFalse(Pumped(sprite));
        }

        [Test]
        public void CopiesCloneAnimationsAndCopyAllCopiesStates()
        {
            AtlasSprite source = Sprite("source", false, State("Walk", 4, 12, FrameAnimEndAction.Hide));
            source.defaultAnimIndex = 3;
            source.ToolFlag = true;
            AtlasSprite copy = Sprite("copy", false);
            copy.CopyFrom(source);
            Assert.AreEqual(1, copy.Animations.Length);
            Assert.AreNotSame(source.Animations[0], copy.Animations[0]);
            Assert.AreEqual(12f, copy.Animations[0].frameRate);
            Assert.AreEqual(3, copy.defaultAnimIndex);
            Assert.AreEqual(0, copy.states.Length, "CopyFrom leaves the states");
            copy.CopyAll(source);
            Assert.AreEqual(1, copy.states.Length);
            Assert.AreNotSame(source.states[0], copy.states[0]);
            Assert.AreNotSame(source.states[0].frames[2], copy.states[0].frames[2]);
            Assert.AreEqual(source.states[0].frames[2].frameUV, copy.states[0].frames[2].frameUV);
            Assert.AreEqual(0, copy.Animations[0].index);
            Assert.IsTrue(copy.ToolFlag);

            AtlasSprite bare = Sprite("bare", false);
            Assert.IsNull(bare.DefaultFrame);
            AtlasSprite empty = Sprite("empty", false, new AtlasAnimationSource("none"));
            Assert.IsNull(empty.DefaultFrame);
            string error;
            Assert.AreSame(material, empty.GetAtlasMaterial(out error));
        }

        [Test]
        public void AtlasToolsGatherFramesAndSizesThroughTheirDelegates()
        {
            AtlasAnimationSource walk = State("Walk", 1, 10, FrameAnimEndAction.StayOnLastFrame);
            walk.sourceImageNames = new[] { "walk-0", "walk-1" };  // no keys yet
            walk.frames[0].extentScale = new Vector2(0.25f, 0.5f);
            AtlasSprite sprite = Sprite("tool", false, walk);
            Texture2D image = new Texture2D(32, 16);
            var asked = new List<string>();
            List<StoredFrame> frames = sprite.GatherSourceFrames(n => "key:" + n, k => {
                asked.Add(k);
                return k.Substring(4);
            }, (path, type) => path == "walk-0" ? image : null);
            Assert.AreEqual(new[] { "key:walk-0", "key:walk-1" }, sprite.states[0].sourceImageKeys);
            Assert.AreEqual(new[] { "key:walk-0", "key:walk-1" }, asked.ToArray());
            Assert.AreEqual(2, frames.Count);  // the frames were made again for the keys
            Assert.AreEqual(2, sprite.GatheredTextures.Length);
            Assert.AreSame(image, sprite.GatheredTextures[0]);
            Assert.IsNull(sprite.GatheredTextures[1]);
            // the whole picture's size from the first image and the default frame's extent scale
            sprite.states[0].frames[0].extentScale = new Vector2(0.25f, 0.5f);
            Assert.AreEqual(new Vector2(64, 16), sprite.GetDefaultPixelSize(k => k.Substring(4), (p, t) => image));
            // without the image: the frame's share of the material's texture (256 x 64)
            sprite.states[0].frames[0].frameUV = new Rect(0, 0, 0.25f, 0.5f);
            Assert.AreEqual(new Vector2(64, 32), sprite.GetDefaultPixelSize(k => k, (p, t) => null));
            AtlasSprite bare = Sprite("no states", false);
            Assert.AreEqual(Vector2.zero, bare.GetDefaultPixelSize(k => k, (p, t) => image));
            StringAssert.Contains("no states", EngineHost.ReadLog());
        }

        [Test]
        public void ATrimmedFramePlacesTheQuadByItsFactors()
        {
            AtlasAnimationSource state = State("Trimmed", 2, 10, FrameAnimEndAction.StayOnLastFrame);
            // the third frame's picture: extent scale and corner factors of a trimmed picture
            state.frames[1].extentScale = new Vector2(0.25f, 0.375f);
            state.frames[1].topLeftFactor = new Vector2(0, 1f / 3);
            state.frames[1].bottomRightFactor = new Vector2(2, -5f / 3);
            state.frames = new[] { state.frames[0], state.frames[0], state.frames[1] };
            AtlasSprite sprite = Sprite("trimmed", false, state);
            sprite.PlayAnimation(0);
            Assert.AreEqual(new Vector3(-1, 0.5f, 0), sprite.TopLeftVertex);
            // a frame of the same shape uploads its UVs alone, a reshaped one its vertices too
            Mesh mesh = ((StandaloneSpriteMesh)sprite.MeshImpl).Mesh;
            int[] before = EngineHost.MeshWrites(mesh);
            sprite.AdvanceAnimation(0.1f);
            int[] after = EngineHost.MeshWrites(mesh);
            Assert.AreEqual(before[0], after[0], "vertices");
            Assert.AreEqual(before[2] + 1, after[2], "uv");
            sprite.AdvanceAnimation(0.1f);
            Assert.AreEqual(after[0] + 1, EngineHost.MeshWrites(mesh)[0], "vertices of the reshaped frame");
            Assert.AreEqual(0, sprite.TopLeftVertex.x, 1e-6f);
            Assert.AreEqual(0.125f, sprite.TopLeftVertex.y, 1e-6f);
            Assert.AreEqual(1, sprite.BottomRightVertex.x, 1e-6f);
            Assert.AreEqual(-0.625f, sprite.BottomRightVertex.y, 1e-6f);
        }
    }
}
