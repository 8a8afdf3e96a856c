// The cloud key-value store and file store over the stand-in's directory-backed cloud, in their
// local and cloud forms.
using System;
using System.Collections;
using System.IO;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;

namespace CloudTests
{
    [TestFixture]
    public class CloudStoreTests
    {
        [SetUp]
        public void Start()
        {
            CloudStandIn.Manager();
            CloudStandIn.Reset();
            foreach (string key in new[] { "k", "s", "flag", "dict", "test.int", "test.text", "test.flag", "test.float",
                                           "test.dictionary" })
                PlayerPrefs.DeleteKey(key);
        }

        [TearDown]
        public void LeaveNoCloud()
        {
            CloudStandIn.Reset();
            foreach (string key in new[] { "k", "s", "flag", "dict", "test.int", "test.text", "test.flag", "test.float",
                                           "test.dictionary" })
                PlayerPrefs.DeleteKey(key);
        }

        [Test]
        public void WithoutTheCloudValuesLiveInThePreferences()
        {
            CloudKeyValueStore.SetInt("k", 5);
            Assert.AreEqual(5, CloudKeyValueStore.GetInt("k"));
            Assert.AreEqual(5, PlayerPrefs.GetInt("k"));
            CloudKeyValueStore.SetBool("flag", true);
            Assert.AreEqual(1, PlayerPrefs.GetInt("flag"));
            PlayerPrefs.SetInt("flag", 2);
            Assert.IsFalse(CloudKeyValueStore.GetBool("flag"), "only 1 reads as true");
            PlayerPrefs.SetString("dict", "[1]");
            Assert.IsNull(CloudKeyValueStore.GetDictionary("dict"));
            Hashtable dictionary = new Hashtable();
            dictionary["n"] = 2.0;
            CloudKeyValueStore.SetDictionary("dict", dictionary);
            Assert.AreEqual(2.0, CloudKeyValueStore.GetDictionary("dict")["n"]);
            Assert.IsTrue(CloudKeyValueStore.Synchronize());
            Assert.IsFalse(CloudKeyValueStore.IsCloudAvailable());
        }

        [Test]
        public void WithTheCloudBothStoresAreWrittenUntilTheEntitlementIsMissing()
        {
            CloudStandIn.Configure("{'key_value_store': true, 'entitled': false}");
            Assert.IsTrue(CloudKeyValueStore.IsCloudAvailable());
            CloudKeyValueStore.SetInt("k", 5);
            CloudKeyValueStore.SetString("s", "cloud");
            Assert.AreEqual(5, iCloudBinding.IntForKey("k"));
            Assert.AreEqual(5, PlayerPrefs.GetInt("k"));
            PlayerPrefs.SetString("s", "device");
            Assert.AreEqual("cloud", CloudKeyValueStore.GetString("s"), "reads come from the cloud");

            Assert.IsFalse(CloudKeyValueStore.Synchronize());
            EngineHost.StepFrames(1);  // the service's entitlementsMissing
            Assert.IsFalse(CloudKeyValueStore.IsCloudAvailable());
            Assert.AreEqual(5, CloudKeyValueStore.GetInt("k"));
            Assert.AreEqual("device", CloudKeyValueStore.GetString("s"), "now from the preferences");
            StringAssert.Contains(GameLiterals.CloudEntitlementsMissingLine, EngineHost.ReadLog());
        }

