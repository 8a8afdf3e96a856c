// The three music objects across real loads of the scenes their rules name: the menu music that
// stays only in the menu scene, the one that lasts one load (none from the special level), and
// the one kept all run that mutes, fades out and fades back in by scene, one fade after another.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.SceneBehaviours
{
    [TestFixture]
    public class MusicTests
    {
        const float Frame = 1f / 30f;

        static void StepSeconds(float seconds)
        {
            EngineHost.StepFrames(Mathf.RoundToInt(seconds / Frame));
        }

        static void Load(string scene)
        {
            Assert.IsTrue(EngineHost.LoadLevel(scene), scene);
            EngineHost.StepFrames(1);
        }

        // A copy of the music prefab made in the scene, playing from its start.
        static T Music<T>(Transform prefab, string scene) where T : Component
        {
            Transform copy = BehaviourPrefabs.Make(prefab, Vector3.zero);
            copy.audio.Play();
            Load(scene);
            return copy.GetComponent<T>();
        }

        [TestFixtureSetUp]
        public void Prefabs()
        {
            if (!EngineHost.hasBundle) return;
            prefabs = BehaviourPrefabs.Get();
            prefabA = prefabs.musicA;
            prefabB = prefabs.musicB;
            prefabC = prefabs.musicC;
            shortClip = prefabs.shortClip;
        }

        BehaviourPrefabs prefabs;
        Transform prefabA, prefabB, prefabC;
        AudioClip shortClip;

        [TestFixtureTearDown]
        public void Back()
        {
            if (EngineHost.hasBundle) EngineHost.LoadLevel("Behaviours");
        }

        [Test]
        public void A_TheMenuMusicStaysInTheMenuSceneAndFadesOutElsewhere()
        {
            if (!EngineHost.hasBundle) return;
            PersistentAudioA music = Music<PersistentAudioA>(prefabA, GameLiterals.KeepMusicSceneName);
            Load(GameLiterals.KeepMusicSceneName);
            StepSeconds(1.5f);
            Assert.IsTrue(music != null && !music.fading, "kept in the menu scene");
            Assert.AreEqual(0.8f, music.audio.volume);
            Load("Options");
            Assert.IsTrue(music.fading);
            StepSeconds(0.5f);
            Assert.AreEqual(0.4f, music.audio.volume, 0.07f, "half way after half a second");
            StepSeconds(0.6f);
            Assert.IsTrue(music == null, "gone after the one-second fade");

            // Outside the menu scene its clip's last two seconds fade it too.
            PersistentAudioA ending = BehaviourPrefabs.Make(prefabA, Vector3.zero).GetComponent<PersistentAudioA>();
            ending.audio.clip = shortClip;
            ending.audio.Play();
            EngineHost.StepFrames(1);
            Assert.IsFalse(ending.fading);
            Assert.IsFalse(ending.fading, "more than 2 s of its 3 s clip left");
            // The mix follows the frames' clock: step until the clip's position passes 1.05 s.
            for (int i = 0; i < 100 && ending.audio.time <= 1.05f; ++i) EngineHost.StepFrames(1);
            EngineHost.StepFrames(1);
            Assert.IsTrue(ending.fading, "within 2 s of its end");
            StepSeconds(1.2f);
            Assert.IsTrue(ending == null);
        }

        [Test]
        public void B_TheOneLoadMusicFadesAtTheSecondLoadAtTheFirstFromTheSpecialLevelAndOnRequest()
        {
            if (!EngineHost.hasBundle) return;
            Load("Options");
            PersistentAudioB elsewhere = Music<PersistentAudioB>(prefabB, "Options");
            Assert.AreEqual(1, elsewhere.levelLoads);
            Assert.IsFalse(elsewhere.fading, "the first load");
            Load("Barracks");
            Assert.IsTrue(elsewhere.fading, "the second load");
            StepSeconds(1.1f);
            Assert.IsTrue(elsewhere == null);

            Load(GameLiterals.SpecialLevelSceneName);
            PersistentAudioB special = BehaviourPrefabs.Make(prefabB, Vector3.zero).GetComponent<PersistentAudioB>();
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, special.levelLoads, "counted at its start in the special level");
            Load("Options");
            Assert.IsTrue(special.fading, "the first load");
            StepSeconds(1.1f);
            Assert.IsTrue(special == null);

            PersistentAudioB asked = BehaviourPrefabs.Make(prefabB, Vector3.zero).GetComponent<PersistentAudioB>();
            EngineHost.StepFrames(1);
            asked.FadeNow();
            Assert.IsTrue(asked.fading, "at once on request");
            StepSeconds(1.1f);
            Assert.IsTrue(asked == null);
        }

        [Test]
        public void C_TheRunMusicMutesFadesOutAndBackInByScene()
        {
            if (!EngineHost.hasBundle) return;
            Load("Options");
            PersistentAudioC music = BehaviourPrefabs.Make(prefabC, Vector3.zero).GetComponent<PersistentAudioC>();
            EngineHost.StepFrames(1);
            AudioSource source = music.audio;
            Assert.IsTrue(source.isPlaying, "plays from its start");

            Load(GameLiterals.MuteSceneName);
            Assert.IsTrue(music.muted, "muted");
            StepSeconds(1.0f);
            Assert.IsTrue(source.isPlaying && source.volume == 0.8f, "and still playing");

            // The mix follows the frames' clock: once it is past half a second a restart shows as
            // a drop.
            for (int i = 0; i < 100 && source.time < 0.5f; ++i) EngineHost.StepFrames(1);
            float before = source.time;
            Load("Options");
            Assert.IsFalse(music.muted);
            Assert.That(source.time, Is.LessThan(before), "the clip started again");
            StepSeconds(2.0f);
            Assert.AreEqual(0.4f, source.volume, 0.05f, "half way through the 4 s fade-in");
            StepSeconds(2.1f);
            Assert.AreEqual(0.8f, source.volume);

            Load("StoryOpening");
            Assert.IsTrue(music.muted, "a quiet scene mutes");
            StepSeconds(0.5f);
            Assert.AreEqual(0.4f, source.volume, 0.07f, "the quick fade-out");
            StepSeconds(0.6f);
            Assert.AreEqual(0f, source.volume);
            Assert.IsFalse(source.isPlaying, "ends paused");

            // Two fades asked for together run one after the other.
            Load("Options");
            Load("StoryOpening");
            StepSeconds(2.0f);
            Assert.AreEqual(0.4f, source.volume, 0.05f, "the fade-in first");
            Assert.IsTrue(music.busy);
            StepSeconds(2.6f);
            Assert.That(source.volume, Is.LessThan(0.8f).And.GreaterThan(0f), "then the fade-out");
            StepSeconds(1.0f);
            Assert.AreEqual(0f, source.volume);
            Assert.IsFalse(music.busy);
            Object.Destroy(music.gameObject);
        }
    }
}
