// Controls' labels in the UI manager's default font (the button sample's bundle): the one child
// text mesh a label makes and its settings, the text the font keeps, the collider and the outer
// edges widened by the label, state labels, the label as a transition subject, and the label
// copied once.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class ControlLabelTests
    {
        UIManager manager;
        readonly List<Object> made = new List<Object>();

        [TestFixtureSetUp]
        public void FindManager()
        {
            if (!EngineHost.hasBundle || !UIManager.Exists || UIManager.Instance.fallbackFont == null)
                Assert.Ignore("runs on a bundle whose UI manager has a default font");
            manager = UIManager.Instance;
        }

        [TearDown]
        public void DropScene()
        {
            UIScene.Destroy(made.ToArray());
            made.Clear();
        }

        // A 20 x 20 pixel button (the sample's camera draws a unit a pixel) away from the sample's.
        UIPushButton Button(string name)
        {
            GameObject holder = new GameObject(name);
            holder.active = false;
            holder.transform.position = new Vector3(0, -300, 0);
            holder.layer = 5;
            UIPushButton button = holder.AddComponent<UIPushButton>();
            button.stateAnimations = ButtonScene.QuarterStates();
            button.width = button.height = 20;
            holder.active = true;
            EngineHost.StepFrames(1);
            made.Add(button);
            return button;
        }

        [Test]
        public void ALabelIsOneChildTextMeshWithTheControlsSettings()
        {
            UIPushButton button = Button("labelled");
            button.Text = "Play";
            SpriteText label = button.textMesh;
            Assert.IsNotNull(label);
            button.Text = "Play again";
            Assert.AreSame(label, button.textMesh, "one text mesh");
            Assert.AreEqual(1, button.transform.childCount);
            GameObject holder = label.gameObject;
            Assert.AreEqual(ToolkitLiterals.Controls.LabelObjectName, holder.name);
            Assert.AreEqual(5, holder.layer);
            Assert.AreSame(button.transform, holder.transform.parent);
            Assert.AreEqual(Vector3.zero, holder.transform.localPosition);
            Assert.AreEqual(Quaternion.identity, holder.transform.localRotation);
            Assert.AreSame(manager.fallbackFontMaterial, holder.GetComponent<MeshRenderer>().sharedMaterial);
            Assert.AreSame(manager.fallbackFont, label.fontDefinition);
            Assert.AreEqual(-0.1f, label.depthOffset);
            Assert.AreEqual(TextMeshAnchor.MiddleCenter, label.anchor);
            Assert.AreEqual(TextMeshAlignment.Center, label.alignment);
            Assert.IsTrue(label.pixelExact);
            Assert.AreSame(button, label.Parent);
            Assert.AreSame(button.ViewCamera, label.ViewCamera);
            // the text the font keeps is the control's
            button.Text = "Pl\u4e2day";
            Assert.AreEqual(label.Text, button.Text);
            Assert.AreEqual("Play", button.Text);
            // a new label is a subject of every transition
            foreach (TransitionSet set in button.stateTransitions)
                foreach (EZTransition t in set.list) Assert.AreEqual(1, t.ExtraSubjects.Count, t.name);
        }

        [Test]
        public void TheLabelWidensTheColliderAndTheOuterEdgesOnlyWhenAsked()
        {
            UIPushButton button = Button("wide label");
            button.Text = "A label wider than the button";
            BoxCollider box = (BoxCollider)button.collider;
            float wide = box.size.x;
            Assert.Greater(wide, 100);
            Assert.AreEqual(0, box.center.x, 0.5f, "centred like the label");
            button.ComputeOuterEdges();
            Assert.AreEqual(-wide / 2, button.UpperLeftExtent.x, 0.5f);
            Assert.AreEqual(wide / 2, button.LowerRightExtent.x, 0.5f);
            button.FitColliderToText = false;
            Assert.AreEqual(new Vector3(20, 20, 0), box.size);
            button.SetHidden(true);
            Assert.IsTrue(button.textMesh.IsHidden);
            button.SetHidden(false);
            Assert.IsFalse(button.textMesh.IsHidden);
            Assert.AreEqual(new Vector3(20, 20, 0), box.size);
        }

        [Test]
        public void StateLabelsShowUnlessTheyKeepTheLabel()
        {
            UIPushButton button = Button("state labels");
            button.Text = "Idle";
            button.SetStateText((int)UIPushButton.ButtonState.Pressed, "Down");
            Assert.AreEqual("Idle", button.Text);
            button.SetButtonState(UIPushButton.ButtonState.Pressed);
            Assert.AreEqual("Down", button.Text);
            button.SetButtonState(UIPushButton.ButtonState.Normal);
            Assert.AreEqual("Down", button.Text, "Normal keeps the label");
            button.SetStateText((int)UIPushButton.ButtonState.Normal, "Up");
            Assert.AreEqual("Up", button.Text, "the current state's label shows at once");
            UIPushButton unlabelled = Button("no label yet");
            unlabelled.SetStateText((int)UIPushButton.ButtonState.Pressed, "");
            unlabelled.SetButtonState(UIPushButton.ButtonState.Pressed);
            Assert.IsNull(unlabelled.textMesh, "an empty label makes no text mesh");
        }

        [Test]
        public void ACopyMakesTheSourcesLabelOnceAndMovesItWithTheContainer()
        {
            UIPushButton source = Button("label source");
            source.Text = "Copied";
            source.textMesh.transform.localPosition = new Vector3(0, 5, 0);
            UIPushButton target = Button("label target");
            target.CopyFrom(source, UISpriteControl.CopyLabel);
            target.CopyFrom(source, UISpriteControl.CopyLabel);
            Assert.AreEqual(1, target.transform.childCount, "instantiated once");
            Assert.IsNotNull(target.textMesh);
            Assert.AreNotSame(source.textMesh, target.textMesh);
            Assert.AreEqual(new Vector3(0, 5, 0), target.textMesh.transform.localPosition);
            Assert.AreEqual("Copied", target.textMesh.Text);
            Assert.AreEqual("Copied", target.text);
            RecordingContainer container = new GameObject("label container").AddComponent<RecordingContainer>();
            made.Add(container);
            target.Container = container;
            Assert.AreEqual(new[] { target.textMesh.gameObject }, container.children.ToArray());
        }

        [Test]
        public void AMeshButtonsBoxIsStretchedOverItsLabelAndStaysPutOverRefits()
        {
            GameObject holder = new GameObject("mesh label");
            holder.transform.position = new Vector3(0, -300, 0);
            UIMeshButton button = holder.AddComponent<UIMeshButton>();
            made.Add(holder);
            EngineHost.StepFrames(1);
            BoxCollider box = (BoxCollider)button.collider;
            box.size = new Vector3(20, 20, 1);
            box.center = Vector3.zero;
            button.fitColliderToText = true;
            button.Text = "A label wider than the button";
            Assert.AreEqual(1, holder.transform.childCount);
            Vector3 size = box.size, center = box.center;
            Assert.Greater(size.x, 100);
            Assert.AreEqual(20, size.y, 1e-3f, "the box's own height stays");
            for (int i = 0; i < 10; ++i) button.RefitCollider();
            Assert.AreEqual(size, box.size, "a refit with the same inputs leaves the box");
            Assert.AreEqual(center, box.center);
            // rays just inside the label's corners and the box's own corners hit the box
            SpriteText label = button.textMesh;
            Vector3 topLeft = label.transform.TransformPoint(label.TopLeft),
                    bottomRight = label.transform.TransformPoint(label.BottomRight);
            Vector3 inward = new Vector3(0.5f, -0.5f, 0);
            Vector3[] points = { topLeft + inward, bottomRight - inward, new Vector3(-9.5f, -290.5f, 0),
                                 new Vector3(9.5f, -309.5f, 0) };
            foreach (Vector3 p in points)
            {
                RaycastHit hit;
                Assert.IsTrue(box.Raycast(new Ray(new Vector3(p.x, p.y, -10), Vector3.forward), out hit, 100),
                              "through " + p);
            }
        }

        [Test]
        public void AMeshControlsLabelIsOneChildThatCopiesOnceAndFollowsEdits()
        {
            GameObject holder = new GameObject("mesh labelled");
            holder.transform.position = new Vector3(0, -200, 0);
            holder.layer = 5;
            UIMeshButton button = holder.AddComponent<UIMeshButton>();
            made.Add(holder);
            EngineHost.StepFrames(1);
            button.Text = "Mesh";
            SpriteText label = button.textMesh;
            Assert.AreEqual(ToolkitLiterals.Controls.LabelObjectName, label.name);
            Assert.AreEqual(5, label.gameObject.layer);
            Assert.AreSame(holder.transform, label.transform.parent);
            Assert.AreEqual(Vector3.zero, label.transform.localPosition);
            Assert.AreSame(manager.fallbackFontMaterial, label.GetComponent<MeshRenderer>().sharedMaterial);
            Assert.AreSame(manager.fallbackFont, label.fontDefinition);
            Assert.AreEqual(-0.1f, label.depthOffset);
            Assert.AreEqual(TextMeshAnchor.MiddleCenter, label.anchor);
            Assert.AreEqual(TextMeshAlignment.Center, label.alignment);
            Assert.IsTrue(label.pixelExact);
            Assert.AreSame(button, label.Parent);
            Assert.AreEqual("Mesh", label.Text);
            foreach (TransitionSet set in button.stateTransitions)
                foreach (EZTransition t in set.list)
                    Assert.AreEqual(1, t.ExtraSubjects.Count, "the label is a subject");
            button.Text = "";
            Assert.AreEqual("", label.Text, "an empty text clears the label");
            button.Text = "Copied";

            GameObject other = new GameObject("mesh copy");
            UIMeshButton copy = other.AddComponent<UIMeshButton>();
            made.Add(other);
            copy.CopyFrom(button, UISpriteControl.CopyLabel);
            copy.CopyFrom(button, UISpriteControl.CopyLabel);
            Assert.AreEqual(1, other.transform.childCount, "one text child");
            Assert.AreEqual("Copied", copy.textMesh.Text);

            // the edit-time check, in the editor's edit mode
            EngineHost.SetEditor(true, false);
            try
            {
                Assert.IsFalse(button.DetectEditChanges(), "the first look only remembers");
                button.text = "Edited";
                button.OnDrawGizmos();
                Assert.AreEqual("Edited", label.Text);
                button.textDepthOffset = -0.3f;
                Assert.IsTrue(button.DetectEditChanges());
                Assert.AreEqual(-0.3f, label.depthOffset);
                Assert.IsFalse(button.DetectEditChanges());
            }
            finally
            {
                EngineHost.SetEditor(false, true);
            }
            button.text = "Playing";
            Assert.IsFalse(button.DetectEditChanges(), "nothing while playing");
            Assert.AreEqual("Edited", label.Text);
        }
    }
}
