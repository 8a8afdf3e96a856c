// The text field on a level whose UI manager labels in DejaVu Sans (text-field.txt), typed into
// through the keyboard model's platform side: the length limit and its sounds, line breaks in a
// single-line field and the one commit, closing the keyboard, custom focus, validation, the caret
// staying at the end, no caret on the phone unless asked, scrolling, the text area and its wrap
// widths, clipping, moving the caret, copying, the password mask and cuts that keep pairs whole.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    // Keeps the frames its commit method was invoked in.
    public class CommitRecorder : MonoBehaviour
    {
        public int commits;

        public void Committed()
        {
            ++commits;
        }
    }

    [TestFixture]
    public class TextFieldTests
    {
        UIManager manager;
        Camera uiCamera;
        AudioSource typing, full;
        readonly List<Object> made = new List<Object>();

        [SetUp]
        public void FindLevel()
        {
            if (!EngineHost.hasBundle || !UIManager.Exists || UIManager.Instance.fallbackFont == null)
                Assert.Ignore("runs on the bundle of text-field.txt");
            manager = UIManager.Instance;
            uiCamera = GameObject.Find("UI Camera").GetComponent<Camera>();
            typing = GameObject.Find("Typing Sound").GetComponent<AudioSource>();
            full = GameObject.Find("Full Sound").GetComponent<AudioSource>();
        }

        [TearDown]
        public void DropScene()
        {
            if (manager != null) manager.FocusedControl = null;
            UIScene.Destroy(made.ToArray());
            made.Clear();
            // The sounds end on the mixer's own (real-time) clock: wait until both are silent, so
            // that the next test counts only its own.
            System.DateTime giveUp = System.DateTime.UtcNow.AddSeconds(5);
            while ((EngineHost.OneShotsOf(typing) > 0 || EngineHost.OneShotsOf(full) > 0) &&
                   System.DateTime.UtcNow < giveUp)
            {
                System.Threading.Thread.Sleep(10);
                EngineHost.StepFrames(1);
            }
            EngineHost.ClearLog();
        }

        // A 4 x 1 field at (x, y), set up before it wakes.
        UITextField Field(float x, float y, System.Action<UITextField> setUp)
        {
            GameObject holder = new GameObject("field");
            holder.active = false;
            holder.transform.position = new Vector3(x, y, 0);
            UITextField field = holder.AddComponent<UITextField>();
            field.viewCamera = uiCamera;
            field.width = 4;
            field.height = 1;
            field.showCaretOnMobile = true;
            field.typingSound = typing;
            field.fullSound = full;
            if (setUp != null) setUp(field);
            holder.active = true;
            made.Add(holder);
            EngineHost.StepFrames(1);
            return field;
        }

        void Focus(UITextField field)
        {
            manager.FocusedControl = field;
            EngineHost.StepFrames(1);
        }

        void Type(string text)
        {
            EngineHost.TypeKeyboardText(text);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void TheFieldsAndDefaultsAreTheTablesOnes()
        {
            Assert.AreEqual(
                "stateAnimations:AtlasAnimationSource[] stateTransitions:TransitionSet[] maskText:String " +
                    "targetScript:MonoBehaviour targetMethod:String commitHandlers:FocusCommitHandler* " +
                    "validationHandlers:TextValidationHandler* typingSound:AudioSource fullSound:AudioSource " +
                    "caretSprite:AtlasSprite focusHandlers:TextFieldFocusHandler* margins:Vector2 textAreaRect:Rect3D* " +
                    "textAreaTopLeft:Vector2* textAreaBottomRight:Vector2* maxLength:Int32 multiline:Boolean " +
                    "password:Boolean caretSize:Vector2 caretAnchor:Int32 caretShift:Vector3 showCaretOnMobile:Boolean " +
                    "lengthExceeded:Boolean* keyboardType:Int32 autoCorrect:Boolean alert:Boolean hideInput:Boolean " +
                    "customFocus:Boolean commitWhenUnfocused:Boolean focusPointerEvent:PointerEventKind caretIndex:Int32* " +
                    "lastPosition:Vector3* lastRotation:Quaternion* lastScale:Vector3* hasFocus:Boolean* textOrigin:Vector3*",
                ButtonActionTests.Fields(typeof(UITextField)));
            UITextField fresh = new GameObject("fresh field").AddComponent<UITextField>();
            made.Add(fresh);
            Assert.AreEqual(6, fresh.caretAnchor);
            Assert.AreEqual(new Vector3(0, 0, -0.1f), fresh.caretShift);
            Assert.AreEqual(PointerEventKind.Press, fresh.focusPointerEvent);
            Assert.AreEqual(SpriteText.DefaultMask, fresh.maskText);
            Assert.IsNull(fresh.TransitionsOf(0));
            Assert.AreEqual(ToolkitLiterals.TextField.CaretTransitionName, fresh.TransitionsOf(1).list[0].name);
            Assert.IsNull(fresh.TransitionsOf(2));
            Assert.AreEqual(
                new[] { ToolkitLiterals.TextField.FieldStateName, ToolkitLiterals.TextField.CaretStateName },
                new[] { fresh.stateAnimations[0].name, fresh.stateAnimations[1].name });
        }

        [Test]
        public void TheLimitCutsTypedTextOnceWithTheFullSoundAndANormalChangeTypesOnce()
        {
            int changes = 0;
            UITextField field = Field(0, 0, f => f.maxLength = 5);
            field.AddChangeHandler(delegate(IUIObject o) { ++changes; });
            Assert.IsNotNull(field.textMesh, "made at start");
            Assert.AreEqual("", field.Text, "left empty");
            Focus(field);
            int typed = EngineHost.OneShotsOf(typing), filled = EngineHost.OneShotsOf(full);
            Type("abc");
            Assert.AreEqual("abc", field.Text);
            Assert.AreEqual(1, changes, "once per change");
            Assert.AreEqual(typed + 1, EngineHost.OneShotsOf(typing));
            Assert.AreEqual(filled, EngineHost.OneShotsOf(full));
            Assert.IsFalse(field.LengthExceeded);
            changes = 0;
            Type("abcdefg");
            Assert.AreEqual("abcde", field.Text);
            Assert.AreEqual(5, field.CaretIndex);
            Assert.IsTrue(field.LengthExceeded);
            Assert.AreEqual(1, changes, "held back, then once");
            Assert.AreEqual(filled + 1, EngineHost.OneShotsOf(full));
            Assert.AreEqual(typed + 1, EngineHost.OneShotsOf(typing), "no typing sound for the cut text");
            // set directly, a longer text is kept whole and only marked
            field.Text = "abcdefgh";
            Assert.AreEqual("abcdefgh", field.Text);
            Assert.IsTrue(field.LengthExceeded);
        }

        [Test]
        public void ACutNeverLeavesHalfASurrogatePair()
        {
            UITextField field = Field(0, 0, f => f.maxLength = 3);
            int caret = 9;
            field.ApplyTypedText("ab\U0001F600c", ref caret);
            Assert.AreEqual("ab", field.Text, "the pair does not fit: one unit fewer");
            Assert.AreEqual(2, field.CaretIndex);
            Assert.AreEqual(new[] { 0, 1, 2, 3, 5 }, new[] { UITextField.CutWithoutSplittingPairs("abc", 0),
                                                          UITextField.CutWithoutSplittingPairs("a\U0001F600b", 2),
                                                          UITextField.CutWithoutSplittingPairs("ab\U0001F600", 3),
                                                          UITextField.CutWithoutSplittingPairs("abc", 3),
                                                          UITextField.CutWithoutSplittingPairs("abcde", 9) });
        }

        [Test]
        public void ALineFeedEndsASingleLineEditWithExactlyOneCommit()
        {
            foreach (bool onUnfocus in new[] { false, true })
            {
                UITextField field = Field(0, 0, f => f.commitWhenUnfocused = onUnfocus);
                CommitRecorder recorder = field.gameObject.AddComponent<CommitRecorder>();
                field.targetScript = recorder;
                field.targetMethod = "Committed";
                int handled = 0;
                field.SetCommitHandler(delegate(IKeyFocusable f) { ++handled; });
                Focus(field);
                Type("ab\ncd");
                EngineHost.StepFrames(2);
                Assert.AreEqual("abcd", field.Text, "commitWhenUnfocused " + onUnfocus);
                Assert.IsNull(manager.FocusedControl);
                Assert.IsFalse(EngineHost.keyboardActive, "the keyboard closed");
                Assert.AreEqual(1, handled, "one commit, commitWhenUnfocused " + onUnfocus);
                Assert.AreEqual(1, recorder.commits);
                UIScene.Destroy(field);
                made.Clear();
            }
            // only the first line feed and the first carriage return go
            UITextField other = Field(0, 0, null);
            string validated = null;
            other.SetValidationHandler(delegate(UITextField f, string t) {
                validated = t;
                return t;
            });
            int caret = 0;
            other.ApplyTypedText("a\rb\n\ncd\re", ref caret);
            Assert.AreEqual("ab\ncd\re", validated);
            // a multi-line field keeps its breaks and its focus
            UITextField lines = Field(0, 2, f => f.multiline = true);
            Focus(lines);
            Type("ab\ncd");
            Assert.AreEqual("ab\ncd", lines.Text);
            Assert.AreSame(lines, manager.FocusedControl);
        }

        [Test]
        public void ClosingTheKeyboardCommitsTwiceWhenUnfocusingCommitsToo()
        {
            foreach (bool onUnfocus in new[] { true, false })
            {
                UITextField field = Field(0, 0, f => f.commitWhenUnfocused = onUnfocus);
                int commits = 0;
                field.SetCommitHandler(delegate(IKeyFocusable f) { ++commits; });
                Focus(field);
                Type("done");
                EngineHost.PressKeyboardDone();
                EngineHost.StepFrames(2);
                Assert.AreEqual(onUnfocus ? 2 : 1, commits, "commitWhenUnfocused " + onUnfocus);
                Assert.IsFalse(field.HasFocus);
                Assert.IsTrue(field.caretSprite.IsHidden(), "the caret goes with the focus");
                UIScene.Destroy(field);
                made.Clear();
            }
        }

        [Test]
        public void ACustomFocusFieldRefusesFocusYetHearsThePress()
        {
            UITextField field = Field(0, 0, f => f.customFocus = true);
            int pressed = 0;
            field.AddFocusHandler(delegate(UITextField f) { ++pressed; });
            // the field at the centre of the 320 x 480 point screen
            UIScene.Play("0 0 began 160 240; 3 0 ended 160 240 1", 5);
            Assert.AreEqual(1, pressed, "the press, not the release");
            Assert.IsNull(manager.FocusedControl);
            Assert.IsFalse(EngineHost.keyboardActive);
            field.customFocus = false;
            field.IsEnabled = false;
            Assert.IsFalse(field.TakesFocus(), "a disabled field refuses too");
            field.IsEnabled = true;
            Assert.IsTrue(field.TakesFocus());
        }

        [Test]
        public void AValidationHandlerRewritesTheTextAndTheCaretStaysAtTheEnd()
        {
            UITextField field = Field(0, 0, null);
            field.AddValidationHandler((f, t) => t + "?");
            field.AddValidationHandler((f, t) => t.ToUpperInvariant());
            Focus(field);
            Type("ab");
            Assert.AreEqual("AB", field.Text, "the last handler's answer, on the same incoming text");
            field.Text = "ABCD";
            Assert.AreEqual(4, field.CaretIndex, "at the end, kept at the end");
            field.PlaceCaretAt(field.textMesh.CaretPosition(1));
            Assert.AreEqual(1, field.CaretIndex);
            Assert.AreEqual(1, manager.Caret, "the manager's caret follows");
            field.Text = "ABCDEF";
            Assert.AreEqual(1, field.CaretIndex, "inside, the index is kept");
        }

        [Test]
        public void OnThePhoneThereIsNoCaretUnlessAskedAndTheTextStillScrolls()
        {
            Assert.AreEqual(RuntimePlatform.IPhonePlayer, Application.platform, "what the player reports");
            UITextField field = Field(0, 0, f => f.showCaretOnMobile = false);
            Assert.IsNull(field.caretSprite);
            Focus(field);
            Type(new string('m', 40));
            Assert.Less(field.textMesh.transform.localPosition.x, field.TextOrigin.x, "scrolled left");
        }

        [Test]
        public void ASingleLineScrollsToTheCentreLineAndNeverRightOfHome()
        {
            UITextField field = Field(0, 0, f => f.margins = new Vector2(0.2f, 0.1f));
            Assert.AreEqual(new Vector2(-1.8f, 0.4f), field.TextAreaTopLeft);
            Assert.AreEqual(new Vector2(1.8f, -0.4f), field.TextAreaBottomRight);
            Assert.AreEqual(new Vector3(-1.8f, 0.4f, 0), field.TextOrigin, "placed at the area's top left");
            Focus(field);
            Type("mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm");
            Vector3 caret = field.transform.InverseTransformPoint(field.textMesh.CaretPosition(field.CaretIndex));
            Assert.AreEqual(0, caret.x, 1e-3f, "the insertion point on the centre line");
            Assert.AreEqual(caret.x, field.caretSprite.transform.localPosition.x, 1e-4f, "the caret stands there");
            // back to the start: the text moves right, capped at its home
            field.PlaceCaretAt(field.textMesh.CaretPosition(0));
            Assert.AreEqual(field.TextOrigin.x, field.textMesh.transform.localPosition.x, 1e-5f);
        }

        [Test]
        public void AMultiLineFieldScrollsOneLineSpacingPerCallAndWrapsByItsAnchorColumn()
        {
            UITextField field = Field(0, 0, delegate(UITextField f) {
                f.multiline = true;
                f.margins = new Vector2(0.5f, 0);
            });
            Assert.AreEqual(3f, field.textMesh.maxWidth * field.textMesh.transform.localScale.x, 1e-4f,
                            "upper left: right - o (o = -1.5)");
            field.textMesh.anchor = TextMeshAnchor.UpperCenter;
            field.SetMargins(field.margins);
            Assert.AreEqual((1.5f + 1.5f) * 2 - 2 * 1.5f, field.textMesh.maxWidth, 1e-4f,
                            "centre: twice the width less twice |o|");
            field.textMesh.anchor = TextMeshAnchor.BottomRight;
            field.SetMargins(field.margins);
            Assert.AreEqual(0, field.textMesh.maxWidth, 1e-4f, "right: o - left");
            field.textMesh.anchor = TextMeshAnchor.UpperLeft;
            field.SetMargins(field.margins);
            Focus(field);
            Type("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight");
            float y = field.textMesh.transform.localPosition.y;
            field.UpdateCaret(true);
            float moved = field.textMesh.transform.localPosition.y - y;
            Assert.AreEqual(field.textMesh.LineSpan, moved, 1e-4f, "one line spacing for the call");
            // the single-line field wraps nothing
            UITextField single = Field(0, 2, null);
            Assert.AreEqual(0, single.textMesh.maxWidth);
        }

        [Test]
        public void TheTextAreaIsCutByTheFieldsOwnClippingAndCaretsMoveByLines()
        {
            UITextField field = Field(0, 0, delegate(UITextField f) {
                f.multiline = true;
                f.height = 2;
            });
            Assert.AreEqual(new Vector3(-2, 1, 0), field.TextAreaRect.TopLeft);
            field.ClipArea = new Rect3D(new Rect(-1, -0.5f, 5, 5));
            Assert.AreEqual(new Vector3(-1, 1, 0), field.TextAreaRect.TopLeft, "cut on the left, the top stays");
            Assert.AreEqual(new Vector3(2, -0.5f, 0), field.TextAreaRect.BottomRight);
            Assert.AreEqual(field.TextAreaRect.TopLeft, field.textMesh.ClipArea.TopLeft, "the text mesh's clipping");
            field.RemoveClipping();
            Focus(field);
            Type("ab\ncd");
            Assert.AreEqual(5, field.CaretIndex);
            field.CaretUp();
            Assert.AreEqual(2, field.CaretIndex, "the end of the line above");
            field.CaretDown();
            Assert.AreEqual(5, field.CaretIndex);
            Assert.AreEqual(5, manager.Caret);
        }

        [Test]
        public void CopyingTakesTheSettingsButNotCommitWhenUnfocusedAndPasswordsAreMasked()
        {
            UITextField a = Field(0, 0, delegate(UITextField f) {
                f.maxLength = 9;
                f.password = true;
                f.maskText = "#";
                f.commitWhenUnfocused = true;
                f.caretSize = new Vector2(0.1f, 0.5f);
            });
            a.Text = "secret";
            Assert.AreEqual("######", a.textMesh.DisplayText, "masked");
            KEYBOARD_INFO info = new KEYBOARD_INFO();
            a.FillKeyboardRequest(ref info);
            Assert.IsTrue(info.secure);
            CommitRecorder recorder = a.gameObject.AddComponent<CommitRecorder>();
            a.targetScript = recorder;
            a.targetMethod = "Committed";
            UITextField b = Field(0, 2, null);
            b.CopyFrom(a,
                       UISpriteControl.CopyReleaseOnDisable | UISpriteControl.CopySprite | UISpriteControl.CopyState);
            Assert.IsNull(b.targetScript, "the invocation only under 0x40");
            b.CopyFrom(a, UISpriteControl.CopyHandlers);
            Assert.AreSame(recorder, b.targetScript);
            Assert.AreEqual("Committed", b.targetMethod);
            Assert.AreEqual(9, b.maxLength);
            Assert.IsTrue(b.password);
            Assert.AreEqual("#", b.maskText);
            Assert.IsFalse(b.commitWhenUnfocused, "not copied");
            Assert.AreEqual(new Vector2(0.1f, 0.5f), b.caretSize);
            Assert.AreEqual("secret", b.Text);
        }

        [Test]
        public void AnEditTimeRefreshTakesNewMarginsSizesAndLineModeAndTheGizmoTracesTheArea()
        {
            UITextField field = Field(0, 0, null);
            EngineHost.SetEditor(true, false);
            try
            {
                field.OnDrawGizmos();  // the first look only remembers
                field.margins = new Vector2(0.5f, 0.25f);
                EngineHost.ClearGizmoLines();
                field.OnDrawGizmos();
                Assert.AreEqual(new Vector2(-1.5f, 0.25f), field.TextAreaTopLeft);
                Assert.AreEqual(new Vector3(-1.5f, 0.25f, 0), field.TextAreaRect.TopLeft, "the clipping follows");
                Assert.AreEqual(new Vector3(1.5f, -0.25f, 0), field.textMesh.ClipArea.BottomRight);
                Vector3[] corners = { field.TextAreaRect.TopLeft, field.TextAreaRect.TopRight,
                                      field.TextAreaRect.BottomRight, field.TextAreaRect.BottomLeft };
                Assert.AreEqual(4, EngineHost.GizmoLineCount());
                for (int i = 0; i < 4; ++i)
                {
                    Vector3 from, to;
                    Color color;
                    EngineHost.GizmoLine(i, out from, out to, out color);
                    Assert.AreEqual(corners[i], from, "line " + i);
                    Assert.AreEqual(corners[(i + 1) % 4], to, "line " + i);
                    Assert.AreEqual(new Color(1, 0, 0.5f, 1), color);
                }

                field.width = 6;
                field.RefreshFromInspector();
                Assert.AreEqual(new Vector2(2.5f, -0.25f), field.TextAreaBottomRight, "a new width moves the area");

                Assert.IsFalse(field.textMesh.multiline);
                field.multiline = true;
                field.RefreshFromInspector();
                Assert.IsTrue(field.textMesh.multiline, "the line mode reaches the text mesh");
            }
            finally
            {
                EngineHost.SetEditor(false, true);
                EngineHost.ClearGizmoLines();
            }
            field.margins = Vector2.zero;
            field.RefreshFromInspector();
            Assert.AreEqual(new Vector2(-2.5f, 0.25f), field.TextAreaTopLeft, "nothing while playing");
        }
    }
}
