// The swipe carousel on its generated scenes, dragged by injected touches on the manual clock:
// centring and wrapping page labels, the release rules (swipe, long drag, clamped ends), the snap
// tween, the page counter's wrap, and a carousel that has no children yet.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Barracks
{
    [TestFixture]
    public class CarouselTests
    {
        SwipeCarousel carousel;

        [SetUp]
        public void FreshState()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the carousel scenes are in the bundle run");
            EngineHost.SetTimeScale(1);
        }

        void Open(int pages)
        {
            Assert.IsTrue(EngineHost.LoadLevel("Carousel" + pages));
            EngineHost.StepFrames(2);
            carousel = GameObject.Find("Carousel").GetComponent<SwipeCarousel>();
        }

        string[] Labels()
        {
            return carousel.Children.Select(c => EngineHost.TextOf(c.GetChild(0).GetComponent<TextMesh>())).ToArray();
        }

        // A drag from x (screen pixels, at mid height) through the given steps, then the release.
        static void Drag(float x, params float[] steps)
        {
            float y = Screen.height / 2f;
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(x, y), 1);
            EngineHost.StepFrames(1);
            foreach (float step in steps)
            {
                x += step;
                EngineHost.Touch(0, TouchPhase.Moved, new Vector2(x, y), 1);
                EngineHost.StepFrames(1);
            }
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(x, y), 1);
            EngineHost.StepFrames(1);
        }

        // A slow drag: steps of 8 pixels, never a swipe, over the given fraction of the width.
        static float[] Slow(float fraction)
        {
            int count = (int)Mathf.Abs(fraction * Screen.width / 8f);
            return Enumerable.Repeat(fraction < 0 ? -8f : 8f, count).ToArray();
        }

        static void Settle()
        {
            EngineHost.StepFrames(16 * 30);  // the snap tween's 15 s
        }

        [Test]
        public void FiveChildrenStartCentredWithWrappedLabels()
        {
            Open(5);
            Assert.AreEqual(new[] { "Page 0", "Page 1", "Page 2", "Page 3", "Page 4" },
                            carousel.Children.Select(c => c.name).ToArray(), "sorted by world x");
            Assert.AreEqual(2, carousel.CurrentIndex);
            Assert.AreEqual(-24f, carousel.transform.position.x, 1e-4);
            Assert.AreEqual(new[] { "6", "7", "0", "1", "2" }, Labels());
            object[][] table = {
                new object[] { -1, new[] { "5", "6", "7", "0", "1" } },
                new object[] { 2, new[] { "0", "1", "2", "3", "4" } },
                new object[] { 9, new[] { "7", "0", "1", "2", "3" } },
            };
            foreach (object[] row in table)
            {
                carousel.PageCounter = (int)row[0];
                carousel.Relabel();
                Assert.AreEqual(row[1], Labels(), "page counter " + row[0]);
            }
        }

        [Test]
        public void TheReleaseRulesMoveSnapAndClamp()
        {
            Open(5);
            float width = Screen.width;
            float startX = carousel.transform.position.x;
            // While dragging, the carousel follows the pointer's horizontal movement.
            Vector3 a = Camera.main.ScreenToWorldPoint(new Vector3(0, 0, 10));
            Vector3 b = Camera.main.ScreenToWorldPoint(new Vector3(-40, 0, 10));
            float y = Screen.height / 2f;
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(width * 0.8f, y), 1);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Moved, new Vector2(width * 0.8f - 40, y + 30), 1);
            EngineHost.StepFrames(1);
            Assert.AreEqual(startX + (b.x - a.x), carousel.transform.position.x, 1e-3,
                            "only the horizontal movement counts");
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(width * 0.8f - 40, y + 30), 1);
            EngineHost.StepFrames(1);
            Assert.AreEqual(3, carousel.CurrentIndex, "a last step below -15 is a swipe to the next");
            Assert.AreEqual(1, carousel.PageCounter);
            Settle();
            Assert.AreEqual(-36f, carousel.transform.position.x, 1e-3, "the snap to index x -12");

            // A slow drag of 30 % of the width to the right is less than a third: back to the current child.
            Drag(width * 0.2f, Slow(0.3f));
            Assert.AreEqual(3, carousel.CurrentIndex);
            Settle();
            Assert.AreEqual(-36f, carousel.transform.position.x, 1e-3);
            // The same to the left is more than a quarter: the next child.
            Drag(width * 0.8f, Slow(-0.3f));
            Assert.AreEqual(4, carousel.CurrentIndex);
            Assert.AreEqual(2, carousel.PageCounter);
            Settle();
            Assert.AreEqual(-48f, carousel.transform.position.x, 1e-3);
            // At the last child a swipe to the left only snaps back.
            Drag(width * 0.8f, -30f);
            Assert.AreEqual(4, carousel.CurrentIndex);
            Assert.AreEqual(2, carousel.PageCounter);
            Assert.AreNotEqual(-48f, carousel.transform.position.x, "dragged away");
            Settle();
            Assert.AreEqual(-48f, carousel.transform.position.x, 1e-3);
            // A swipe to the right (last step above 15) goes back one.
            Drag(width * 0.2f, 30f);
            Assert.AreEqual(3, carousel.CurrentIndex);
            Assert.AreEqual(1, carousel.PageCounter);
        }

        [Test]
        public void ThePageCounterWrapsAndAFirstChildClamps()
        {
            Open(8);
            Assert.AreEqual(4, carousel.CurrentIndex);
            Assert.AreEqual(new[] { "6", "7", "0", "1", "2", "3", "4", "5" }, Labels());
            float width = Screen.width;
            Drag(width * 0.2f, 30f);
            Assert.AreEqual(3, carousel.CurrentIndex);
            Assert.AreEqual(7, carousel.PageCounter, "-1 wraps to the page count - 1");
            for (int i = 0; i < 4; i++) Drag(width * 0.2f, 30f);
            Assert.AreEqual(0, carousel.CurrentIndex, "clamped at the first child");
            Assert.AreEqual(4, carousel.PageCounter);
            Settle();
            Assert.AreEqual(0f, carousel.transform.position.x, 1e-3);
        }

        [Test]
        public void ACarouselWithoutChildrenWaitsForThem()
        {
            Open(5);
            Object.Destroy(carousel.gameObject);
            GameObject empty = new GameObject("Empty Carousel");
            SwipeCarousel waiting = empty.AddComponent<SwipeCarousel>();
            EngineHost.ClearLog();
            EngineHost.StepFrames(2);
            Drag(Screen.width * 0.8f, -30f);
            StringAssert.DoesNotContain("Exception", EngineHost.ReadLog());
            Assert.AreEqual(1, waiting.PageCounter, "a release still counts the page");
            Assert.AreEqual(0f, empty.transform.position.x, "nothing to move");
            for (int i = 0; i < 3; i++)
            {
                GameObject page = new GameObject("Late Page " + i);
                page.transform.parent = empty.transform;
                page.transform.localPosition = new Vector3(12 * i, 0, 0);
                GameObject label = new GameObject("Label");
                label.transform.parent = page.transform;
                label.AddComponent<TextMesh>();
            }
            EngineHost.StepFrames(1);
            Assert.AreEqual(3, waiting.Children.Count);
            Assert.AreEqual(1, waiting.CurrentIndex);
            Assert.AreEqual(-12f, empty.transform.position.x, 1e-4);
            Assert.AreEqual(
                new[] { "7", "0", "1" },
                waiting.Children.Select(c => EngineHost.TextOf(c.GetChild(0).GetComponent<TextMesh>())).ToArray());
        }

        [Test]
        public void PositionsCompareByWorldX()
        {
            Transform left = new GameObject("left").transform, right = new GameObject("right").transform;
            left.position = new Vector3(-1, 5, 0);
            right.position = new Vector3(2, -5, 0);
            PositionXComparer compare = new PositionXComparer();
            Assert.That(compare.Compare(left, right), Is.LessThan(0));
            Assert.That(compare.Compare(right, left), Is.GreaterThan(0));
            Assert.AreEqual(0, compare.Compare(left, left));
            Assert.AreEqual(0, compare.Compare(left, "not a transform"));
            Assert.AreEqual(0, compare.Compare(null, right));
            left.position = new Vector3(float.NaN, 0, 0);
            Assert.That(compare.Compare(left, right), Is.LessThan(0), "not a number is the smallest");
            Object.Destroy(left.gameObject);
            Object.Destroy(right.gameObject);
        }
    }
}
