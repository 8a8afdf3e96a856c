// Single-frame sprites and the sprite life cycle on the engine: regions in texture pixels, the
// UI camera at start, the factories, the prior mesh, switching to batching and back, and a sprite
// that survives a level load.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitSceneTests
{
    [TestFixture]
    public class SingleFrameSpriteTests
    {
        [TearDown]
        public void Clear()
        {
            EngineHost.ClearLog();
        }

        [Test]
        public void RegionsGiveTheirUVRectangle()
        {
            SingleFrameSprite sprite = SpriteScene.Sprite("region", SpriteScene.Textured(256, 128));
            sprite.SetRegionOrigin(0, 127);
            sprite.SetRegionSize(64, 32);
            Rect uv = sprite.UVArea;
            Assert.AreEqual(new Rect(0, 0, 0.25f, 0.25f), uv);
            Assert.AreEqual(uv, sprite.CurrentFrame.frameUV);
            // the origin applies the bleed again, the size does not
            sprite.bleedPixels = new Vector2(2, 2);
            sprite.SetRegionSize(128, 64);
            Assert.AreEqual(new Rect(0, 0, 0.5f, 0.5f), sprite.UVArea);
            sprite.SetRegionOrigin(0, 127);
            Rect bled = sprite.UVArea;
            Assert.AreEqual(2f / 256, bled.x, 1e-6f);
            Assert.AreEqual(2f / 128, bled.y, 1e-6f);
            Assert.AreEqual(0.5f - 4f / 256, bled.width, 1e-6f);
            Assert.AreEqual(-1, sprite.GetStateIndex("anything"));
            Assert.AreEqual(new Vector2(128, 64), sprite.GetDefaultPixelSize(null, null));
            SpriteScene.Destroy(sprite);
        }

        [Test]
        public void CopyFromTakesTheLookButNotTheFrame()
        {
            Material material = SpriteScene.Textured(128, 128);
            Camera camera = SpriteScene.OrthoCamera("Copy Camera");
            SingleFrameSprite source = SpriteScene.Sprite("source", material);
            source.SetCamera(camera);
            source.plane = QuadPlane.XZPlane;
            source.anchor = QuadAnchor.BottomRight;
            source.localOffset = new Vector3(1, 2, 3);
            source.drawLayer = 4;
            source.SetRegionOrigin(32, 95);
            source.SetRegionSize(64, 64);
            source.Resize(3, 2);
            source.ApplyTint(new Color(0.25f, 0.5f, 0.75f, 1));
            SingleFrameSprite copy = SpriteScene.Sprite("copy", null);
            copy.CopyFrom(source);
            Assert.AreSame(material, copy.renderer.sharedMaterial);
            Assert.AreSame(camera, copy.viewCamera);
            Assert.AreEqual(new Vector2(128, 128), copy.TexturePixels);
            Assert.AreEqual(QuadPlane.XZPlane, copy.plane);
            Assert.AreEqual(QuadAnchor.BottomRight, copy.anchor);
            Assert.AreEqual(new Vector3(1, 2, 3), copy.localOffset);
            Assert.AreEqual(4, copy.drawLayer);
            Assert.AreEqual(source.regionOrigin, copy.regionOrigin);
            Assert.AreEqual(source.UVArea, copy.UVArea);
            Assert.AreEqual(source.tint, copy.tint);
            Assert.AreEqual(new Vector3(3, 2, 0), new Vector3(copy.width, copy.height, 0));
            Assert.AreEqual(source.GetVertices(), copy.GetVertices());
            SpriteScene.Destroy(source, copy, camera);
        }

        [Test]
        public void TheFactoriesPlaceTheirObject()
        {
            SingleFrameSprite placed = SingleFrameSprite.Create("placed", new Vector3(1, 2, 3));
            SingleFrameSprite turned =
                SingleFrameSprite.Create("turned", new Vector3(0, 1, 0), Quaternion.Euler(0, 90, 0));
            Assert.AreEqual(new Vector3(1, 2, 3), placed.transform.position);
            Assert.AreEqual("placed", placed.name);
            Assert.Less(Quaternion.Angle(Quaternion.Euler(0, 90, 0), turned.transform.rotation), 1e-3f);
            Assert.IsInstanceOf<StandaloneSpriteMesh>(placed.MeshImpl);
            Assert.IsNotNull(placed.GetComponent<MeshFilter>());
            Assert.IsNotNull(placed.GetComponent<MeshRenderer>());
            SpriteScene.Destroy(placed, turned);
        }

        [Test]
        public void WithoutACameraTheFirstUICameraIsTaken()
        {
            GameObject ui = new GameObject("UI");
            UIManager manager = ui.AddComponent<UIManager>();
            Camera uiCamera = new GameObject("UI Camera").AddComponent<Camera>();
            manager.pointerCameras[0].camera = uiCamera;
            Assert.IsTrue(UIManager.Exists);
            SingleFrameSprite adopting = SpriteScene.Sprite("adopting", null);
            Assert.AreSame(uiCamera, adopting.viewCamera);
            // a sprite set up with its camera keeps it
            Camera own = new GameObject("Own Camera").AddComponent<Camera>();
            GameObject holder = new GameObject("keeping");
            holder.active = false;
            SingleFrameSprite keeping = holder.AddComponent<SingleFrameSprite>();
            keeping.viewCamera = own;
            holder.active = true;
            EngineHost.StepFrames(1);
            Assert.AreSame(own, keeping.viewCamera);
            SpriteScene.Destroy(adopting, keeping, own, uiCamera, manager);
            Assert.IsFalse(UIManager.Exists);
        }

        [Test]
        public void ThePriorMeshGoesUnlessTheObjectIsACopy()
        {
            foreach (string name in new[] { "original", "original(Clone)" })
            {
                GameObject holder = new GameObject(name);
                MeshFilter filter = holder.AddComponent<MeshFilter>();
                Mesh prior = new Mesh();
                filter.sharedMesh = prior;
                SingleFrameSprite sprite = holder.AddComponent<SingleFrameSprite>();
                Assert.AreSame(prior, sprite.PriorMesh);
                Assert.AreNotSame(prior, filter.sharedMesh);
                EngineHost.StepFrames(2);
                Assert.IsNull(sprite.PriorMesh);
                if (name.EndsWith("(Clone)"))
                    Assert.IsTrue(prior != null, "a copy's prior mesh belongs to its original");
                else
                    Assert.IsTrue(prior == null, "the prior mesh is destroyed");
                // the own mesh goes with the sprite
                Mesh own = ((StandaloneSpriteMesh)sprite.MeshImpl).Mesh;
                SpriteScene.Destroy(sprite);
                EngineHost.StepFrames(1);
                Assert.IsTrue(own == null, "the own mesh is destroyed with the sprite");
                if (prior != null) Object.Destroy(prior);
            }
        }

        // A mesh of the loaded data (here the built-in cube) is shared: a sprite or a text taking
        // over one object's filter must leave it to the other renderers that draw it.
        [Test]
        public void AStoredPriorMeshStaysForTheOthersThatUseIt()
        {
            GameObject other = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            Mesh stored = other.GetComponent<MeshFilter>().sharedMesh;
            Assert.IsTrue(stored != null);
            GameObject spriteHolder = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            SingleFrameSprite sprite = spriteHolder.AddComponent<SingleFrameSprite>();
            GameObject textHolder = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            SpriteText text = textHolder.AddComponent<SpriteText>();
            EngineHost.StepFrames(2);
            Assert.IsTrue(stored != null, "the shared mesh was destroyed");
            Assert.AreSame(stored, other.GetComponent<MeshFilter>().sharedMesh);
            Assert.IsNull(sprite.PriorMesh);
            SpriteScene.Destroy(sprite);
            Object.Destroy(text);
            Object.Destroy(spriteHolder);
            Object.Destroy(textHolder);
            Object.Destroy(other);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void SwitchingToBatchingKeepsFlagAndBackEndTogether()
        {
            Material material = SpriteScene.Textured(64, 64);
            SpriteBatchManager manager = SpriteScene.Manager("switch manager", material, 2);
            SingleFrameSprite sprite = SpriteScene.Sprite("switching", material);
            sprite.IsManaged = true;
            Assert.IsTrue(sprite.managed);
            Assert.IsNull(sprite.MeshImpl);
            Assert.IsNull(sprite.GetComponent<MeshFilter>());
            sprite.batchManager = manager;
            manager.AttachSprite(sprite);
            Assert.IsInstanceOf<BatchedSpriteMesh>(sprite.MeshImpl);
            Assert.IsTrue(manager.ContainsSprite(sprite));
            sprite.IsManaged = false;
            Assert.IsFalse(sprite.managed);
            Assert.IsFalse(manager.ContainsSprite(sprite));
            Assert.IsNull(sprite.batchManager);
            Assert.IsInstanceOf<StandaloneSpriteMesh>(sprite.MeshImpl);
            // a managed sprite that wakes without a manager says so and has no back-end
            GameObject holder = new GameObject("unmanaged manager");
            holder.active = false;
            SingleFrameSprite lonely = holder.AddComponent<SingleFrameSprite>();
            lonely.managed = true;
            holder.active = true;
            StringAssert.Contains("The managed sprite unmanaged manager has no SpriteBatchManager",
                                  EngineHost.ReadLog());
            Assert.IsNull(lonely.MeshImpl);
            SpriteScene.Destroy(sprite, lonely, manager);
        }
    }

    // Runs after every other fixture: it loads a level.
    [TestFixture]
    public class ZLevelLoadTests
    {
        [Test]
        public void Z_APersistentSpriteSurvivesALevelLoad()
        {
            GameObject holder = new GameObject("kept sprite");
            holder.active = false;
            SingleFrameSprite kept = holder.AddComponent<SingleFrameSprite>();
            kept.persistent = true;
            holder.active = true;
            SingleFrameSprite dropped = SpriteScene.Sprite("dropped sprite", null);
            EngineHost.StepFrames(1);
            Mesh mesh = ((StandaloneSpriteMesh)kept.MeshImpl).Mesh;
            Assert.IsTrue(EngineHost.LoadLevelAt(1));
            EngineHost.StepFrames(1);
            Assert.IsTrue(kept != null, "the sprite survives");
            Assert.IsTrue(mesh != null, "its mesh survives");
            Assert.IsTrue(dropped == null, "a sprite that is not persistent goes");
            Object.Destroy(kept.gameObject);
            EngineHost.StepFrames(1);
        }
    }
}
