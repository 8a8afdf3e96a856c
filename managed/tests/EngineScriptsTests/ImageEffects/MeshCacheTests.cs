// The point-mesh caches: chunk sizes under 65536 vertices and indices, rebuilt only when the
// pixel count changes, and released (the bokeh effect's on disable).
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.ImageEffects
{
    [TestFixture]
    public class MeshCacheTests
    {
        [TearDown]
        public void Release()
        {
            QuadMeshCache.Release();
            TriangleMeshCache.Release();
        }

        [Test]
        public void ASmallTargetIsOneMeshOfAQuadPerPixel()
        {
            Mesh[] meshes = QuadMeshCache.GetMeshes(120, 80);
            Assert.AreEqual(1, meshes.Length);
            Assert.AreEqual(9600 * 4, meshes[0].vertexCount);
            Assert.AreEqual(9600 * 6, meshes[0].triangles.Length);
            Assert.AreEqual(4, EngineHost.HideFlagsOf(meshes[0]));
            // Quad 121 is pixel (1, 1): all four vertices at its place, uv2 the place itself.
            Vector3[] vertices = meshes[0].vertices;
            Vector2[] uv2 = meshes[0].uv2;
            for (int corner = 0; corner < 4; corner++)
            {
                Assert.AreEqual(new Vector3(1f / 120 * 2 - 1, 1f / 80 * 2 - 1, 1), vertices[121 * 4 + corner]);
                Assert.AreEqual(new Vector2(1f / 120, 1f / 80), uv2[121 * 4 + corner]);
            }
            Assert.AreEqual(new Vector2(1, 1), meshes[0].uv[121 * 4 + 2]);
        }

        [Test]
        public void ALargeTargetIsCutIntoChunksAndKeptUntilItsPixelCountChanges()
        {
            Mesh[] meshes = QuadMeshCache.GetMeshes(240, 160);
            Assert.AreEqual(4, meshes.Length);
            int[] quads = { 10833, 10833, 10833, 38400 - 3 * 10833 };
            for (int i = 0; i < 4; i++)
            {
                Assert.AreEqual(quads[i] * 4, meshes[i].vertexCount, "mesh " + i);
                Assert.AreEqual(quads[i] * 6, meshes[i].triangles.Length, "mesh " + i);
            }
            Assert.AreEqual(43332, meshes[0].vertexCount);
            Assert.AreEqual(64998, meshes[0].triangles.Length);
            Assert.AreSame(meshes, QuadMeshCache.GetMeshes(240, 160));
            Assert.AreSame(meshes, QuadMeshCache.GetMeshes(160, 240), "the same pixel count");
            Mesh[] smaller = QuadMeshCache.GetMeshes(120, 80);
            Assert.AreNotSame(meshes, smaller);
            Assert.IsFalse(meshes[0], "the old size's meshes are destroyed");
            QuadMeshCache.Release();
            Assert.IsFalse(QuadMeshCache.HasMeshes());
            Assert.IsFalse(smaller[0]);
        }

        [Test]
        public void ALostMeshRebuildsTheSet()
        {
            Mesh[] meshes = QuadMeshCache.GetMeshes(240, 160);
            Object.DestroyImmediate(meshes[2]);
            Assert.IsFalse(QuadMeshCache.HasMeshes());
            Mesh[] again = QuadMeshCache.GetMeshes(240, 160);
            Assert.AreNotSame(meshes, again);
            Assert.IsTrue(QuadMeshCache.HasMeshes());
        }

        [Test]
        public void TrianglesComeInChunksOf21666()
        {
            Mesh[] meshes = TriangleMeshCache.GetMeshes(240, 160);
            Assert.AreEqual(2, meshes.Length);
            Assert.AreEqual(64998, meshes[0].vertexCount);
            Assert.AreEqual(64998, meshes[0].triangles.Length);
            Assert.AreEqual((38400 - 21666) * 3, meshes[1].vertexCount);
            Assert.IsFalse(QuadMeshCache.HasMeshes(), "the two caches are separate");
        }

        [Test]
        public void DisablingTheBokehEffectReleasesTheQuads()
        {
            GameObject holder = new GameObject("Bokeh holder");
            holder.AddComponent(typeof(Camera));
            BokehFocusEffect bokeh = (BokehFocusEffect)holder.AddComponent(typeof(BokehFocusEffect));
            QuadMeshCache.GetMeshes(120, 80);
            bokeh.enabled = false;
            Assert.IsFalse(QuadMeshCache.HasMeshes());
            Object.DestroyImmediate(holder);
            EngineHost.StepFrames(1);
        }
    }
}
