// The air drop on Bullet: its parts at start-up, the ground marker's size and fade by height, the
// one landing from a real collision with the ground (effect, kinematic body, payload freed, carrier
// faded, the drop gone after the fade), the special surface's landing effect and the special
// level's look, the flow event handed to the payload, and the idle clip name copier.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Objectives
{
    [TestFixture]
    public class DropTests
    {
        static ObjectivePrefabs Prefabs
        {
            get { return ObjectiveTestObjects.Prefabs; }
        }

        // A drop at the point, before its start; the caller steps the frame.
        static SpawnedSquadObject Drop(Vector3 at)
        {
            return ObjectiveTestObjects.Make(Prefabs.drop, at).GetComponent<SpawnedSquadObject>();
        }

        static void Keep(GameObject o) { ObjectiveTestObjects.Keep(o); }
        static int Clones(Transform prefab) { return ObjectiveTestObjects.Clones(prefab); }
        static Transform Clone(Transform prefab) { return ObjectiveTestObjects.Clone(prefab); }

        [TearDown]
        public void Clear()
        {
            if (!EngineHost.hasBundle) return;
            ObjectiveTestObjects.Clear(null);
            GameObject.Find("Level Info").GetComponent<LevelDescriptor>().environment = 0;
            SceneNavigator.TutorialActive = false;
            EngineHost.StepFrames(1);
        }

        static void Land(SpawnedSquadObject drop)
        {
            for (int i = 0; i < 150 && !drop.landed; ++i) EngineHost.StepFrames(1);
            Assert.IsTrue(drop.landed, "landed");
        }

        [Test]
        public void ADropFallsUnderItsCarrierAndLandsOnceOnTheGround()
        {
            if (!EngineHost.hasBundle) return;
            SpawnedSquadObject drop = Drop(new Vector3(500, 30, 500));
            EngineHost.StepFrames(1);
            Assert.IsNotNull(drop.carrier);
            Assert.AreEqual(drop.transform, drop.carrier.transform.parent);
            Assert.AreEqual(13f, drop.carrier.transform.position.y - drop.transform.position.y, 1e-3f,
                            "13 above, in its space");
            Assert.AreEqual(drop.transform, drop.payload.transform.parent);
            ParticleEmitter glow = drop.payload.transform.GetChild(0).particleEmitter;
            Assert.IsFalse(glow.emit, "the payload's children emit nothing while falling");
            Assert.IsTrue(drop.carrier.animation.IsPlaying(GameLiterals.CarrierFallingClip));
            Transform marker = drop.groundMarker;
            Assert.IsNotNull(marker, "a marker on the ground below");
            Assert.AreEqual(new Vector3(3, 0.1f, 3), drop.markerBaseScale, "x by 1.5, copied into z");
            Assert.AreEqual(0.3f, marker.position.y, 1e-3f);

            Material markerMaterial = marker.renderer.material;
            Land(drop);
            Assert.IsTrue(marker == null, "the marker goes at the landing");
            Assert.IsTrue(markerMaterial == null, "and its own material with it");
            Assert.AreEqual(1, Clones(Prefabs.dust), "the landing effect");
            Transform dust = Clone(Prefabs.dust);
            Assert.IsTrue(dust.particleEmitter.emit);
            Assert.AreEqual(0f, Vector3.Distance(drop.transform.position + new Vector3(0, 0.5f, 0), dust.position),
                            0.2f);
            Assert.AreEqual(1f, EngineHost.BodyStateOf(drop.rigidbody)[2], "kinematic");
            Assert.Less(drop.transform.position.y, 1.0f, "on the ground");
            Assert.IsTrue(drop.carrier.animation.IsPlaying(GameLiterals.CarrierLandingClip));
            Assert.IsNull(drop.payload.transform.parent, "the payload stays on the ground");
            Assert.IsTrue(glow.emit);
            Assert.Greater(drop.carrier.GetComponents(typeof(Tween)).Length, 0, "the carrier fades");
            drop.OnLanded(null);
            Assert.AreEqual(1, Clones(Prefabs.dust), "a second collision does nothing");

            GameObject payload = drop.payload;
            GameObject carrier = drop.carrier;
            EngineHost.StepFrames(88);
            Assert.IsFalse(drop == null, "2.9 s");
            EngineHost.StepFrames(4);
            Assert.IsTrue(drop == null, "gone after the fade");
            Assert.IsTrue(carrier == null, "with its carrier");
            Assert.IsFalse(payload == null, "but not the payload");
            Keep(payload);
        }

        [Test]
        public void TheMarkerGrowsAndFadesWithTheHeightAndHangsBelowTheDropOutOfReach()
        {
            if (!EngineHost.hasBundle) return;
            SpawnedSquadObject drop = Drop(new Vector3(550, 26.5f, 500));
            drop.rigidbody.isKinematic = true;
            EngineHost.StepFrames(1);
            Vector3 baseScale = drop.markerBaseScale;
            // height, scale factor, alpha
            float[][] table = { new[] { 26.5f, 3.5f, 0.5f }, new[] { 0f, 1f, 1f }, new[] { 10.6f, 2f, 0.8f } };
            foreach (float[] row in table)
            {
                drop.transform.position = new Vector3(550, row[0], 500);
                drop.UpdateMarker();
                Transform marker = drop.groundMarker;
                Assert.AreEqual(0f, Vector3.Distance(baseScale * row[1], marker.localScale), 1e-3f,
                                "scale at " + row[0]);
                Assert.AreEqual(row[2], marker.renderer.material.color.a, 1e-4f, "alpha at " + row[0]);
                Assert.AreEqual(new Vector3(550, 0.3f, 500), marker.position);
            }
            drop.transform.position = new Vector3(550, 60, 500);
            drop.UpdateMarker();
            Assert.AreEqual(new Vector3(550, 60.3f, 500), drop.groundMarker.position, "hanging below the drop");
            Assert.AreEqual(0f, Vector3.Distance(baseScale * 2f, drop.groundMarker.localScale), 1e-3f,
                            "its last scale");
            Assert.AreEqual(0.8f, drop.groundMarker.renderer.material.color.a, 1e-4f, "and colour");
        }

        [Test]
        public void TheSpecialSurfacePicksTheOtherLandingAndTheSpecialLevelWhitensTheEffect()
        {
            if (!EngineHost.hasBundle) return;
            SpawnedSquadObject through = Drop(new Vector3(650, 40, 650));
            EngineHost.StepFrames(1);
            Land(through);
            Assert.AreEqual(1, Clones(Prefabs.powder), "the alternative effect after the special surface");
            Assert.AreEqual(0, Clones(Prefabs.dust));
            Clear();

            GameObject.Find("Level Info").GetComponent<LevelDescriptor>().environment = 1;
            SpawnedSquadObject special = Drop(new Vector3(600, 20, 600));
            EngineHost.StepFrames(1);
            Land(special);
            Transform dust = Clone(Prefabs.dust);
            Assert.IsNotNull(dust);
            foreach (Color c in dust.GetComponent<ParticleAnimator>().colorAnimation)
                Assert.AreEqual(Color.white, c);
            Assert.AreEqual("Snow", dust.renderer.materials[0].mainTexture.name);
            Clear();

            // A drop that lost its payload on the way down lands without an effect.
            SpawnedSquadObject empty = Drop(new Vector3(600, 20, 650));
            EngineHost.StepFrames(1);
            Object.Destroy(empty.payload);
            Land(empty);
            Assert.AreEqual(0, Clones(Prefabs.dust));
        }

        [Test]
        public void TheFlowEventGoesToABonusOrHealthPayloadAndIsOnlyKeptForAnyOther()
        {
            if (!EngineHost.hasBundle) return;
            SpawnedSquadObject plain = Drop(new Vector3(450, 20, 600));
            plain.rigidbody.isKinematic = true;
            EngineHost.StepFrames(1);
            plain.RegisterFlowEvent(4);
            Assert.AreEqual(4, plain.flowEventId);
            Assert.IsFalse(plain.flowRegistered);

            // In the special mode the spawner's id, given before the start, reaches the payload.
            SceneNavigator.TutorialActive = true;
            SpawnedSquadObject bonus = Drop(new Vector3(450, 20, 620));
            bonus.payloadPrefab = Prefabs.bonusCrate.gameObject;
            bonus.rigidbody.isKinematic = true;
            bonus.RegisterFlowEvent(7);
            Assert.IsFalse(bonus.flowRegistered, "no payload yet");
            EngineHost.StepFrames(1);
            Assert.IsTrue(bonus.flowRegistered);
            Assert.AreEqual(7, bonus.payload.GetComponent<BonusPickup>().flowEventId);
            SceneNavigator.TutorialActive = false;

            SpawnedSquadObject health = Drop(new Vector3(450, 20, 640));
            health.payloadPrefab = Prefabs.healthCrate.gameObject;
            health.rigidbody.isKinematic = true;
            EngineHost.StepFrames(1);
            HealthPickup pack = health.payload.GetComponent<HealthPickup>();
            Assert.IsTrue(pack.flowPickup, "a health payload is the flow's pickup");
            health.RegisterFlowEvent(9);
            Assert.IsTrue(health.flowRegistered);
            Assert.AreEqual(9, pack.flowEventId);
        }

        // The adder hands its item's object to the list when it starts; an object without a list
        // item component is refused, and the warning names it and the list.
        [Test]
        public void TheAdderPutsItsItemIntoTheListWhichRefusesAPlainObject()
        {
            if (!EngineHost.hasBundle) return;
            GameObject holder = new GameObject("Supply List");
            holder.active = false;
            UIItemList list = holder.AddComponent<UIItemList>();
            list.viewCamera = Camera.main;
            list.windowSize = new Vector2(10, 4);
            holder.active = true;
            Keep(holder);
            GameObject entryHolder = new GameObject("Supply Entry");
            entryHolder.active = false;
            UIListEntry entry = entryHolder.AddComponent<UIListEntry>();
            entry.viewCamera = Camera.main;
            entry.width = 2;
            entry.height = 2;
            entryHolder.active = true;
            Keep(entryHolder);
            GameObject plain = new GameObject("Plain Crate");
            Keep(plain);

            EngineHost.ClearLog();
            foreach (Component item in new Component[] { entry, plain.transform })
            {
                GameObject adderHolder = new GameObject("Adder");
                Keep(adderHolder);
                ListItemAdder adder = adderHolder.AddComponent<ListItemAdder>();
                adder.item = item;
                adder.list = list;
            }
            Assert.AreEqual(0, list.Count, "not before the adders start");
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, list.Count);
            Assert.AreSame(entry, list.GetItem(0));
            StringAssert.Contains(ToolkitLiterals.ItemList.NotAnItemBefore + "Plain Crate" +
                                      ToolkitLiterals.ItemList.NotAnItemMiddle + "Supply List" +
                                      ToolkitLiterals.ItemList.NotAnItemAfter,
                                  EngineHost.ReadLog());
        }

        [Test]
        public void TheCopierTakesTheUnitsIdleClipNameOnce()
        {
            if (!EngineHost.hasBundle) return;
            Transform idler =
                (Transform)Object.Instantiate(Prefabs.idler, new Vector3(400, -50, 400), Quaternion.identity);
            Keep(idler.gameObject);
            IdleClipNameCopier copier = idler.GetComponent<IdleClipNameCopier>();
            Assert.AreEqual(GameLiterals.IdleAnimation, copier.idleClipName);
            EngineHost.StepFrames(1);
            Assert.IsTrue(copier.copied);
            Assert.AreEqual("rest", copier.idleClipName);
            idler.GetComponent<UnitBase>().idleClip = "other";
            EngineHost.StepFrames(1);
            Assert.AreEqual("rest", copier.idleClipName, "once");
        }
    }
}
