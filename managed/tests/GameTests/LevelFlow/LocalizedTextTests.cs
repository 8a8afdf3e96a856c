// The text table on the bundle's language resources: line ends of every kind, a byte-order mark,
// a trailing key, a duplicate key, missing keys and a missing resource.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.LevelFlow
{
    [TestFixture]
    public class LocalizedTextTests
    {
        [Test]
        public void BeforeAnyLoadTextsAreEmptyAndSilent()
        {
            if (EngineHost.hasBundle) Assert.Ignore("the bundle's level loads the texts at its start");
            using (LogCapture log = new LogCapture())
            {
                Assert.AreEqual("", LocalizedText.Get("greeting"));
                Assert.IsFalse(LocalizedText.Load(LanguageSettings.LanguageCodeA), "no resources on the empty level");
                Assert.AreEqual("", LocalizedText.Get("greeting"));
                CollectionAssert.IsEmpty(log.errors);
                Assert.AreEqual(1, log.plain.Count);
            }
            Assert.IsFalse(LocalizedText.IsLoaded);
            Assert.IsNotNull(GameObject.Find(GameLiterals.LocalizationObjectName), "the instance has its object");
        }

        [Test]
        public void EveryLineEndAndAByteOrderMarkReadAlike()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the language resources are the bundle's");
            Assert.IsTrue(LocalizedText.IsLoaded, "the orientation watcher loaded the texts at start");
            Assert.AreSame(LocalizedText.Instance,
                           GameObject.Find(GameLiterals.LocalizationObjectName).GetComponent<LocalizedText>());
            foreach (string code in new[] { LanguageSettings.LanguageCodeA, LanguageSettings.LanguageCodeB,
                                            LanguageSettings.LanguageCodeC, LanguageSettings.LanguageCodeD })
            {
                using (LogCapture log = new LogCapture())
                {
                    Assert.IsTrue(LocalizedText.Load(code), code);
                    CollectionAssert.IsEmpty(log.errors, code);
                    Assert.AreEqual(code, LocalizedText.language);
                    Assert.AreEqual("Hello", LocalizedText.Get("greeting"), code);
                    Assert.AreEqual("Goodbye", LocalizedText.Get("farewell"), code);
                    Assert.AreEqual("", LocalizedText.Get("orphan"), code + ": a key without its text line");
                    Assert.AreEqual("", LocalizedText.Get("\uFEFFgreeting"), code);
                    Assert.AreEqual(2, log.errors.Count, code);
                }
            }
        }

        [Test]
        public void ADuplicateKeyKeepsItsLastTextWithOneError()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the language resources are the bundle's");
            using (LogCapture log = new LogCapture())
            {
                Assert.IsTrue(LocalizedText.Load(LanguageSettings.LanguageCodeE));
                Assert.AreEqual(
                    new[] { GameLiterals.TextKeyMessagePrefix + "greeting" + GameLiterals.DuplicateTextKeySuffix },
                    log.errors.ToArray());
            }
            Assert.AreEqual("Buenos días", LocalizedText.Get("greeting"));
            Assert.AreEqual("Adiós", LocalizedText.Get("farewell"));
        }

        [Test]
        public void MissingKeysAndMissingResources()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the language resources are the bundle's");
            Assert.IsTrue(LocalizedText.Load(LanguageSettings.LanguageCodeA));
            using (LogCapture log = new LogCapture())
            {
                Assert.AreEqual("", LocalizedText.Get("nowhere"));
                Assert.AreEqual("", LocalizedText.Get("nowhere"));
                Assert.AreEqual(2, log.errors.Count, "one error per call");
                Assert.AreEqual(GameLiterals.TextKeyMessagePrefix + "nowhere" + GameLiterals.MissingTextKeySuffix,
                                log.errors[0]);
            }
            using (LogCapture log = new LogCapture())
            {
                Assert.IsFalse(LocalizedText.Load(LanguageSettings.LanguageCodeF), "no resource for this language");
                CollectionAssert.IsEmpty(log.errors);
                Assert.AreEqual(new[] { GameLiterals.LocalizationPathPrefix + LanguageSettings.LanguageCodeF +
                                        GameLiterals.MissingTextResourceSuffix },
                                log.plain.ToArray());
            }
            Assert.AreEqual("Hello", LocalizedText.Get("greeting"), "the previous table stays");
            Assert.IsTrue(LocalizedText.IsLoaded);
        }
    }
}
