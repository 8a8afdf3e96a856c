// What each sprite operation uploads, counted on the real mesh: a standalone sprite's setters
// each write their one array, a batching manager's frame uploads only what changed, and moving a
// batched sprite moves its quad on screen through the skinning alone.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitSceneTests
{
    [TestFixture]
    public class SpriteUploadTests
    {
        static readonly string[] kParts = {
            "vertices", "normals", "uv", "uv2", "colors", "triangles", "boneWeights", "bindposes",
            "clears", "recalculatedBounds", "recalculatedNormals" };

        // The writes since `before`, as "part=count" of the parts written.
        static string Since(int[] before, Mesh mesh)
        {
            int[] now = EngineHost.MeshWrites(mesh);
            string written = "";
            for (int i = 0; i < now.Length; ++i)
                if (now[i] != before[i])
                    written += (written.Length > 0 ? " " : "") + kParts[i] + "=" + (now[i] - before[i]);
            return written;
        }

        [Test]
        public void StandaloneSettersWriteTheirOwnArrayOnly()
        {
            SingleFrameSprite sprite = SpriteScene.Sprite("narrow", SpriteScene.Textured(64, 64));
            Mesh mesh = ((StandaloneSpriteMesh)sprite.MeshImpl).Mesh;
            int[] before = EngineHost.MeshWrites(mesh);
            sprite.Resize(3, 2);
            Assert.AreEqual("vertices=1 recalculatedBounds=1", Since(before, mesh));
            before = EngineHost.MeshWrites(mesh);
            sprite.ApplyUVs();
            Assert.AreEqual("uv=1", Since(before, mesh));
            sprite.MeshImpl.UseSecondUVs = true;
            before = EngineHost.MeshWrites(mesh);
            sprite.ApplyUVs();
            Assert.AreEqual("uv=1 uv2=1", Since(before, mesh));
            before = EngineHost.MeshWrites(mesh);
            sprite.ApplyTint(new Color(0.5f, 1, 1, 1));
            Assert.AreEqual("colors=1", Since(before, mesh));
            before = EngineHost.MeshWrites(mesh);
            sprite.SetHidden(true);
            Assert.AreEqual("", Since(before, mesh));
            Assert.IsFalse(sprite.renderer.enabled);
            sprite.SetHidden(false);
            before = EngineHost.MeshWrites(mesh);
            sprite.Setup();  // the full rebuild
            string rebuilt = Since(before, mesh);
            foreach (string part in new[] { "clears=1",
                                            "vertices=", "uv=", "colors=", "triangles=", "recalculatedNormals=1" })
                StringAssert.Contains(part, rebuilt);
            SpriteScene.Destroy(sprite);
        }

        [Test]
        public void ABatchUploadsOnlyWhatChangedAndSkinsMovedSprites()
        {
            Camera camera = SpriteScene.OrthoCamera("Batch Camera");
            Camera[] others = SpriteScene.Solo(camera);
            GameObject stored = GameObject.Find("Batch");  // the bundle's own batch draws at the centre
            if (stored != null) stored.renderer.enabled = false;
            SpriteBatchManager manager = SpriteScene.Manager("skinning", SpriteScene.Filled(4, 4, Color.white), 4);
            SingleFrameSprite sprite = SpriteScene.Batched("skinned", manager);
            sprite.Resize(1, 1);
            EngineHost.StepFrames(2);
            Mesh mesh = manager.SharedMesh;
            // One file per host process: the test runs in several hosts at once (bundle, ES 1.1).
            string path = System.IO.Path.Combine(System.IO.Path.GetTempPath(),
                                                 "korva-sprite-skinning-" +
                                                     System.Diagnostics.Process.GetCurrentProcess().Id + ".png");
            Assert.IsTrue(EngineHost.CaptureFrame(path));
            Assert.AreEqual(255, EngineHost.PixelOfPng(path, 320, 480).r, "the quad at the centre");
            Assert.AreEqual(0, EngineHost.PixelOfPng(path, 420, 480).r);
            // a colour-only frame uploads the colours alone
            int[] before = EngineHost.MeshWrites(mesh);
            sprite.Tint = new Color(1, 1, 1, 1);
            EngineHost.StepFrames(1);
            Assert.AreEqual("colors=1", Since(before, mesh));
            // moving, turning and scaling the sprite's object: no upload, the quad follows
            before = EngineHost.MeshWrites(mesh);
            sprite.transform.position = new Vector3(1, 0, 0);
            sprite.transform.rotation = Quaternion.Euler(0, 0, 45);
            sprite.transform.localScale = new Vector3(0.5f, 0.5f, 1);
            EngineHost.StepFrames(2);
            Assert.AreEqual("", Since(before, mesh));
            Assert.IsTrue(EngineHost.CaptureFrame(path));
            Assert.AreEqual(0, EngineHost.PixelOfPng(path, 320, 480).r, "gone from the centre");
            Assert.AreEqual(255, EngineHost.PixelOfPng(path, 416, 480).r, "at its new place");
            // a half-unit square turned by 45 degrees reaches 0.354 units (34 pixels) along x
            Assert.AreEqual(255, EngineHost.PixelOfPng(path, 416 + 30, 480).r);
            Assert.AreEqual(0, EngineHost.PixelOfPng(path, 416 + 38, 480).r);
            Assert.AreEqual(0, EngineHost.PixelOfPng(path, 416 + 20, 480 + 20).r, "the corner cut by the turn");
            System.IO.File.Delete(path);
            SpriteScene.Destroy(sprite, manager, camera);
            SpriteScene.Restore(others);
            if (stored != null) stored.renderer.enabled = true;
        }
    }
}
