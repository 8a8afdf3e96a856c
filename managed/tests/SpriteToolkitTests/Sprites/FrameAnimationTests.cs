// Frame sequences: the order a cursor visits frames in (loops, ping-pong, endless, reversed, a
// sequence of clips), play positions, the grid and wrapped frame builders, and durations.
using System.Collections.Generic;
using KorvaEngine;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class FrameAnimationTests
    {
        // Frame i's UV rectangle starts at x = i, so a frame names its own index.
        static SPRITE_FRAME[] Numbered(int count, int first)
        {
            SPRITE_FRAME[] frames = new SPRITE_FRAME[count];
            for (int i = 0; i < count; ++i)
            {
                frames[i] = new SPRITE_FRAME(0);
                frames[i].frameUV = new Rect(first + i, 0, 1, 1);
            }
            return frames;
        }

        static FrameAnimation Animation(int count, int loopCycles, bool pingPong)
        {
            FrameAnimation a = new FrameAnimation();
            a.loopCycles = loopCycles;
            a.pingPong = pingPong;
            a.SetFrames(Numbered(count, 0));
            return a;
        }

        delegate bool NextFrame(out SPRITE_FRAME f);

        // The frames shown, as their numbers, then "end" when the sequence finished (or "..." after
        // a bounded number of frames).
        static string Play(NextFrame next, int limit)
        {
            List<string> shown = new List<string>();
            SPRITE_FRAME f;
            for (int i = 0; i < limit; ++i)
            {
                if (!next(out f)) return string.Join(",", shown.ToArray()) + ",end";
                shown.Add(((int)f.frameUV.x).ToString());
            }
            return string.Join(",", shown.ToArray()) + ",...";
        }

        [Test]
        public void CursorsVisitFramesInPlayOrder()
        {
            FrameAnimation reversed = Animation(4, -1, false);
            reversed.ResetCursorToEnd();
            FrameAnimationSequence oneClipPingPong = new FrameAnimationSequence();
            oneClipPingPong.pingPong = true;
            oneClipPingPong.loopCycles = 1;
            oneClipPingPong.AppendClip(Clip(4, 0));
            FrameAnimationSequence twoClips = new FrameAnimationSequence();
            twoClips.pingPong = true;
            twoClips.AppendClip(Clip(4, 0));
            twoClips.AppendClip(Clip(4, 10));
            FrameAnimationSequence plainOneClip = new FrameAnimationSequence();
            plainOneClip.AppendClip(Clip(4, 0));
            var cases = new object[][] {
                new object[] { "once", (NextFrame)Animation(4, 0, false).GetNextFrame, "0,1,2,3,end" },
                new object[] { "ping-pong", (NextFrame)Animation(4, 0, true).GetNextFrame, "0,1,2,3,2,1,0,end" },
                new object[] { "ping-pong twice", (NextFrame)Animation(4, 1, true).GetNextFrame,
                               "0,1,2,3,2,1,0,1,2,3,2,1,0,end" },
                new object[] { "endless", (NextFrame)Animation(4, -1, false).GetNextFrame,
                               "0,1,2,3,0,1,2,3,0,1,2,3,0,1,..." },
                new object[] { "endless from the end", (NextFrame)reversed.GetNextFrame,
                               "3,2,1,0,3,2,1,0,3,2,1,0,3,2,..." },
                new object[] { "one clip", (NextFrame)plainOneClip.GetNextFrame, "0,1,2,3,end" },
                new object[] { "one clip, ping-pong twice", (NextFrame)oneClipPingPong.GetNextFrame,
                               "0,1,2,3,2,1,0,1,2,3,2,1,0,end" },
                new object[] { "two clips, ping-pong", (NextFrame)twoClips.GetNextFrame,
                               "0,1,2,3,10,11,12,13,2,1,0,end" },
                new object[] { "no frames", (NextFrame)Animation(0, -1, true).GetNextFrame, ",end" },
                new object[] { "no clips", (NextFrame) new FrameAnimationSequence().GetNextFrame, ",end" },
            };
            foreach (object[] c in cases)
                Assert.AreEqual(c[2], Play((NextFrame)c[1], 14), (string)c[0]);
        }

        static GridFrameAnimation Clip(int count, int first)
        {
            GridFrameAnimation clip = new GridFrameAnimation();
            clip.SetFrames(Numbered(count, first));
            return clip;
        }

        [Test]
        public void AFinishedCursorStaysWhereItStopped()
        {
            FrameAnimation a = Animation(3, 0, false);
            SPRITE_FRAME f;
            while (a.GetNextFrame(out f)) { }
            Assert.IsFalse(a.GetNextFrame(out f));
            Assert.AreEqual(2, a.FrameCursor);
            Assert.AreEqual(2f, a.GetCurrentFrame().frameUV.x);
            a.ResetCursor();
            Assert.AreEqual(-1, a.FrameCursor);
            Assert.AreEqual(0f, a.GetCurrentFrame().frameUV.x);  // the cursor's frame, at least 0
            a.SetCurrentFrameIndex(99);
            Assert.AreEqual(4, a.FrameCursor);  // clamped to one past the end and beyond
            a.SetStepDirection(-5);
            Assert.AreEqual(-1, a.StepDirection);
            Assert.Throws<System.IndexOutOfRangeException>(() => new FrameAnimation().GetCurrentFrame());
        }

        [Test]
        public void PlayPositionsPlaceTheCursor()
        {
            FrameAnimation once = Animation(5, 0, true);
            once.SetPlayPosition(0.75f);
            Assert.AreEqual(3, once.FrameCursor);  // no loops: ping-pong plays no part
            Assert.AreEqual(1, once.StepDirection);
            FrameAnimation twice = Animation(5, 1, true);
            twice.SetPlayPosition(0.75f);
            Assert.AreEqual(1, twice.LoopsDone);
            Assert.AreEqual(4, twice.FrameCursor);
            Assert.AreEqual(-1, twice.StepDirection);
            FrameAnimation plain = Animation(5, 1, false);
            plain.SetPlayPosition(0.75f);
            Assert.AreEqual(2, plain.FrameCursor);  // trunc(4 x 0.5)
            plain.SetPlayPosition(-7);  // clamped to the start
            Assert.AreEqual(0, plain.LoopsDone);
            Assert.AreEqual(0, plain.FrameCursor);

            // A sequence of a 2-frame and a 6-frame clip: 0.5 leaves a quarter after the first
            // clip's share, a third of the second clip.
            FrameAnimationSequence s = new FrameAnimationSequence();
            s.AppendClip(Clip(2, 0));
            s.AppendClip(Clip(6, 10));
            s.SetPlayPosition(0.5f);
            Assert.AreEqual(1, s.CurrentClip);
            Assert.AreEqual(1, s.GetCurrentClip().FrameCursor);  // trunc(5 x 1/3)
            s.pingPong = true;
            s.loopCycles = 1;
            s.SetPlayPosition(0.9f);  // second cycle, q = 0.8: 60 % back from the end
            Assert.AreEqual(-1, s.StepDirection);
            Assert.AreEqual(1, s.CurrentClip);
            Assert.AreEqual(-1, s.GetCurrentClip().StepDirection);
        }

        [Test]
        public void GridAndWrappedFramesTileTheTexture()
        {
            FrameAnimation a = new FrameAnimation();
            SPRITE_FRAME[] grid = a.BuildGridFrames(new Vector2(0, 0.75f), new Vector2(0.25f, 0.25f), 3, 2, 5);
            Assert.AreEqual(5, grid.Length);
            Assert.AreEqual(new Rect(0.5f, 0.75f, 0.25f, 0.25f), grid[2].frameUV);
            Assert.AreEqual(new Rect(0.25f, 0.5f, 0.25f, 0.25f), grid[4].frameUV);  // row 1, column 1
            Assert.AreEqual(new Vector2(0.5f, 0.5f), grid[4].extentScale);
            Assert.AreEqual(5 / 15f, a.Duration, 1e-6f);
            // more cells wanted than the grid has: the rest stay zero records
            SPRITE_FRAME[] short_ = a.BuildGridFrames(Vector2.zero, new Vector2(0.5f, 0.5f), 1, 1, 3);
            Assert.AreEqual(new Rect(0, 0, 0, 0), short_[2].frameUV);
            Assert.AreEqual(Vector2.zero, short_[2].extentScale);

            FrameAnimation w = new FrameAnimation();
            w.frameRate = 10;
            SPRITE_FRAME[] wrapped = w.BuildWrappedFrames(new Vector2(0.5f, 0.75f), new Vector2(0.25f, 0.25f), 4);
            Assert.AreEqual(new Rect(0.5f, 0.75f, 0.25f, 0.25f), wrapped[0].frameUV);
            Assert.AreEqual(new Rect(0.75f, 0.75f, 0.25f, 0.25f), wrapped[1].frameUV);  // 1.0 does not pass 1.01
            Assert.AreEqual(new Rect(0, 0.5f, 0.25f, 0.25f), wrapped[2].frameUV);
            Assert.AreEqual(new Rect(0.25f, 0.5f, 0.25f, 0.25f), wrapped[3].frameUV);
            Assert.AreEqual(0f, w.Duration);  // the wrapped builder leaves the duration alone
        }

        [Test]
        public void DurationsCountEveryPass()
        {
            FrameAnimation a = Animation(30, 2, true);
            Assert.AreEqual(2f, a.Duration, 1e-5f);
            Assert.AreEqual(12f, a.GetTotalDuration(), 1e-4f);
            Assert.AreEqual(180, a.GetFramesDisplayed());
            a.loopCycles = -1;
            Assert.AreEqual(-1f, a.GetTotalDuration());
            Assert.AreEqual(-1, a.GetFramesDisplayed());
            FrameAnimation still = Animation(3, 0, false);
            still.frameRate = 0;
            still.RecomputeDuration();
            Assert.IsTrue(float.IsPositiveInfinity(still.Duration));
            // no frames: 0 s at any rate, not the NaN of infinity times nothing
            FrameAnimation empty = Animation(0, 0, false);
            empty.frameRate = 0;
            Assert.AreEqual(0, empty.RecomputeDuration());
            Assert.AreEqual(0f, empty.Duration);

            FrameAnimationSequence s = new FrameAnimationSequence();
            s.AppendClip(Clip(15, 0));
            s.AppendClip(Clip(30, 0));
            s.pingPong = true;
            s.loopCycles = 1;
            s.RecomputeDuration();
            Assert.AreEqual((1 + 2) * 2 * 2f, s.Duration, 1e-4f);
            Assert.AreEqual(45, s.GetFramesDisplayed());
            s.loopCycles = -1;
            s.RecomputeDuration();
            Assert.AreEqual(-1f, s.Duration);
        }

        [Test]
        public void ClonesCopyFramesAndSettingsButNotTheOwnerIndex()
        {
            GridFrameAnimation a = Clip(3, 0);
            a.name = "walk";
            a.index = 4;
            a.pingPong = true;
            a.endAction = FrameAnimEndAction.Hide;
            a.gridColumns = 3;
            a.cellPixelSize = new Vector2(8, 16);
            SPRITE_FRAME f;
            a.GetNextFrame(out f);
            GridFrameAnimation b = (GridFrameAnimation)a.Clone();
            Assert.AreEqual(-1, b.index);
            Assert.AreEqual("walk", b.name);
            Assert.AreEqual(0, b.FrameCursor);
            Assert.AreEqual(FrameAnimEndAction.Hide, b.endAction);
            Assert.AreEqual(3, b.gridColumns);
            Assert.AreEqual(new Vector2(8, 16), b.cellPixelSize);
            Assert.AreNotSame(a.frames, b.frames);
            Assert.AreEqual(a.frames, b.frames);

            AtlasAnimationSource source = new AtlasAnimationSource("jump");
            Assert.AreEqual(15f, source.frameRate);
            Assert.AreEqual(0, source.frames.Length);
            source.sourceImageNames = new[] { "a", "b" };
            source.EnsureArrays();
            Assert.AreEqual(0, source.frames.Length);  // the frames follow the keys
            source.sourceImageKeys = new[] { "ka", "kb" };
            source.EnsureArrays();
            Assert.AreEqual(2, source.frames.Length);
            source.frames[1].frameUV = new Rect(0.5f, 0, 0.5f, 1);
            source.loopCycles = 2;
            FrameAnimation built = new FrameAnimation();
            built.SetFromSource(source, 7);
            Assert.AreEqual(7, built.index);
            Assert.AreEqual("jump", built.name);
            Assert.AreEqual(new Rect(0.5f, 0, 0.5f, 1), built.frames[1].frameUV);
            Assert.AreEqual(2 / 15f, built.Duration, 1e-6f);
            built.SetFromSource(null, 1);
            Assert.AreEqual(7, built.index);  // a missing source changes nothing
            AtlasAnimationSource copy = new AtlasAnimationSource();
            copy.CopySettingsFrom(source);
            Assert.AreNotSame(source.frames[1], copy.frames[1]);
            Assert.AreEqual(source.frames[1].frameUV, copy.frames[1].frameUV);
            Assert.AreEqual(2, copy.loopCycles);
        }
    }
}
