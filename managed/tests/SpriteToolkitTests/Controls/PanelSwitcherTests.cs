// The panel switcher: its panels in index order, the start-up on the first navigation call, the
// first panel showing without a transition, presenting by panel, name and index (with the
// warning), the direction by order, presenting at once, withdrawing, walking forward and back in
// history and order modes with their ends, the count of running transitions, and the instance.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class PanelSwitcherTests
    {
        readonly List<Object> made = new List<Object>();

        [TearDown]
        public void DropScene()
        {
            UIScene.Destroy(made.ToArray());
            made.Clear();
            EngineHost.ClearLog();
        }

        // A switcher (inactive until asked) with panels of the indices, each with timed
        // transitions, made in the given order below it.
        UIPanelSwitcher Switcher(string name, params int[] indices)
        {
            GameObject holder = new GameObject(name);
            holder.active = false;
            UIPanelSwitcher switcher = holder.AddComponent<UIPanelSwitcher>();
            foreach (int i in indices)
            {
                UIBasicPanel panel = UIBasicPanel.Create("P" + i, Vector3.zero);
                panel.index = i;
                panel.holdInputWhileMoving = new bool[4];
                panel.transform.parent = holder.transform;
                foreach (EZTransition t in panel.Transitions.list) ButtonScene.Timed(t, 0.2f);
            }
            made.Add(holder);
            return switcher;
        }

        static UIPanelBase P(UIPanelSwitcher s, int index)
        {
            foreach (UIPanelBase p in s.Panels)
                if (p.index == index) return p;
            return null;
        }

        static string Names(IList<UIPanelBase> panels)
        {
            List<string> names = new List<string>();
            foreach (UIPanelBase p in panels) names.Add(p == null ? "-" : p.name);
            return string.Join(" ", names.ToArray());
        }

        static int Running(UIPanelBase p)
        {
            EZTransition t = p.CurrentTransition;
            if (t == null) return -1;
            for (int i = 0; i < 4; ++i)
                if (p.FindTransition(i) == t) return i;
            return -2;
        }

        [Test]
        public void PanelsAreHeldByIndexAndPresentedByPanelNameAndIndex()
        {
            UIPanelSwitcher s = Switcher("switcher", 2, 0, 1);
            s.gameObject.active = true;
            s.Present("p1");
            Assert.AreEqual("P0 P1 P2", Names(s.Panels), "sorted at start-up, on the first call");
            Assert.AreEqual("P1", s.ActivePanel.name);
            Assert.AreEqual((int)ShowMode.EnterForward, Running(P(s, 1)));
            s.Present(0);
            Assert.AreEqual((int)ShowMode.ExitBackward, Running(P(s, 1)), "a smaller index goes back");
            Assert.AreEqual((int)ShowMode.EnterBackward, Running(P(s, 0)));
            Assert.AreEqual(2, s.TransitioningPanelCount);
            s.Present(7);
            StringAssert.Contains(ToolkitLiterals.Panels.NoPanelWithIndex + 7, EngineHost.ReadLog());
            Assert.AreEqual("P0", s.ActivePanel.name);
            s.PresentAtOnce(P(s, 2));
            Assert.AreEqual(-1, Running(P(s, 2)), "ended at once");
            Assert.AreEqual(-1, Running(P(s, 0)));
            EngineHost.StepFrames(10);
            Assert.AreEqual(0, s.TransitioningPanelCount, "every transition ended");
            s.Withdraw();
            Assert.AreEqual((int)ShowMode.ExitBackward, Running(P(s, 2)));
            Assert.IsNull(s.ActivePanel);
            Assert.AreEqual("P1 P0 P2 -", Names(s.VisitTrail));
            s.Withdraw();
            Assert.AreEqual("P1 P0 P2 -", Names(s.VisitTrail), "one null marker");
            Assert.AreSame(s, UIPanelSwitcher.instance);
        }

        [Test]
        public void TheFirstPanelShowsWithoutATransitionAndHistoryGoesBackTheWayItCame()
        {
            UIPanelSwitcher s = Switcher("history switcher", 1, 2, 3);
            s.gameObject.active = true;
            EngineHost.StepFrames(1);
            s.firstPanel = null;
            Assert.IsTrue(s.NavigateForward(), "P1 from nothing");
            Assert.AreEqual("P1", s.ActivePanel.name);
            s.Present(2);
            s.Present(3);
            Assert.IsTrue(s.NavigateBack());
            Assert.AreEqual("P2", s.ActivePanel.name);
            Assert.AreEqual((int)ShowMode.EnterBackward, Running(P(s, 2)));
            Assert.IsFalse(s.NavigateBack(), "the second one returns false");
            Assert.AreEqual("P1", s.ActivePanel.name);
            // forward past the end with dismissAtEnds: dismissed, one null marker
            s.dismissAtEnds = true;
            s.Present(3);
            Assert.IsFalse(s.NavigateForward());
            Assert.IsNull(s.ActivePanel);
            int trail = s.VisitTrail.Count;
            Assert.IsNull(s.VisitTrail[trail - 1]);
            s.Withdraw();
            Assert.AreEqual(trail, s.VisitTrail.Count, "no second null");
            Assert.IsTrue(s.NavigateForward(), "from nothing showing: the first panel again");
            Assert.AreEqual("P1", s.ActivePanel.name);
        }

        [Test]
        public void CircularSwitchersWrapAndGoBackByOrder()
        {
            UIPanelSwitcher s = Switcher("circular switcher", 0, 1, 2);
            s.circular = true;
            s.firstPanel = s.GetComponentInChildren<UIBasicPanel>();
            s.gameObject.active = true;
            EngineHost.StepFrames(1);
            Assert.IsTrue(s.navigateBackByOrder, "circular goes back by order");
            Assert.AreEqual("P0", s.ActivePanel.name, "the first panel counts as showing");
            Assert.AreEqual(-1, Running(P(s, 0)), "without a transition");
            Assert.IsTrue(s.NavigateBack());
            Assert.AreEqual("P2", s.ActivePanel.name, "back from the first brings in the last");
            Assert.IsTrue(s.NavigateForward());
            Assert.AreEqual("P0", s.ActivePanel.name, "forward from the last brings in the first");
        }

        [Test]
        public void HidingAllButTheFirstDeactivatesTheOthersAfterAFrameAndTheInstanceSurvivesASecondSwitcher()
        {
            UIPanelSwitcher s = Switcher("hiding switcher", 0, 1);
            s.hideAllButFirstAtStart = true;
            s.gameObject.active = true;
            UIPanelBase first = s.GetComponentsInChildren<UIBasicPanel>()[0];
            s.firstPanel = first;
            EngineHost.StepFrames(3);
            UIPanelBase other = P(s, first.index == 0 ? 1 : 0);
            Assert.IsTrue(first.gameObject.active);
            Assert.IsFalse(other.gameObject.active);
            s.Present(other);
            Assert.IsTrue(other.gameObject.active, "activated to be brought in");

            UIPanelSwitcher second = UIPanelSwitcher.Create("second switcher", Vector3.zero);
            EngineHost.StepFrames(1);
            UIPanelSwitcher kept = UIPanelSwitcher.instance;
            Object.Destroy(second.gameObject);
            EngineHost.StepFrames(1);
            Assert.AreSame(kept, UIPanelSwitcher.instance, "destroying another switcher keeps the instance");
            Assert.IsNotNull(UIPanelSwitcher.instance);
        }
    }
}
