// The UI manager's keyboard focus: the on-screen keyboard opened from a focused control's
// request, driven from its platform side (typing, Done, hiding), the caret after a change, the
// editor's typed characters, and presses that move the focus.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class KeyboardFocusTests
    {
        Camera uiCamera;
        RecordingTextControl field;
        RecordingControl button;
        UIManager manager;

        [TestFixtureSetUp]
        public void MakeScene()
        {
            uiCamera = UIScene.MakeCamera("focus camera", 0, 0);
            field = UIScene.Control<RecordingTextControl>("field", -2, 0);  // points (64, 240)
            button = UIScene.Control("button", 0, 0);                       // points (160, 240)
        }

        [TestFixtureTearDown]
        public void DropScene()
        {
            UIScene.Destroy(uiCamera, field, button);
        }

        [SetUp]
        public void StartManager()
        {
            manager = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            manager.warnOnNonUIHits = false;
            EngineHost.StepFrames(2);
            field.focusLog.Clear();
            field.takesFocus = true;
            field.commitsOnLineFeed = false;
            field.commits = 0;
            field.request = new KEYBOARD_INFO();
            field.startText = "";
            field.text = "";
        }

        [TearDown]
        public void DropManager()
        {
            manager.FocusedControl = null;
            EngineHost.SetEditor(false, true);
            if (manager != null) UIScene.Destroy(manager);
            manager = null;
        }

        string Log()
        {
            return string.Join(" ", field.focusLog.ToArray());
        }

        static readonly object[][] kDifferences = {
            new object[] { "abc", "abXc", 3 },
            new object[] { "abc", "abcd", 4 },
            new object[] { "abcd", "abc", 3 },
            new object[] { null, "abc", 0 },
            new object[] { "abc", null, 0 },
            new object[] { "", "", 0 },
            new object[] { "abc", "abc", 3 },
            new object[] { "xyz", "Xyz", 1 },
            // surrogate pairs: never an index between the two halves
            new object[] { "ab", "a\U0001F600b", 3 },
            new object[] { "a\U0001F600", "a\U0001F601", 3 },  // same high half, the low ones differ
            new object[] { "a", "a\U0001F600", 3 },
            new object[] { "a\U0001F600", "a\U0001F431", 3 },
            new object[] { "\U0001F600", "x", 1 },
        };

        [Test]
        public void FirstDifferenceIsTheIndexAfterTheFirstChange()
        {
            foreach (object[] row in kDifferences)
                Assert.AreEqual(row[2], UIManager.FirstDifference((string)row[0], (string)row[1]),
                                row[0] + " -> " + row[1]);
        }

        // The unit-by-unit scan the word-at-a-time one replaced.
        static int FirstDifferenceByUnits(string oldText, string newText)
        {
            if (oldText == null || newText == null) return 0;
            int common = System.Math.Min(oldText.Length, newText.Length);
            for (int i = 0; i < common; ++i)
            {
                if (oldText[i] == newText[i]) continue;
                int index = i + 1;
                if (char.IsHighSurrogate(newText[i]) && index < newText.Length && char.IsLowSurrogate(newText[index]))
                    ++index;
                return index;
            }
            return newText.Length;
        }

        [Test]
        public void FirstDifferenceMatchesTheScanByUnitsOnGeneratedTexts()
        {
            // Few distinct units, so that long equal runs and differences in every lane of a
            // word are common; surrogate halves alone and in pairs.
            char[] units = { 'a', 'b', '\u00e9', '\ud83d', '\ude00', '\ude01', '\u0000', '\uffff' };
            System.Random random = new System.Random(200);
            for (int round = 0; round < 3000; ++round)
            {
                int length = round % 10 == 0 ? random.Next(300, 1200) : random.Next(0, 40);
                char[] text = new char[length];
                for (int i = 0; i < length; ++i) text[i] = units[random.Next(round % 3 == 0 ? 2 : units.Length)];
                string old = new string(text);
                string typed;
                int at = length == 0 ? 0 : random.Next(length);
                switch (random.Next(4))
                {
                    case 0:  // one unit changed
                        if (length > 0) text[at] = units[random.Next(units.Length)];
                        typed = new string(text);
                        break;
                    case 1:  // cut short
                        typed = old.Substring(0, at);
                        break;
                    case 2:  // longer
                        typed = old.Insert(at, new string(units[random.Next(units.Length)], random.Next(1, 12)));
                        break;
                    default:  // the same text in another string
                        typed = new string(text);
                        break;
                }
                Assert.AreEqual(FirstDifferenceByUnits(old, typed), UIManager.FirstDifference(old, typed),
                                "round " + round);
                Assert.AreEqual(FirstDifferenceByUnits(typed, old), UIManager.FirstDifference(typed, old),
                                "round " + round + ", the other way");
            }
        }

        [Test]
        public void FocusingATextControlOpensTheKeyboardWithItsRequest()
        {
            field.request.keyboardType = 3;
            field.request.alert = true;
            field.request.caret = 2;
            field.startText = "hello";
            manager.FocusedControl = field;
            Assert.AreSame(field, manager.FocusedControl);
            Assert.AreEqual("Fill", Log());
            Assert.IsTrue(EngineHost.keyboardActive);
            Assert.AreEqual(2, manager.Caret);
            StringAssert.StartsWith("type=3 autocorrection=0 multiline=0 secure=0 alert=1 placeholder=hello text=hello",
                                    EngineHost.KeyboardControlState());
            // a secure field shows no text as its placeholder
            field.request.secure = true;
            field.startText = "pw";
            manager.FocusedControl = field;
            Assert.AreEqual("Fill FocusLost Fill", Log(), "focusing the focused object again sends FocusLost first");
            StringAssert.Contains("secure=1 alert=1 placeholder= text=pw", EngineHost.KeyboardControlState());
            Assert.IsTrue(EngineHost.keyboardActive);
            // an object that takes no focus clears it and closes the keyboard
            manager.FocusedControl = button;
            Assert.IsNull(manager.FocusedControl);
            Assert.AreEqual("Fill FocusLost Fill FocusLost", Log());
            Assert.IsFalse(EngineHost.keyboardActive);
            // so does a text control that declines it
            manager.FocusedControl = field;
            field.takesFocus = false;
            manager.FocusedControl = field;
            Assert.IsNull(manager.FocusedControl);
            Assert.IsFalse(EngineHost.keyboardActive);
        }

        [Test]
        public void TheKeyboardsTextReachesTheControlAndItsEndCommitsOnce()
        {
            field.startText = "hello";
            manager.FocusedControl = field;
            EngineHost.StepFrames(1);
            Assert.AreEqual("Fill", Log(), "unchanged text offers nothing");
            EngineHost.TypeKeyboardText("help");
            EngineHost.StepFrames(1);
            EngineHost.TypeKeyboardText("help me");
            EngineHost.StepFrames(1);
            EngineHost.TypeKeyboardText("he\U0001F600lp me");
            EngineHost.StepFrames(1);
            Assert.AreEqual("Fill Apply:help@4 Apply:help me@7 Apply:he\U0001F600lp me@4", Log());
            EngineHost.PressKeyboardDone();
            EngineHost.StepFrames(3);
            Assert.AreEqual("Fill Apply:help@4 Apply:help me@7 Apply:he\U0001F600lp me@4 Apply:he\U0001F600lp me@4 " +
                            "Commit FocusLost", Log());
            Assert.AreEqual(1, field.commits);
            Assert.IsNull(manager.FocusedControl);
            Assert.IsFalse(EngineHost.keyboardActive);

            // hidden by the platform without Done: the same end
            field.focusLog.Clear();
            manager.FocusedControl = field;
            EngineHost.TypeKeyboardText("bye");
            EngineHost.HideKeyboard();
            EngineHost.StepFrames(2);
            Assert.AreEqual("Fill Apply:bye@0 Commit FocusLost", Log());
            Assert.AreEqual(2, field.commits);
        }

        [Test]
        public void AFieldThatCommitsItselfOnALineFeedIsNotCommittedAgain()
        {
            field.commitsOnLineFeed = true;
            manager.FocusedControl = field;
            EngineHost.TypeKeyboardText("hi\n");
            EngineHost.PressKeyboardDone();
            EngineHost.ClearLog();
            EngineHost.StepFrames(2);
            Assert.AreEqual(1, field.commits);
            Assert.AreEqual("Fill Apply:hi\n@0 FocusLost", Log());
            Assert.IsNull(manager.FocusedControl);
            Assert.IsFalse(EngineHost.keyboardActive);
            StringAssert.DoesNotContain("Exception", EngineHost.ReadLog());
        }

        static readonly object[][] kTyping = {
            // text, caret, typed, Delete key, text after, caret after
            new object[] { "abc", 1, "X", false, "aXbc", 2 },
            new object[] { "abc", 1, "\b", false, "bc", 0 },
            new object[] { "abc", 0, "\b", false, "abc", 0 },
            new object[] { "abc", 1, "", true, "ac", 1 },
            new object[] { "abc", 3, "", true, "abc", 3 },
            new object[] { "abc", 9, "d", false, "abcd", 4 },
            new object[] { "abc", -4, "d", false, "dabc", 1 },
            new object[] { "abc", 2, "\b\bQ", false, "Qc", 1 },
            new object[] { "abc", 1, "Z", true, "aZc", 2 },
        };

        [Test]
        public void InTheEditorTheFramesTypedCharactersGoInAtTheCaret()
        {
            EngineHost.SetEditor(true, true);
            foreach (object[] row in kTyping)
            {
                field.startText = field.text = (string)row[0];
                field.request.caret = (int)row[1];
                manager.FocusedControl = field;
                Assert.IsFalse(EngineHost.keyboardActive, "no on-screen keyboard in the editor");
                EngineHost.TypeString((string)row[2]);
                if ((bool)row[3]) EngineHost.SetKey(127, true);
                EngineHost.StepFrames(1);
                EngineHost.SetKey(127, false);
                string label = row[0] + " at " + row[1] + " + \"" + row[2] + "\"" + ((bool)row[3] ? " + Delete" : "");
                Assert.AreEqual(row[4], field.text, label);
                Assert.AreEqual(row[5], manager.Caret, label);
                // a frame without typing changes nothing
                EngineHost.StepFrames(1);
                Assert.AreEqual(row[4], field.text, label);
            }
        }

        [Test]
        public void PressesMoveTheFocusOfTheirKindOfPointer()
        {
            UIScene.Play("0 0 began 64 240; 1 0 ended 64 240", 2);
            Assert.AreSame(field, manager.FocusedControl);
            UIScene.Play("0 0 began 160 384; 1 0 ended 160 384", 2);
            Assert.IsNull(manager.FocusedControl, "a press on nothing clears the focus");
            manager.rayTakesFocus = true;
            UIScene.Play("0 0 began 64 240; 1 0 ended 64 240", 2);
            Assert.IsNull(manager.FocusedControl, "only the ray pointer's presses move the focus now");
        }

        [Test]
        public void ZALevelLoadClearsAFocusTheLoadDestroyed()
        {
            Object.DontDestroyOnLoad(manager.gameObject);
            RecordingTextControl doomed = UIScene.Control<RecordingTextControl>("doomed field", 5, 0);
            manager.FocusedControl = doomed;
            Assert.IsTrue(EngineHost.keyboardActive);
            EngineHost.ClearLog();
            Assert.IsTrue(EngineHost.LoadLevel("Level1"));
            Assert.IsNull(manager.FocusedControl);
            Assert.IsFalse(EngineHost.keyboardActive);
            EngineHost.StepFrames(3);
            StringAssert.DoesNotContain("Exception", EngineHost.ReadLog());
            uiCamera = null;
            field = null;
            button = null;
        }
    }
}
