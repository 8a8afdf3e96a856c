// Automatic layout's measuring and placing, on trees built directly (as the Layout event records
// them), and its replay errors.
using System;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GUITests
{
    [TestFixture]
    public class LayoutTests
    {
        static GUIStyle Fixed()
        {
            GUIStyle style = new GUIStyle();
            style.stretchWidth = false;
            return style;
        }

        static LayoutGroup Row(float spacing, params LayoutEntry[] entries)
        {
            LayoutGroup row = new LayoutGroup();
            row.vertical = false;
            row.spacing = spacing;
            foreach (LayoutEntry entry in entries)
                row.Add(entry);
            return row;
        }

        static void LayOut(LayoutGroup group, float width)
        {
            group.MeasureWidth();
            group.PlaceHorizontally(0, width);
        }

        [Test]
        public void RowsShareTheirWidthByInterpolationThenByStretchWeight()
        {
            GUIStyle padded = new GUIStyle();
            padded.padding.left = 3;
            padded.padding.right = 5;
            LayoutGroup empty = new LayoutGroup();
            empty.style = padded;
            empty.MeasureWidth();
            Assert.AreEqual(new[] { 8f, 8f }, new[] { empty.minWidth, empty.maxWidth },
                            "an empty group measures to its padding");

            LayoutEntry[] three = { new LayoutEntry(50, 50, 20, 20, Fixed()), new LayoutEntry(50, 50, 20, 20, Fixed()),
                                    new LayoutEntry(50, 50, 20, 20, Fixed()) };
            LayoutGroup row = Row(4, three);
            LayOut(row, 300);
            Assert.AreEqual(158, row.contentMinWidth);
            Assert.AreEqual(new[] { 0f, 54f, 108f }, new[] { three[0].rect.x, three[1].rect.x, three[2].rect.x });

            // Two stretching entries: spacing counts in the available width and in the content.
            LayoutEntry a = new LayoutEntry(50, 50, 20, 20, new GUIStyle()),
                        b = new LayoutEntry(50, 50, 20, 20, new GUIStyle());
            LayOut(Row(4, a, b), 200);
            Assert.AreEqual(new[] { 0f, 96f, 100f, 96f }, new[] { a.rect.x, a.rect.width, b.rect.x, b.rect.width });

            // A stretch space of weight 10000 against a weight of 1.
            LayoutEntry space = new LayoutEntry(0, 0, 0, 0, LayoutUtility.spaceStyle,
                                                new[] { new LayoutOption(LayoutOptionKind.StretchWidth, 10000) });
            LayoutEntry one = new LayoutEntry(0, 0, 20, 20, new GUIStyle());
            LayOut(Row(0, space, one), 10001);
            Assert.AreEqual(10000, space.rect.width);
            Assert.AreEqual(1, one.rect.width);

            // Between a right margin of 4 and a left margin of 10 the gap is 10.
            GUIStyle right4 = Fixed(), left10 = Fixed();
            right4.margin.right = 4;
            left10.margin.left = 10;
            LayoutEntry first = new LayoutEntry(20, 20, 20, 20, right4),
                        second = new LayoutEntry(20, 20, 20, 20, left10);
            LayOut(Row(0, first, second), 100);
            Assert.AreEqual(30, second.rect.x);

            // Between minimum and maximum every child takes one common t; positions round to even.
            LayoutEntry c = new LayoutEntry(10, 20, 20, 20, Fixed()), d = new LayoutEntry(10, 20, 20, 20, Fixed());
            LayOut(Row(0, c, d), 35);
            Assert.AreEqual(new[] { 0f, 18f, 18f, 18f }, new[] { c.rect.x, c.rect.width, d.rect.x, d.rect.width },
                            "17.5 rounds to 18, both at t = 0.75");
            Assert.AreEqual(2f, Mathf.Round(2.5f));
            Assert.AreEqual(4f, Mathf.Round(3.5f));
        }

        [Test]
        public void OptionsAndFixedSizes()
        {
            GUIStyle fixedWidth = new GUIStyle();
            fixedWidth.fixedWidth = 70;
            LayoutGroup group = new LayoutGroup();
            group.style = fixedWidth;
            group.ApplyLayoutOptions(new[] { LayoutGUI.Width(300) });
            group.Add(new LayoutEntry(10, 10, 10, 10, Fixed()));
            group.MeasureWidth();
            Assert.AreEqual(new[] { 70f, 70f }, new[] { group.minWidth, group.maxWidth },
                            "the style's fixed width wins over the options");
            Assert.AreEqual(0, group.stretchWidth);

            LayoutGroup capped = new LayoutGroup();
            capped.ApplyLayoutOptions(new[] { LayoutGUI.MaxWidth(100) });
            capped.Add(new LayoutEntry(10, 10, 10, 10, new GUIStyle()));
            capped.MeasureWidth();
            Assert.AreEqual(0, capped.stretchWidth, "a maximum width stops the stretch");

            Assert.Throws<InvalidCastException>(
                () => new LayoutEntry(0, 0, 0, 0, Fixed(), new[] { new LayoutOption(LayoutOptionKind.FixedWidth, 5) }));
        }

        [Test]
        public void UsedEventsReserveNothingAndWindowRootsKeepTheirOptions()
        {
            Event.current = new Event();
            Event.current.type = EventType.Used;
            try
            {
                LayoutGroup top = new LayoutGroup();
                LayoutUtility.current.topGroup = top;
                Assert.AreEqual(new Rect(0, 0, 1, 1), LayoutUtility.ReserveRect(10, 10, 10, 10, Fixed(), null));
                Assert.AreEqual(0, top.entries.Count);

                // A window's root: measured, then clamped to the sizes its options gave.
                Event.current.type = EventType.Layout;
                LayoutUtility.BeginWindowLayout(77, new GUIStyle(),
                                                new[] { LayoutGUI.Width(150), LayoutGUI.Height(80) });
                LayoutUtility.ReserveRect(400, 400, 300, 300, new GUIStyle(), null);
                LayoutUtility.RunLayout();
                LayoutGroup root = LayoutUtility.current.topGroup;
                Assert.AreEqual(150, root.rect.width);
                Assert.AreEqual(80, root.rect.height);
            }
            finally
            {
                Event.current = null;
            }
        }

        [Test]
        public void ReplayingMoreThanWasRecordedFails()
        {
            LayoutGroup group = new LayoutGroup();
            group.Add(new LayoutEntry(1, 1, 1, 1, Fixed()));
            Event.current = new Event();
            try
            {
                group.GetNext();
                ArgumentException error = Assert.Throws<ArgumentException>(() => group.GetNext());
                StringAssert.Contains("control 1", error.Message);
                StringAssert.Contains("only 1", error.Message);

                // A group expected where a leaf was recorded.
                Event.current.type = EventType.Repaint;
                LayoutUtility.current.topGroup = group;
                group.Rewind();
                Assert.Throws<ArgumentException>(
                    () => LayoutUtility.BeginGroup(GUIStyle.plain, null, typeof(LayoutGroup)));
            }
            finally
            {
                Event.current = null;
            }
        }
    }
}
