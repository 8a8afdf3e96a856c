// The device-utilities manager's callbacks, the prompt answers split into one or two fields, the
// logger's handlers, and a texture loaded from the photo prompt's file through the web request.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;
using Object = KorvaEngine.Object;

namespace DeviceTests
{
    [TestFixture]
    public class EtceteraManagerTests
    {
        EtceteraManager m_Manager;
        List<string> m_Raised = new List<string>();

        [SetUp]
        public void Start()
        {
            GameObject found = GameObject.Find("EtceteraManager");
            if (found == null) (found = new GameObject("Device Host")).AddComponent<EtceteraManager>();
            m_Manager = found.GetComponent<EtceteraManager>();
            m_Raised.Clear();
        }

        void Subscribe(bool on)
        {
            if (on)
            {
                EtceteraManager.dismissingViewControllerEvent += OnDismissing;
                EtceteraManager.alertPromptEnteredTextEvent += OnOneField;
                EtceteraManager.twoFieldAlertPromptEnteredTextEvent += OnTwoFields;
                EtceteraManager.mailComposerFinishedWithResultEvent += OnMail;
                EtceteraManager.AddAlertButtonHandler(OnButton);
            }
            else
            {
                EtceteraManager.dismissingViewControllerEvent -= OnDismissing;
                EtceteraManager.alertPromptEnteredTextEvent -= OnOneField;
                EtceteraManager.twoFieldAlertPromptEnteredTextEvent -= OnTwoFields;
                EtceteraManager.mailComposerFinishedWithResultEvent -= OnMail;
                EtceteraManager.RemoveAlertButtonHandler(OnButton);
            }
        }

        void OnDismissing() { m_Raised.Add("dismissing"); }
        void OnOneField(string text) { m_Raised.Add("one [" + text + "]"); }
        void OnTwoFields(string first, string second) { m_Raised.Add("two [" + first + "] [" + second + "]"); }
        void OnMail(string result) { m_Raised.Add("mail " + result); }
        void OnButton(string title) { m_Raised.Add("button " + title); }

        [Test]
        public void PromptAnswersRaiseTheOneOrTheTwoFieldEvent()
        {
            string[,] cases = {
                { "", "one []" },
                { "name", "one [name]" },
                { "|||", "two [] []" },
                { "a|||b", "two [a] [b]" },
                { "a|||b|||c", "" },
                { "||||||", "" },
            };
            Subscribe(true);
            try
            {
                for (int i = 0; i < cases.GetLength(0); i++)
                {
                    m_Raised.Clear();
                    m_Manager.alertPromptEnteredText(cases[i, 0]);
                    Assert.AreEqual(cases[i, 1], string.Join(", ", m_Raised.ToArray()), cases[i, 0]);
                }
                m_Raised.Clear();
                m_Manager.dismissingViewController("");
                m_Manager.mailComposerFinishedWithResult("Sent");
                m_Manager.alertViewClickedButton("OK");
                CollectionAssert.AreEqual(new[] { "dismissing", "mail Sent", "button OK" }, m_Raised);
            }
            finally
            {
                Subscribe(false);
            }
            m_Raised.Clear();
            foreach (string name in EtceteraManager.EventNames)
                Assert.AreEqual(0, EtceteraManager.CallbackCount(name), name);
            m_Manager.alertPromptEnteredText("x");
            m_Manager.smsComposerFinishedWithResult("Failed");
            Assert.AreEqual(0, m_Raised.Count, "no subscriber: nothing raised");
        }

        [Test]
        public void TheLoggerLeavesEveryListAsItWas()
        {
            int[] before = EtceteraManager.EventNames.Select(EtceteraManager.CallbackCount).ToArray();
            GameObject host = new GameObject("logger");
            EtceteraEventLogger logger = host.AddComponent<EtceteraEventLogger>();
            try
            {
                Assert.AreEqual(before.Select(c => c + 1).ToArray(),
                                EtceteraManager.EventNames.Select(EtceteraManager.CallbackCount).ToArray());
                EngineHost.ClearLog();
                m_Manager.alertPromptEnteredText("a|||b");
                m_Manager.imageSavedToDocuments("/x.png");
                StringAssert.Contains("twoFieldAlertPromptEnteredText: first: a, second: b", EngineHost.ReadLog());
                StringAssert.Contains("imageSavedToDocuments: /x.png", EngineHost.ReadLog());
                logger.enabled = false;
                Assert.AreEqual(before, EtceteraManager.EventNames.Select(EtceteraManager.CallbackCount).ToArray());
                logger.enabled = true;
            }
            finally
            {
                Object.DestroyImmediate(host);
            }
            Assert.AreEqual(before, EtceteraManager.EventNames.Select(EtceteraManager.CallbackCount).ToArray());
        }

