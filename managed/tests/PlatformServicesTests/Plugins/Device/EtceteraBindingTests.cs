// The device-utilities binding against the stand-in's journal, on and off the device; the image
// size text of real PNG files; the screens held paused around their answers; the photo prompt's
// scaled file; archives made by Info-ZIP and hostile ones made by python; the identifiers
// against md5sum; and the screenshot routines on the engine's own captures.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Runtime.InteropServices;
using System.Threading;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;
using Object = KorvaEngine.Object;

namespace DeviceTests
{
    public static class DeviceStandIn
    {
        [DllImport("__Internal")] static extern void _korvaPluginsReset();
        [DllImport("__Internal")] static extern int _korvaPluginsLoadScript(string text);
        [DllImport("__Internal")] static extern int _korvaDeviceConfigure(string script);
        [DllImport("__Internal")] static extern void _korvaDeviceReset();

        public static void Reset()
        {
            EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            _korvaDeviceReset();
            _korvaPluginsReset();
            EngineHost.ClearLog();
        }

        public static void Configure(string json)
        {
            Assert.AreEqual(1, _korvaDeviceConfigure(json.Replace('\'', '"')), json);
        }

        public static void Answer(string entryPoint, string method, string text)
        {
            string rule = "{'on': '" + entryPoint + "', 'answer': {'object': 'EtceteraManager', 'method': '" + method +
                          "', 'text': '" + text + "'}}";
            Assert.AreEqual(1, _korvaPluginsLoadScript(rule.Replace('\'', '"')), rule);
        }

        public static void Script(string lines)
        {
            Assert.That(_korvaPluginsLoadScript(lines.Replace('\'', '"')), Is.GreaterThan(0), lines);
        }

        public static string[] Journal()
        {
            return PluginJournal.Entries();
        }

        public static void ClearJournal() { _korvaPluginsReset(); }

        // A PNG of the given size written by python's zlib and struct, not by the engine.
        public static string WritePng(string path, int width, int height)
        {
            PythonOracle.Run(@"import sys, struct, zlib
path, w, h = sys.stdin.read().split('\n')
w, h = int(w), int(h)
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
rows = b''.join(b'\x00' + bytes((x * 7 + y * 3 + c * 50) & 255 for x in range(w) for c in range(3)) for y in range(h))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')
open(path, 'wb').write(png)
print('ok')
",
                             path + "\n" + width + "\n" + height);
            return path;
        }
    }

    [TestFixture]
    public class EtceteraBindingTests
    {
        string m_Folder;

