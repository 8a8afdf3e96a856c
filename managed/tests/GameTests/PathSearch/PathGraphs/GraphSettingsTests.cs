// Keyed values and object references: fallbacks, values that cannot be stored, nested settings
// and references resolved on the level's objects.
using System;
using System.IO;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace PathGraphTests
{
    [TestFixture]
    public class GraphSettingsTests
    {
        PathFinder finder;

        [SetUp]
        public void SetUp()
        {
            finder = PathGraphScene.Fresh();
        }

        // Writes keyed values under the prefix "0" and opens the block for reading.
        PathGraphSerializer RoundTrip(Action<PathGraphSerializer> write)
        {
            PathGraphSerializer writer = new PathGraphSerializer(finder);
            writer.BeginWrite();
            writer.keyPrefix = "0";
            write(writer);
            writer.keyPrefix = "";
            writer.Finish();
            PathGraphSerializer reader = new PathGraphSerializer(finder).BeginRead(writer.WrittenBytes());
            reader.keyPrefix = "0";
            return reader;
        }

        [Test]
        public void MissingKeysGiveTheFallbackOrTheTypesZero()
        {
            PathGraphSerializer reader = RoundTrip(s => s.PutSetting("present", 5));
            using (LogCapture log = new LogCapture())
            {
                Assert.AreEqual(90, reader.TakeSetting("absent", typeof(int), 90));
                Assert.AreEqual(0f, reader.TakeSetting("absent", typeof(float), null));
                Assert.IsNull(reader.TakeSetting("absent", typeof(string), null));
                Assert.AreEqual(Vector3.zero, reader.TakeSetting("absent", typeof(Vector3), null));
                Assert.AreEqual(new[] { LogType.Log, LogType.Log, LogType.Log, LogType.Log }, log.types.ToArray());
                Assert.AreEqual(GameLiterals.SettingMissingStart + "absent" + GameLiterals.SettingMissingMiddle + "90" +
                                GameLiterals.SettingMissingEnd, log.messages[0]);
                Assert.AreEqual(GameLiterals.SettingMissingStart + "absent" + GameLiterals.SettingMissingMiddle +
                                GameLiterals.SettingMissingNone + GameLiterals.SettingMissingEnd, log.messages[1]);
            }
            Assert.AreEqual(5, reader.TakeSetting("present", typeof(int), 90));
        }

        [Test]
        public void ValuesThatCannotBeStoredArePresenceTwoAndReadAsTheFallback()
        {
            GameObject someObject = finder.gameObject;
            PathGraphSerializer reader = null;
            using (LogCapture log = new LogCapture())
            {
                reader = RoundTrip(s => {
                    s.PutSetting("wide", 5L);
                    s.PutSetting("object", someObject);
                    s.PutSetting("none", null);
                    s.PutSetting("after", 7);
                });
                Assert.AreEqual(1, log.CountOf(LogType.Error), "a 64-bit integer");
                Assert.AreEqual(1, log.CountOf(LogType.Warning), "an engine object");
                CollectionAssert.Contains(log.messages, GameLiterals.SerializerEngineObject);
            }
            byte[] bytes = reader.ReaderBytes();
            Assert.AreEqual(2, bytes[reader.namedPositions["0:wide"]]);
            Assert.AreEqual(2, bytes[reader.namedPositions["0:object"]]);
            Assert.AreEqual(0, bytes[reader.namedPositions["0:none"]]);
            Assert.AreEqual(reader.namedPositions["0:wide"] + 1, reader.namedPositions["0:object"],
                            "nothing follows presence 2");
            using (LogCapture log = new LogCapture())
            {
                Assert.AreEqual(3L, reader.TakeSetting("wide", typeof(long), 3L));
                Assert.IsNull(reader.TakeSetting("object", typeof(GameObject), null));
                Assert.AreEqual(1, reader.TakeSetting("none", typeof(int), 1), "presence 0: no log");
                Assert.AreEqual(2, log.messages.Count);
                Assert.AreEqual(GameLiterals.SettingNotStoredStart + "wide" + GameLiterals.SettingNotStoredEnd,
                                log.messages[0]);
            }
            Assert.AreEqual(7, reader.TakeSetting("after", typeof(int), 0), "the block stays readable");
            using (LogCapture log = new LogCapture())
            {
                Assert.AreEqual(4L, reader.TakeSetting("after", typeof(long), 4L), "a type that cannot be read");
                Assert.AreEqual(1, log.CountOf(LogType.Error));
            }
            Assert.AreEqual(0, PathGraphSerializer.ZeroValueOf(typeof(int)));
            Assert.IsNull(PathGraphSerializer.ZeroValueOf(typeof(string)));
        }

        [Test]
        public void NestedSettingsAreAnchoredUnderTheKeyAndTheNestedSeparator()
        {
            TestGraphSettings inner = new TestGraphSettings();
            inner.rows = 11;
            inner.label = "eleven";
            string prefixAfter = null;
            PathGraphSerializer reader = RoundTrip(s => {
                s.PutSetting("inner", inner);
                prefixAfter = s.keyPrefix;
            });
            Assert.AreEqual("0", prefixAfter);
            string lead = "0" + "inner" + GameLiterals.NestedSeparator + GameLiterals.KeySeparator;
            Assert.IsTrue(reader.namedPositions.ContainsKey(lead + "rows"));
            Assert.IsTrue(reader.namedPositions.ContainsKey(lead + "label"));
            TestGraphSettings read = (TestGraphSettings)reader.TakeSetting("inner", typeof(TestGraphSettings), null);
            Assert.AreEqual("0", reader.keyPrefix);
            Assert.AreEqual(11, read.rows);
            Assert.AreEqual("eleven", read.label);
        }

        [Test]
        public void ObjectReferencesFindThePathFinderTheHierarchyTheInstanceAndTheResource()
        {
            GameObject crate = GameObject.Find(PathGraphScene.kCrateName);
            GameObject lid = GameObject.Find(PathGraphScene.kLidPath);
            Assert.IsNotNull(lid);
            const int kUnknownId = 0x7FFF0000;
            string resource = EngineHost.hasBundle ? "path-graphs/beep" : "korva-testhost/White";
            Type resourceType = EngineHost.hasBundle ? typeof(AudioClip) : typeof(Texture2D);
            PathGraphSerializer reader = RoundTrip(s => {
                s.PutObjectRef("transform", finder.transform);
                s.PutObjectRef("object", finder.gameObject);
                s.PutObjectRef("lid", lid);
                s.PutObjectRef("lidTransform", lid.transform);
                s.PutObjectRef("crate", crate);
                s.PutObjectRef("none", null);
                // A reference to an object that is gone, only its resource name left.
                s.RecordKeyPosition("resource");
                s.writer.Write((byte)1);
                s.writer.Write(kUnknownId);
                s.WriteString(resource);
                s.WriteString("");
                s.writer.Write(false);
            });
            byte[] bytes = reader.ReaderBytes();
            Assert.AreEqual(-129, BitConverter.ToInt32(bytes, reader.namedPositions["0:transform"] + 1));
            Assert.AreEqual(-128, BitConverter.ToInt32(bytes, reader.namedPositions["0:object"] + 1));
            Assert.AreEqual(lid.GetInstanceID(), BitConverter.ToInt32(bytes, reader.namedPositions["0:lid"] + 1));
            using (BinaryReader record = new BinaryReader(new MemoryStream(bytes)))
            {
                record.BaseStream.Position = reader.namedPositions["0:lidTransform"] + 5;
                Assert.AreEqual("Lid", record.ReadString());
                Assert.AreEqual(PathGraphScene.kLidPath, record.ReadString(), "the hierarchy path, root first");
                Assert.IsFalse(record.ReadBoolean());
            }

            string finderName = finder.name;
            finder.name = "Renamed Finder";
            crate.transform.parent.gameObject.name = "Props Moved";
            try
            {
                Assert.AreEqual(finder.transform, reader.TakeObjectRef("transform", typeof(Transform), null),
                               "the path finder's own transform, whatever the stored name");
                Assert.AreEqual(finder.gameObject, reader.TakeObjectRef("object", typeof(GameObject), null));
                Assert.AreEqual(crate, reader.TakeObjectRef("crate", typeof(GameObject), null),
                                "the path no longer resolves: found by its instance id");
            }
            finally
            {
                finder.name = finderName;
                crate.transform.parent.gameObject.name = "Props";
            }
            Assert.AreEqual(lid, reader.TakeObjectRef("lid", typeof(GameObject), null));
            Assert.AreEqual(lid.transform, reader.TakeObjectRef("lidTransform", typeof(Transform), null));
            Assert.IsNull(reader.TakeObjectRef("none", typeof(GameObject), null));
            Assert.AreEqual(lid, reader.TakeObjectRef("absent", typeof(GameObject), lid),
                            "a missing key: the fallback");
            KorvaEngine.Object loaded = reader.TakeObjectRef("resource", resourceType, null);
            Assert.IsNotNull(loaded, "loaded as a resource by its name");
            Assert.IsInstanceOf(resourceType, loaded);
        }
    }
}
