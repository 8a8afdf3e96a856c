// The iCloud binding's answers on and off the device, and the manager's three callbacks.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;
using Object = KorvaEngine.Object;

namespace CloudTests
{
    [TestFixture]
    public class CloudBindingTests
    {
        iCloudManager m_Manager;

        [SetUp]
        public void Start()
        {
            m_Manager = CloudStandIn.Manager();
            CloudStandIn.Reset();
        }

        [Test]
        public void OffTheDeviceTheBindingAnswersItsDefaultsAndCallsNothing()
        {
            CloudStandIn.Configure("{'key_value_store': true, 'container': true, 'values': {'k': 'v'}}");
            EngineHost.SetReportedPlatform(RuntimePlatform.OSXPlayer);
            try
            {
                Hashtable dictionary = iCloudBinding.DictionaryForKey("k");
                Assert.IsNotNull(dictionary);
                Assert.AreEqual(0, dictionary.Count);
                Assert.AreEqual("", iCloudBinding.StringForKey("k"));
                Assert.AreEqual("", iCloudBinding.DocumentsDirectory());
                Assert.IsFalse(iCloudBinding.IsiCloudAvailable() || iCloudBinding.Synchronize() ||
                               iCloudBinding.HasKey("k") || iCloudBinding.BoolForKey("k") ||
                               iCloudBinding.DocumentStoreAvailable() || iCloudBinding.IsFileInCloud("f") ||
                               iCloudBinding.IsFileDownloaded("f") || iCloudBinding.AddFile("f"));
                Assert.AreEqual(0, iCloudBinding.IntForKey("k"));
                Assert.AreEqual(0f, iCloudBinding.DoubleForKey("k"));
                iCloudBinding.SetInt(1, "k");
                iCloudBinding.EvictFile("f");
                Assert.AreEqual(0, CloudStandIn.Journal().Length);
            }
            finally
            {
                EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            }
        }

        [Test]
        public void TheKeyValueStoreKeepsTypedValuesAndAnswersAbsentKeysWithNothing()
        {
            CloudStandIn.Configure("{'key_value_store': true}");
            Assert.IsNull(iCloudBinding.DictionaryForKey("missing"), "on the device a missing key is null");
            Assert.IsNull(iCloudBinding.StringForKey("missing"));
            Assert.AreEqual(0, iCloudBinding.IntForKey("missing"));
            Assert.IsFalse(iCloudBinding.BoolForKey("missing"));

            iCloudBinding.SetDouble(Math.PI, "pi");
            Assert.AreEqual((float)Math.PI, iCloudBinding.DoubleForKey("pi"), "narrowed to 32 bits");
            iCloudBinding.SetString("h\u00e9llo", "text");
            Assert.AreEqual("h\u00e9llo", iCloudBinding.StringForKey("text"));
            Assert.IsNull(iCloudBinding.DictionaryForKey("text"), "a text is no dictionary");
            iCloudBinding.SetDictionary("{\"a\": 1, \"b\": \"two\"}", "dict");
            iCloudBinding.SetDictionary("[1, 2]", "list");
            Assert.AreEqual("two", iCloudBinding.DictionaryForKey("dict")["b"]);
            Assert.IsFalse(iCloudBinding.HasKey("list"), "only objects are stored");
            iCloudBinding.SetBool(true, "flag");
            iCloudBinding.SetInt(-7, "int");
            Assert.IsTrue(iCloudBinding.BoolForKey("flag"));
            Assert.AreEqual(-7, iCloudBinding.IntForKey("int"));
            iCloudBinding.RemoveObjectForKey("int");
            Assert.IsFalse(iCloudBinding.HasKey("int"));
            Assert.Contains("_iCloudSetDouble(3.1415926535897931, pi)", CloudStandIn.Journal());
        }