        [SetUp]
        public void Start()
        {
            GameObject found = GameObject.Find("EtceteraManager");
            if (found == null) new GameObject("Device Host").AddComponent<EtceteraManager>();
            DeviceStandIn.Reset();
            m_Folder = Path.Combine(Application.persistentDataPath, "device-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(m_Folder);
        }

        [TearDown]
        public void Stop()
        {
            EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            Directory.Delete(m_Folder, true);
        }

        static string Last()
        {
            string[] journal = DeviceStandIn.Journal();
            return journal.Length == 0 ? "nothing" : journal[journal.Length - 1];
        }

        [Test]
        public void EachOperationReachesItsEntryPointWithItsArguments()
        {
            object[,] cases = {
                { (Action)(() => EtceteraBinding.ShowAlertWithTitleMessageAndButton("T", "M", "OK")),
                  "_etceteraShowAlertWithTitleMessageAndButton(T, M, OK)" },
                { (Action)(() => EtceteraBinding.ShowAlertWithTitleMessageAndButtons("T", "M", "No", "Yes")),
                  "_etceteraShowAlertWithTitleMessageAndButtons(T, M, No, Yes)" },
                { (Action)(() => EtceteraBinding.SetPromptColors(0xFF0000FF, 0x00FF00FF, 0x0000FFFF)),
                  "_etceteraSetPromptColors(rgba(1, 0, 0, 1), rgba(0, 1, 0, 1), rgba(0, 0, 1, 1))" },
                { (Action)(() => EtceteraBinding.SetPromptColors(0x80402000, 0, 0xFFFFFFFF)),
                  "_etceteraSetPromptColors(rgba(0.501961, 0.25098, 0.12549, 0), rgba(0, 0, 0, 0), rgba(1, 1, 1, 1))" },
                { (Action)(() => EtceteraBinding.ShowPromptWithOneField("T", "M", "name", true)),
                  "_etceteraShowPromptWithOneField(T, M, name, true)" },
                { (Action)(() => EtceteraBinding.ShowPromptWithTwoFields("T", "M", "a", "b", false)),
                  "_etceteraShowPromptWithTwoFields(T, M, a, b, false)" },
                { (Action)(() => EtceteraBinding.ShowMailComposer("a@b.c", "S", "B", false)),
                  "_etceteraShowMailComposer(a@b.c, S, B, false)" },
                { (Action)(() => EtceteraBinding.ShowMailComposerWithAttachment("/nowhere.png", "image/png", "n.png",
                                                                                "a@b.c", "S", "B", true)),
                  "_etceteraShowMailComposerWithAttachment(/nowhere.png, image/png, n.png, a@b.c, S, B, true)" },
                { (Action)(() => EtceteraBinding.ShowSMSComposer("hi")), "_etceteraShowSMSComposer(hi)" },
                { (Action)(EtceteraBinding.ShowActivityView), "_etceteraShowActivityView()" },
                { (Action)(EtceteraBinding.HideActivityView), "_etceteraHideActivityView()" },
                { (Action)(() => EtceteraBinding.ShowBezelActivityViewWithLabel("wait")),
                  "_etceteraShowBezelActivityViewWithLabel(wait)" },
                { (Action)(() => EtceteraBinding.ShowBezelActivityViewWithImage("wait", "/i.png")),
                  "_etceteraShowBezelActivityViewWithImage(wait, /i.png)" },
                { (Action)(() => EtceteraBinding.AskForReviewImmediately("T", "M", "https://r")),
                  "reviewPrompt(T, M, https://r)" },
                { (Action)(() => EtceteraBinding.SetPopoverPoint(1.5f, 20f)), "_etceteraSetPopoverPoint(1.5, 20)" },
                { (Action)(() => EtceteraBinding.ResizeImageAtPath("/nowhere.png", 10.4f, 20f)),
                  "_etceteraResizeImageAtPath(/nowhere.png, 10.4, 20)" },
                { (Action)(() => EtceteraBinding.SaveImageToPhotoAlbum("/nowhere.png")),
                  "_etceteraSaveImageToPhotoAlbum(/nowhere.png)" },
                { (Action)(() => EtceteraBinding.SetUrbanAirshipCredentials("key", "push-secret-1")),
                  "_etceteraSetUrbanAirshipCredentials(key, <withheld>)" },
                { (Action)(() => EtceteraBinding.RegisterForRemoteNotifications(7)),
                  "_etceteraRegisterForRemoteNotifications(7)" },
                { (Action)(() => EtceteraBinding.SetBadgeCount(-3)), "_etceteraSetBadgeCount(-3)" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                DeviceStandIn.ClearJournal();
                ((Action)cases[i, 0])();
                Assert.AreEqual(cases[i, 1], Last(), "case " + i);
            }
            Assert.AreEqual(-3, EtceteraBinding.GetBadgeCount());
            Assert.AreEqual(7, EtceteraBinding.GetEnabledRemoteNotificationTypes());
            string state = File.ReadAllText(Path.Combine(Path.GetDirectoryName(Application.persistentDataPath),
                                                         "Library", "DeviceServiceState.json"));
            StringAssert.Contains("push-secret-1", state, "the push credentials stay in the service's own state file");
            StringAssert.DoesNotContain("push-secret-1",
                                        string.Join("\n", DeviceStandIn.Journal()) + EngineHost.ReadLog());
            DeviceStandIn.Configure("{'language': 'de', 'mail': false}");
            Assert.AreEqual("de", EtceteraBinding.GetCurrentLanguage());
            Assert.IsFalse(EtceteraBinding.IsEmailAvailable());
            Assert.IsTrue(EtceteraBinding.IsSMSAvailable());
            DeviceStandIn.Configure("{'language': ''}");
            Assert.IsNull(EtceteraBinding.GetCurrentLanguage(), "no preferred language: null on the device");
            Assert.AreEqual("fallback", EtceteraBinding.GetLocalizedString("no.such.key", "fallback"));
            Assert.AreEqual(1, EtceteraBinding.GetStatusBarOrientation());
        }

        [Test]
        public void OffTheDeviceNothingIsCalledAndTheDefaultsAnswer()
        {
            EngineHost.SetReportedPlatform(RuntimePlatform.OSXPlayer);
            Assert.AreEqual(EtceteraBinding.OffDeviceLanguage, EtceteraBinding.GetCurrentLanguage());
            Assert.AreEqual(1, EtceteraBinding.GetStatusBarOrientation());
            Assert.AreEqual(Vector2.zero, EtceteraBinding.GetImageSize(
                                              DeviceStandIn.WritePng(Path.Combine(m_Folder, "a.png"), 4, 2)));
            Assert.AreEqual("", EtceteraBinding.GetLocalizedString("k", "d"));
            Assert.AreEqual("", EtceteraBinding.UniqueDeviceIdentifier());
            Assert.AreEqual("", EtceteraBinding.UniqueGlobalDeviceIdentifier());
            Assert.IsFalse(EtceteraBinding.IsEmailAvailable() || EtceteraBinding.IsSMSAvailable() ||
                           EtceteraBinding.UnzipFile("a.zip", m_Folder));
            Assert.AreEqual(0, EtceteraBinding.GetBadgeCount() + EtceteraBinding.GetEnabledRemoteNotificationTypes());
            EtceteraBinding.ShowAlertWithTitleMessageAndButton("T", "M", "OK");
            EtceteraBinding.PromptForPhoto(1);
            Assert.AreEqual(0, DeviceStandIn.Journal().Length);
        }

        // The service's "W,H" text read in the invariant culture, whatever the device's.
        [Test]
        public void ImageSizesComeFromTheFilesHeaderAndParseTheSameInEveryCulture()
        {
            string png = DeviceStandIn.WritePng(Path.Combine(m_Folder, "tall.png"), 640, 960);
            Assert.AreEqual(new Vector2(640, 960), EtceteraBinding.GetImageSize(png));
            Assert.AreEqual(Vector2.zero, EtceteraBinding.GetImageSize(Path.Combine(m_Folder, "missing.png")));
            CultureInfo culture = Thread.CurrentThread.CurrentCulture;
            try
            {
                foreach (string name in new[] { "", "de-DE" })
                {
                    Thread.CurrentThread.CurrentCulture = new CultureInfo(name);
                    Assert.AreEqual(new Vector2(640, 960), EtceteraBinding.ParseImageSize("640,960"), name);
                    Assert.AreEqual(new Vector2(1.5f, 2000f), EtceteraBinding.ParseImageSize(" 1.5 ,2e3"), name);
                    Assert.AreEqual(Vector2.zero, EtceteraBinding.ParseImageSize("0,0"), name);
                    Assert.AreEqual(Vector2.zero, EtceteraBinding.ParseImageSize("640"), name);
                    Assert.AreEqual(Vector2.zero, EtceteraBinding.ParseImageSize("1,2,3"), name);
                    Assert.Throws<FormatException>(() => EtceteraBinding.ParseImageSize("640,tall"), name);
                }
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = culture;
            }
            EtceteraBinding.ResizeImageAtPath(png, 32, 48);
            Assert.AreEqual(new Vector2(32, 48), EtceteraBinding.GetImageSize(png));
            Assert.AreEqual(
                "ok",
                PythonOracle.Run(
                    "import subprocess, sys; print('ok' if subprocess.run(['pngcheck', '-q', sys.stdin.read()]).returncode == 0 else 'bad')",
                    png)[0]);
        }

        // Each screen holds the player paused while it is up; the answer resumes it before it
        // is delivered, and a composer's close comes before its result.
        [DllImport("__Internal")] static extern int _korvaDeviceCloseWebPage();

        [Test]
        public void ScreensPauseThePlayerUntilTheirAnswer()
        {
            var raised = new List<string>();
            Action dismissed = () => raised.Add("dismissed");
            Action<string> mail = r => raised.Add("mail " + r);
            Action<string> button = b => raised.Add("button " + b);
            EtceteraManager.dismissingViewControllerEvent += dismissed;
            EtceteraManager.mailComposerFinishedWithResultEvent += mail;
            EtceteraManager.AddAlertButtonHandler(button);
            try
            {
                DeviceStandIn.Script(
                    "{'on': '_etceteraShowMailComposer', 'answer': [{'object': 'EtceteraManager', 'method': 'dismissingViewController', 'text': ''}, " +
                    "{'object': 'EtceteraManager', 'method': 'mailComposerFinishedWithResult', 'text': 'Sent'}]}");
                DeviceStandIn.Answer("_etceteraShowAlertWithTitleMessageAndButtons", "alertViewClickedButton", "Yes");
                EtceteraBinding.ShowMailComposer("a@b.c", "S", "B", false);
                EtceteraBinding.ShowAlertWithTitleMessageAndButtons("T", "M", "No", "Yes");
                EtceteraBinding.ShowSMSComposer("no answer scripted");
                CollectionAssert.AreEqual(new[] { "_etceteraShowMailComposer(a@b.c, S, B, false)",
                                                  "PausePlayerFromNative(1)", "PausePlayerFromNative(0)",
                                                  "_etceteraShowAlertWithTitleMessageAndButtons(T, M, No, Yes)",
                                                  "PausePlayerFromNative(1)", "PausePlayerFromNative(0)",
                                                  "_etceteraShowSMSComposer(no answer scripted)" },
                                          DeviceStandIn.Journal());
                Assert.AreEqual(0, raised.Count, "answers arrive through the send-message delivery");
                EngineHost.StepFrames(1);
                CollectionAssert.AreEqual(new[] { "dismissed", "mail Sent", "button Yes" }, raised);

                // The web page stays up, the player paused, until its close button is tapped.
                raised.Clear();
                DeviceStandIn.ClearJournal();
                EtceteraBinding.ShowWebPage("https://example.org/help", true);
                EngineHost.StepFrames(2);
                Assert.AreEqual(0, raised.Count);
                Assert.AreEqual(1, _korvaDeviceCloseWebPage());
                Assert.AreEqual(0, _korvaDeviceCloseWebPage(), "no page is up any more");
                EngineHost.StepFrames(1);
                CollectionAssert.AreEqual(new[] { "_etceteraShowWebPage(https://example.org/help, true)",
                                                  "PausePlayerFromNative(1)", "PausePlayerFromNative(0)" },
                                          DeviceStandIn.Journal());
                CollectionAssert.AreEqual(new[] { "dismissed" }, raised);
            }
            finally
            {
                EtceteraManager.dismissingViewControllerEvent -= dismissed;
                EtceteraManager.mailComposerFinishedWithResultEvent -= mail;
                EtceteraManager.RemoveAlertButtonHandler(button);
            }
        }

        [Test]
        public void ThePhotoPromptStoresTheScaledPhotoUnderANewName()
        {
            string photo = DeviceStandIn.WritePng(Path.Combine(m_Folder, "camera.png"), 64, 40);
            var saved = new List<string>();
            int cancelled = 0;
            Action<string> onSaved = saved.Add;
            Action onCancel = () => cancelled++;
            EtceteraManager.imageSavedToDocumentsEvent += onSaved;
            EtceteraManager.imagePickerDidCancelEvent += onCancel;
            try
            {
                DeviceStandIn.Configure("{'photo': '" + photo + "'}");
                EtceteraBinding.PromptForPhoto(0.5f);
                EtceteraBinding.PromptForPhoto(1f);
                DeviceStandIn.Configure("{'photo': ''}");
                EtceteraBinding.PromptForPhoto(1f);
                EngineHost.StepFrames(1);
                Assert.AreEqual(2, saved.Count);
                Assert.AreEqual(1, cancelled);
                Assert.AreNotEqual(saved[0], saved[1], "a new name for each photo");
                foreach (string path in saved)
                {
                    Assert.AreEqual(Application.persistentDataPath, Path.GetDirectoryName(path));
                    StringAssert.EndsWith(".png", path);
                }
                Assert.AreEqual(new Vector2(32, 20), EtceteraBinding.GetImageSize(saved[0]));
                Assert.AreEqual(new Vector2(64, 40), EtceteraBinding.GetImageSize(saved[1]));
                Assert.AreEqual(3, DeviceStandIn.Journal().Count(c => c == "PausePlayerFromNative(0)"));
                foreach (string path in saved) File.Delete(path);
            }
            finally
            {
                EtceteraManager.imageSavedToDocumentsEvent -= onSaved;
                EtceteraManager.imagePickerDidCancelEvent -= onCancel;
            }
        }

        // The oracle's output is ASCII: names travel as the hex of their UTF-8 bytes.
        static string Utf8Hex(string hex)
        {
            byte[] bytes = new byte[hex.Length / 2];
            for (int i = 0; i < bytes.Length; i++) bytes[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
            return System.Text.Encoding.UTF8.GetString(bytes);
        }

        static string[] Listing(string folder)
        {
            return Directory.GetFileSystemEntries(folder, "*", SearchOption.AllDirectories)
                            .Select(p => p.Substring(folder.Length + 1) + (Directory.Exists(p) ? "/" : ""))
                            .OrderBy(p => p, StringComparer.Ordinal).ToArray();
        }

        // What Info-ZIP's zip packs (stored and deflated entries, folders, UTF-8 names) comes out
        // exactly as unzip lists it; a hostile archive writes nothing at all.
        [Test]
        public void ArchivesExtractInsideTheirFolderOnly()
        {
            string source = Path.Combine(m_Folder, "source");
            Directory.CreateDirectory(Path.Combine(source, "levels", "caf\u00e9"));
            File.WriteAllText(Path.Combine(source, "readme.txt"), "stored");
            File.WriteAllText(Path.Combine(source, "levels", "caf\u00e9", "map.txt"),
                              string.Concat(Enumerable.Repeat("deflated text ", 4000)));
            string archive = Path.Combine(m_Folder, "good.zip");
            string[] listed = PythonOracle
                                  .Run(@"import subprocess, sys
source, archive = sys.stdin.read().split('\n')
subprocess.run(['zip', '-q', '-0', archive, 'readme.txt'], cwd=source, check=True)
subprocess.run(['zip', '-q', '-r', '-9', archive, 'levels'], cwd=source, check=True)
for name in subprocess.run(['unzip', '-Z1', archive], capture_output=True, check=True).stdout.decode('utf-8').split('\n'):
    if name: print(name.encode('utf-8').hex())
",
                                       source + "\n" + archive)
                                  .Select(Utf8Hex)
                                  .ToArray();
            string target = Path.Combine(m_Folder, "out");
            Assert.IsTrue(EtceteraBinding.UnzipFile(archive, target));
            CollectionAssert.AreEqual(listed.OrderBy(p => p, StringComparer.Ordinal).ToArray(), Listing(target));
            Assert.AreEqual(File.ReadAllText(Path.Combine(source, "levels", "caf\u00e9", "map.txt")),
                            File.ReadAllText(Path.Combine(target, "levels", "caf\u00e9", "map.txt")));

            string[] hostile = { "../escaped.txt", "/tmp/korva-absolute-" + Guid.NewGuid().ToString("N") + ".txt",
                                 "link" };
            for (int i = 0; i < hostile.Length; i++)
            {
                string bad = Path.Combine(m_Folder, "bad" + i + ".zip");
                PythonOracle.Run(@"import sys, zipfile
path, name = sys.stdin.read().split('\n')
with zipfile.ZipFile(path, 'w') as z:
    z.writestr('first.txt', 'fine')
    if name == 'link':
        info = zipfile.ZipInfo('link')
        info.create_system = 3
        info.external_attr = (0o120777 << 16)
        z.writestr(info, '/etc')
        z.writestr('link/passwd', 'through the link')
    else:
        z.writestr(zipfile.ZipInfo(name), 'escaped')
print('ok')
", bad + "\n" + hostile[i]);
                string into = Path.Combine(m_Folder, "into" + i);
                Assert.IsFalse(EtceteraBinding.UnzipFile(bad, into), hostile[i]);
                Assert.AreEqual(0, Directory.Exists(into) ? Directory.GetFileSystemEntries(into).Length : 0,
                                hostile[i] + ": nothing written");
            }
            Assert.IsFalse(File.Exists(Path.Combine(m_Folder, "escaped.txt")));
            Assert.IsFalse(File.Exists(hostile[1]));
            Assert.IsFalse(EtceteraBinding.UnzipFile(Path.Combine(m_Folder, "missing.zip"), target));
        }

        [Test]
        public void IdentifiersAreTheDigestsOfTheConfiguredAddress()
        {
            DeviceStandIn.Configure("{'hardware_address': '00:1a:2b:3c:4d:5e', 'bundle_id': 'org.korva.squad'}");
            string[] digests = PythonOracle.Run(@"import subprocess
for text in ['00:1a:2b:3c:4d:5eorg.korva.squad', '00:1a:2b:3c:4d:5e']:
    print(subprocess.run(['md5sum'], input=text.encode(), capture_output=True).stdout.decode().split()[0])
", "");
            Assert.AreEqual(digests[0], EtceteraBinding.UniqueDeviceIdentifier());
            Assert.AreEqual(digests[1], EtceteraBinding.UniqueGlobalDeviceIdentifier());
            StringAssert.IsMatch("^[0-9a-f]{32}$", EtceteraBinding.UniqueDeviceIdentifier());
        }

        static IEnumerator Track(MonoBehaviour host, IEnumerator routine, bool[] done)
        {
            yield return host.StartCoroutine(routine);
            done[0] = true;
        }

        // The routine ends in the frame the finished PNG appears, and the mail composer opens
        // with that file attached: a whole image of the screen's size.
        [Test]
        public void TheScreenshotRoutinesWaitForTheWholeImage()
        {
            GameObject host = new GameObject("routines");
            RoutineHost routines = host.AddComponent<RoutineHost>();
            try
            {
                string name = "shot-" + Guid.NewGuid().ToString("N") + ".png";
                string path = Application.persistentDataPath + "/" + name;
                bool[] done = { false };
                routines.StartCoroutine(Track(routines, EtceteraBinding.TakeScreenshot(name), done));
                int frames = 0;
                for (; !done[0] && frames < 400; frames++)
                {
                    EngineHost.StepFrames(1);
                    if (!done[0]) Assert.IsFalse(File.Exists(path) && frames > 2, "ends in the frame its file appears");
                }
                Assert.IsTrue(done[0]);
                Assert.IsTrue(File.Exists(path), "the capture was written within " + frames + " frames");
                Assert.AreEqual(Screen.width + " " + Screen.height, PythonOracle.Run(@"import struct, sys, zlib
data = open(sys.stdin.read(), 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n' and data[-8:-4] == b'IEND'
print(*struct.unpack('>II', data[16:24]))
", path)[0]);
                File.Delete(path);

                DeviceStandIn.ClearJournal();
                done[0] = false;
                routines.StartCoroutine(
                    Track(routines, EtceteraBinding.ShowMailComposerWithScreenshot(routines, "a@b.c", "S", "B", false),
                          done));
                for (frames = 0; !done[0] && frames < 400; frames++) EngineHost.StepFrames(1);
                string composer =
                    DeviceStandIn.Journal().Single(c => c.StartsWith("_etceteraShowMailComposerWithAttachment("));
                string attached =
                    composer.Substring(composer.IndexOf('(') + 1, composer.IndexOf(',') - composer.IndexOf('(') - 1);
                StringAssert.EndsWith(EtceteraBinding.ScreenshotSuffix, attached);
                StringAssert.Contains(", " + EtceteraBinding.ScreenshotMimeType + ", " +
                                          EtceteraBinding.ScreenshotAttachmentName + ", a@b.c, S, B, false)",
                                      composer);
                Assert.IsTrue(File.Exists(attached), "attached after " + frames + " frames: " + EngineHost.ReadLog());
                Assert.AreEqual(
                    "ok",
                    PythonOracle.Run(
                        "import subprocess, sys; print('ok' if subprocess.run(['pngcheck', '-q', sys.stdin.read()]).returncode == 0 else 'bad')",
                        attached)[0]);
                File.Delete(attached);
            }
            finally
            {
                Object.DestroyImmediate(host);
            }
        }

        [Test]
        public void TheScreenshotMailNamesItsFileWithAFixedStamp()
        {
            Assert.AreEqual(
                "20231215-181600" + EtceteraBinding.ScreenshotSuffix,
                EtceteraBinding.ScreenshotFileName(new DateTime(2023, 12, 15, 18, 16, 0, DateTimeKind.Local)));
            CultureInfo culture = Thread.CurrentThread.CurrentCulture;
            try
            {
                Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
                StringAssert.DoesNotMatch("[/:]", EtceteraBinding.ScreenshotFileName(DateTime.Now));
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = culture;
            }
        }
    }
}
