// A persistent text keeps its object and mesh across a real level load; an ordinary one goes.
// Runs last (it loads a level).
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteTextTests
{
    [TestFixture]
    public class ZZPersistentTextTests
    {
        [Test]
        public void APersistentTextAndItsMeshSurviveALevelLoad()
        {
            SpriteText kept = TextScene.Text("kept", "AB");
            SpriteText gone = TextScene.Text("gone", "AB");
            gone.SetPersistent(false);
            Assert.IsFalse(gone.Persistent, "false changes nothing");
            kept.SetPersistent(true);
            Assert.IsTrue(kept.Persistent);
            Mesh mesh = TextScene.MeshOf(kept);
            Assert.IsTrue(EngineHost.LoadLevel("Level1"));
            EngineHost.StepFrames(1);
            Assert.IsTrue(kept != null, "the persistent text");
            Assert.IsTrue(mesh != null, "its mesh");
            Assert.AreSame(mesh, TextScene.MeshOf(kept));
            Assert.AreEqual(8, mesh.vertices.Length);
            Assert.IsTrue(gone == null, "an ordinary text went with its level");
            kept.SetText("ABC");
            Assert.AreEqual(12, mesh.vertices.Length, "and is laid out as before");
            TextScene.Destroy(kept);
        }
    }
}