        [Test]
        public void DocumentListsDecodeIntoRecordsOrRaiseNothing()
        {
            List<iCloudDocument> seen = null;
            int raised = 0;
            Action<List<iCloudDocument>> keep = list => { seen = list; ++raised; };

            // Nobody listens: the text is not even decoded.
            m_Manager.documentStoreUpdated("[\"not an object\"");
            iCloudManager.documentStoreUpdatedEvent += keep;
            try
            {
                m_Manager.documentStoreUpdated("[]");
                Assert.AreEqual(0, seen.Count);
                m_Manager.documentStoreUpdated(
                    "[{\"filename\": \"a.bin\"}, {\"isDownloaded\": true}, {\"filename\": 5, \"isDownloaded\": \" FALSE \"}]");
                Assert.AreEqual(new object[] { "a.bin", false, null, true, "5", false },
                                new object[] { seen[0].filename, seen[0].isDownloaded, seen[1].filename,
                                               seen[1].isDownloaded, seen[2].filename, seen[2].isDownloaded });
                raised = 0;
                foreach (string bad in new[] { "[\"json serialization failed\"]", "{}", "[{\"isDownloaded\": \"yes\"}]",
                                               "[{\"isDownloaded\": 1}]" })
                    Assert.Throws<FormatException>(() => m_Manager.documentStoreUpdated(bad), bad);
                Assert.AreEqual(0, raised);

                // Through the engine: a file of the cloud downloads when asked, and the list says so.
                CloudStandIn.Configure("{'container': true, 'remote': {'cloud.bin': 'x'}}");
                EngineHost.ClearLog();
                iCloudBinding.IsFileDownloaded("cloud.bin");
                EngineHost.StepFrames(1);
                Assert.AreEqual(1, raised);
                Assert.AreEqual("cloud.bin", seen[0].filename);
                Assert.IsTrue(seen[0].isDownloaded, "downloaded when asked");
            }
            finally
            {
                iCloudManager.documentStoreUpdatedEvent -= keep;
            }
        }

        [Test]
        public void ChangedKeysAndMissingEntitlementsReachTheirEvents()
        {
            List<string> seen = new List<string>();
            Action<ArrayList> keys = list => seen.Add(
                list == null ? "null" : string.Join(",", list.Cast<object>().Select(k => k.ToString()).ToArray()));
            Action missing = () => seen.Add("missing");
            iCloudManager.keyValueStoreDidChangeEvent += keys;
            iCloudManager.entitlementsMissingEvent += missing;
            try
            {
                m_Manager.keyValueStoreDidChange("{\"not\": \"a list\"}");
                CloudStandIn.Configure("{'key_value_store': true, 'entitled': false, 'external_change': ['a', 'b']}");
                Assert.IsFalse(iCloudBinding.Synchronize());
                EngineHost.StepFrames(1);
                Assert.AreEqual(new[] { "null", "a,b", "missing" }, seen.ToArray());
            }
            finally
            {
                iCloudManager.keyValueStoreDidChangeEvent -= keys;
                iCloudManager.entitlementsMissingEvent -= missing;
            }
        }

        [Test]
        public void TheLoggerLeavesNoHandlerOnceDisabled()
        {
            string[] events = { "keyValueStoreDidChangeEvent", "entitlementsMissingEvent",
                                "documentStoreUpdatedEvent" };
            int[] before = events.Select(iCloudManager.CallbackCount).ToArray();
            GameObject host = new GameObject("cloud logger");
            iCloudEventLogger logger = host.AddComponent<iCloudEventLogger>();
            Assert.AreEqual(before.Select(c => c + 1).ToArray(), events.Select(iCloudManager.CallbackCount).ToArray());
            EngineHost.ClearLog();
            m_Manager.documentStoreUpdated("[{\"filename\": \"kept.bin\", \"isDownloaded\": true}]");
            StringAssert.Contains("filename: kept.bin, isDownloaded: True", EngineHost.ReadLog());
            logger.enabled = false;
            Assert.AreEqual(before, events.Select(iCloudManager.CallbackCount).ToArray());
            Object.DestroyImmediate(host);
        }
    }
}