        [Test]
        public void LocalFilesAreReplacedWholeAndAbsentOnesReadAsNull()
        {
            Assert.IsFalse(CloudFileStore.usesCloud);
            Assert.AreEqual(Application.persistentDataPath, CloudFileStore.root);
            Assert.IsNull(CloudFileStore.ReadBytes("absent.bin"));
            Assert.IsNull(CloudFileStore.ReadText("absent.txt"));
            Assert.IsTrue(CloudFileStore.WriteBytes("a.bin", new byte[] { 1, 2, 3 }));
            Assert.IsTrue(CloudFileStore.WriteText("a.txt", "\u00e9"));
            Assert.AreEqual(new byte[] { 0xC3, 0xA9 },
                            File.ReadAllBytes(Path.Combine(Application.persistentDataPath, "a.txt")),
                            "UTF-8 without a byte-order mark");
            Assert.AreEqual(new byte[] { 1, 2, 3 }, CloudFileStore.ReadBytes("a.bin"));
            Assert.IsTrue(CloudFileStore.Exists("a.bin"));
            Assert.IsTrue(CloudFileStore.GetFiles().Contains(Path.Combine(Application.persistentDataPath, "a.bin")));
            Assert.IsTrue(CloudFileStore.Delete("a.bin"));
            Assert.IsTrue(CloudFileStore.Delete("a.bin"), "deleting an absent file");
            Assert.IsFalse(CloudFileStore.Exists("a.bin"));
            CloudFileStore.Delete("a.txt");

            foreach (string name in new[] { "../escape.bin", "/tmp/rooted.bin", "sub/file.bin", "..", "", "a\\b" })
                Assert.Throws<ArgumentException>(() => CloudFileStore.WriteBytes(name, new byte[1]), name);
            Assert.IsFalse(
                File.Exists(Path.Combine(Path.GetDirectoryName(Application.persistentDataPath), "escape.bin")));
        }

        [Test]
        public void InTheCloudANewFileMovesIntoTheContainerAndLeavesNoLocalCopy()
        {
            CloudStandIn.Configure("{'container': true}");
            Assert.IsTrue(CloudFileStore.usesCloud);
            string local = Path.Combine(Application.persistentDataPath, "new.bin");
            Assert.IsTrue(CloudFileStore.WriteBytes("new.bin", new byte[] { 9 }));
            Assert.IsFalse(File.Exists(local), "moved into the container");
            Assert.IsTrue(File.Exists(Path.Combine(iCloudBinding.DocumentsDirectory(), "new.bin")));
            Assert.IsTrue(iCloudBinding.IsFileInCloud("new.bin"));
            Assert.IsTrue(CloudFileStore.WriteBytes("new.bin", new byte[] { 10 }), "already there: written in place");
            Assert.AreEqual(new byte[] { 10 }, CloudFileStore.ReadBytes("new.bin"));

            // Evicted, the device has no copy to read until it is downloaded again.
            iCloudBinding.EvictFile("new.bin");
            Assert.IsNull(CloudFileStore.ReadBytes("new.bin"));
            Assert.IsTrue(iCloudBinding.IsFileInCloud("new.bin"));
            Assert.IsFalse(iCloudBinding.IsFileDownloaded("new.bin"), "the download starts");
            Assert.IsTrue(iCloudBinding.IsFileDownloaded("new.bin"));
            Assert.AreEqual(new byte[] { 10 }, CloudFileStore.ReadBytes("new.bin"));
            EngineHost.StepFrames(1);
        }

        [Test]
        public void TheTestScreenRunsItsButtonsAgainstTheService()
        {
            CloudStandIn.Configure("{'key_value_store': true, 'container': true}");
            GameObject host = new GameObject("cloud test screen");
            iCloudTestScreen screen = host.AddComponent<iCloudTestScreen>();
            EngineHost.StepFrames(1);
            EngineHost.ClearLog();
            for (int i = 0; i < 9; ++i) screen.Press(i);
            string log = EngineHost.ReadLog();
            StringAssert.Contains("Synchronize: True", log);
            StringAssert.Contains("Read: 42, cloud text, True, 2.5, {", log);
            StringAssert.Contains("Document store available: True", log);
            StringAssert.Contains("Written A: True", log);
            StringAssert.Contains("Test file: second text", log);
            Assert.AreEqual(42, iCloudBinding.IntForKey("test.int"));
            Assert.AreEqual(new Rect(5, 95, 320, 80), iCloudTestScreen.ButtonRect(1, 640, 960));
            Assert.AreEqual(new Rect(5, 55, 160, 40), iCloudTestScreen.ButtonRect(1, 480, 320));
            KorvaEngine.Object.DestroyImmediate(host);
            EngineHost.StepFrames(1);
        }
    }
}
