// The light aimer on a level with a directional sun and a point lamp (scripts cannot set a
// light's type, so the level's tool writes them): along the sun's rotation wherever the aimer
// stands and however the sun turns, straight away from the lamp.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace PathMoverTests
{
    [TestFixture]
    public class LightAimerTests
    {
        const int kDirectional = 1, kPoint = 2;
        readonly List<GameObject> made = new List<GameObject>();

        [TearDown]
        public void Remove()
        {
            foreach (GameObject o in made)
                if (o != null) Object.Destroy(o);
            made.Clear();
            EngineHost.StepFrames(1);
        }

        LightAimer Aimer(string lightName, Vector3 at)
        {
            GameObject o = new GameObject("Aimed");
            made.Add(o);
            o.transform.position = at;
            LightAimer aimer = o.AddComponent<LightAimer>();
            aimer.lightSource = GameObject.Find(lightName).light;
            return aimer;
        }

        static void AssertFacing(Vector3 expected, Transform t, string why)
        {
            Assert.Less((t.forward - expected.normalized).magnitude, 1e-4f, why + ": faces " + t.forward);
        }

        [Test]
        public void ADirectionalLightLendsItsRotation()
        {
            if (!EngineHost.hasBundle) return;
            Light sun = GameObject.Find("Sun").light;
            Assert.AreEqual(kDirectional, sun.type);
            LightAimer near = Aimer("Sun", new Vector3(0, 0, 0)), far = Aimer("Sun", new Vector3(-300, 5, 80));
            EngineHost.StepFrames(1);
            foreach (LightAimer aimer in new[] { near, far })
            {
                AssertFacing(sun.transform.forward, aimer.transform, "along the sun, not away from its place");
                Assert.Less(Quaternion.Angle(sun.transform.rotation, aimer.transform.rotation), 0.01f,
                            "its whole rotation");
            }
            Quaternion before = sun.transform.rotation;
            sun.transform.rotation = Quaternion.Euler(80, -20, 0);
            try
            {
                EngineHost.StepFrames(1);
                AssertFacing(sun.transform.forward, near.transform, "following the sun each frame");
            }
            finally
            {
                sun.transform.rotation = before;
            }
        }

        [Test]
        public void APointLightIsFacedAwayFrom()
        {
            if (!EngineHost.hasBundle) return;
            Assert.AreEqual(kPoint, GameObject.Find("Lamp").light.type);
            LightAimer below = Aimer("Lamp", new Vector3(0, 0, 0)), beside = Aimer("Lamp", new Vector3(10, 10, 0));
            EngineHost.StepFrames(1);
            AssertFacing(new Vector3(0, -1, 0), below.transform, "straight down");
            AssertFacing(new Vector3(1, 0, 0), beside.transform, "away along x");
        }
    }
}