        // The photo the prompt stored, loaded through its file URL: the texture has the photo's
        // size and pixels (the PNG's top row is the texture's last), and no error is reported.
        [Test]
        public void TheStoredPhotoLoadsThroughItsFileUrl()
        {
            string folder = Path.Combine(Application.persistentDataPath, "photo-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            var saved = new List<string>();
            Action<string> onSaved = saved.Add;
            EtceteraManager.imageSavedToDocumentsEvent += onSaved;
            GameObject host = new GameObject("routines");
            try
            {
                DeviceStandIn.Reset();
                DeviceStandIn.Configure("{'photo': '" +
                                        DeviceStandIn.WritePng(Path.Combine(folder, "camera.png"), 24, 10) + "'}");
                EtceteraBinding.PromptForPhoto(1f);
                EngineHost.StepFrames(1);
                Assert.AreEqual(1, saved.Count);
                Texture2D loaded = null;
                var errors = new List<string>();
                host.AddComponent<RoutineHost>().StartCoroutine(EtceteraManager.TextureFromUrl(
                    "file://" + saved[0].Replace(" ", "%20"), t => loaded = t, errors.Add));
                for (int i = 0; i < 300 && loaded == null && errors.Count == 0; i++) EngineHost.StepFrames(1);
                CollectionAssert.IsEmpty(errors);
                Assert.IsNotNull(loaded);
                Assert.AreEqual(24, loaded.width);
                Assert.AreEqual(10, loaded.height);
                Color32[] pixels = loaded.GetPixels32();
                for (int y = 0; y < 10; y++)
                    for (int x = 0; x < 24; x++)
                    {
                        Color32 p = pixels[(9 - y) * 24 + x];
                        int[] want = { (x * 7 + y * 3) & 255, (x * 7 + y * 3 + 50) & 255, (x * 7 + y * 3 + 100) & 255 };
                        Assert.AreEqual(want, new int[] { p.r, p.g, p.b }, "pixel " + x + ", " + y);
                    }
            }
            finally
            {
                EtceteraManager.imageSavedToDocumentsEvent -= onSaved;
                Object.DestroyImmediate(host);
                foreach (string path in saved) File.Delete(path);
                Directory.Delete(folder, true);
            }
        }

        // A request that fails reports its error only: no texture, even a placeholder, follows.
        // File URLs outside the player's storage are refused like missing files.
        [Test]
        public void AFailedRequestGivesTheErrorOnly()
        {
            GameObject host = new GameObject("routines");
            RoutineHost routines = host.AddComponent<RoutineHost>();
            try
            {
                Texture2D loaded = null;
                var errors = new List<string>();
                routines.StartCoroutine(EtceteraManager.TextureFromUrl(
                    "file://" + Application.persistentDataPath + "/missing.png", t => loaded = t, errors.Add));
                for (int i = 0; i < 300 && errors.Count == 0; i++) EngineHost.StepFrames(1);
                Assert.AreEqual(1, errors.Count);
                EngineHost.StepFrames(2);
                Assert.IsNull(loaded, "a failed request hands out no texture");
                routines.StartCoroutine(EtceteraManager.TextureFromUrl("file:///nowhere.png", t => loaded = t, null));
                EngineHost.StepFrames(30);
                Assert.IsNull(loaded, "without an error callback the error is ignored");
            }
            finally
            {
                Object.DestroyImmediate(host);
            }
        }
    }

    // A host behaviour to run the routine on.
    public class RoutineHost : MonoBehaviour
    {
    }
}
