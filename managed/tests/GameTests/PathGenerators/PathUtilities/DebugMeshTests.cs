// The debug meshes as scene objects: column and tile batches at their vertex limits (the rest
// built first), the column faces and colours, random tiles on the sphere, mismatched arrays, and
// the meshes going with the spawner that made them.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PathSearchTests;

namespace PathUtilityTests
{
    [TestFixture]
    public class DebugMeshTests
    {
        const string kShader =
            "Shader \"Tests/Debug\" {\n  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n  SubShader { Pass {\n" +
            "    SetTexture [_MainTex] { combine texture } } }\n}\n";

        Material material;
        GameObject holder;

        [TestFixtureSetUp]
        public void Spawner()
        {
            material = new Material(kShader);
            material.mainTexture = new Texture2D(4, 4);
            MakeSpawner();
        }

        void MakeSpawner()
        {
            holder = new GameObject("Spawner");
            holder.AddComponent<DebugMeshSpawner>().Material = material;
            Assert.IsNotNull(DebugMeshSpawner.Instance);
            Assert.AreEqual(0.2f, DebugMeshSpawner.Instance.Lift);
        }

        [TearDown]
        public void RemoveSpawned()
        {
            foreach (GameObject o in Spawned())
                Object.DestroyImmediate(o);
        }

        static List<GameObject> Spawned()
        {
            List<GameObject> found = new List<GameObject>();
            foreach (Object o in Object.FindObjectsOfType(typeof(MeshFilter)))
            {
                MeshFilter filter = (MeshFilter)o;
                if (filter.gameObject.name == GameLiterals.DebugMeshObjectTitle)
                    found.Add(filter.gameObject);
            }
            return found;
        }

        // In creation order: instance ids grow with every new object.
        static List<Mesh> SpawnedMeshes()
        {
            List<GameObject> objects = Spawned();
            objects.Sort((a, b) => a.GetInstanceID().CompareTo(b.GetInstanceID()) * (a.GetInstanceID() < 0 ? -1 : 1));
            List<Mesh> meshes = new List<Mesh>();
            foreach (GameObject o in objects)
                meshes.Add(o.GetComponent<MeshFilter>().sharedMesh);
            return meshes;
        }

        [Test]
        public void ColumnsAreCutIntoBatchesTheRestFirst()
        {
            const int count = 2709;
            Vector3[] tops = new Vector3[count], bottoms = new Vector3[count];
            Color[] colours = new Color[count];
            for (int i = 0; i < count; i++)
            {
                tops[i] = new Vector3(i, 3f, 0f);
                bottoms[i] = new Vector3(i, 1f, 0f);
                colours[i] = VoxelTimer.IntToColor(i, 1f);
            }
            DebugMeshSpawner.SpawnColumns(tops, bottoms, colours, 0.5f);
            List<GameObject> objects = Spawned();
            Assert.AreEqual(2, objects.Count);
            List<Mesh> meshes = SpawnedMeshes();
            Assert.AreEqual(24, meshes[0].vertices.Length, "the last column first");
            Assert.AreEqual(64992, meshes[1].vertices.Length);
            Assert.AreEqual(36 * 2708, meshes[1].triangles.Length);
            foreach (GameObject o in objects)
            {
                MeshRenderer renderer = o.GetComponent<MeshRenderer>();
                Assert.IsNotNull(renderer);
                Assert.AreEqual(material.shader, renderer.sharedMaterial.shader);
                Assert.AreEqual(GameLiterals.DebugColumnMeshTitle, o.GetComponent<MeshFilter>().sharedMesh.name);
            }
            // The last column: lifted by 0.2 at both ends, its top face first, one colour.
            Mesh last = meshes[0];
            Vector3[] v = last.vertices;
            Assert.AreEqual(new Vector3(2708f - 0.25f, 3.2f, -0.25f), v[0]);
            Assert.AreEqual(new Vector3(2708f - 0.25f, 3.2f, 0.25f), v[1]);
            Assert.AreEqual(new Vector3(2708f + 0.25f, 0.8f, -0.25f), v[4]);
            Assert.AreEqual(new[] { 0, 1, 2, 0, 2, 3 }, new List<int>(last.triangles).GetRange(0, 6).ToArray());
            foreach (Color c in last.colors)
                Assert.Less(Mathf.Abs(c.r - colours[2708].r) + Mathf.Abs(c.g - colours[2708].g) +
                                Mathf.Abs(c.b - colours[2708].b),
                            0.01f);
            Assert.AreEqual(new Vector3(2708f, 2f, 0f), last.bounds.center);
        }

        [Test]
        public void TilesAreCutAt16250()
        {
            Vector3[] centres = new Vector3[16250];
            for (int i = 0; i < centres.Length; i++)
                centres[i] = new Vector3(i % 100, 0f, i / 100);
            DebugMeshSpawner.SpawnQuads(centres, 0.5f);
            List<Mesh> meshes = SpawnedMeshes();
            Assert.AreEqual(1, meshes.Count);
            Assert.AreEqual(65000, meshes[0].vertices.Length);
            Assert.AreEqual(new Vector3(-0.25f, 0f, 0.25f), meshes[0].vertices[1]);
            RemoveSpawned();
            DebugMeshSpawner.SpawnQuads(new Vector3[16251], 0.5f);
            meshes = SpawnedMeshes();
            Assert.AreEqual(2, meshes.Count);
            Assert.AreEqual(4, meshes[0].vertices.Length);
            Assert.AreEqual(65000, meshes[1].vertices.Length);
        }

        [Test]
        public void RandomTilesLieOnTheSphere()
        {
            DebugMeshSpawner.Instance.SpawnRandomQuads();
            List<GameObject> objects = Spawned();
            Assert.AreEqual(1, objects.Count);
            Assert.IsNull(objects[0].GetComponent<MeshRenderer>().sharedMaterial);
            Mesh mesh = objects[0].GetComponent<MeshFilter>().sharedMesh;
            Vector3[] v = mesh.vertices;
            Assert.AreEqual(64000, v.Length);
            Assert.AreEqual(96000, mesh.triangles.Length);
            for (int i = 0; i < v.Length; i += 4)
            {
                Vector3 centre = (v[i] + v[i + 2]) * 0.5f;
                Assert.AreEqual(10f, centre.magnitude, 1e-3f);
                Assert.AreEqual(0.2f, v[i + 2].x - v[i].x, 1e-4f);
            }
        }

        [Test]
        public void TheMeshesGoWithTheSpawner()
        {
            DebugMeshSpawner.SpawnColumns(new Vector3[2709], new Vector3[2709], new Color[2709], 0.5f);
            DebugMeshSpawner.SpawnQuads(new Vector3[3], 0.5f);
            DebugMeshSpawner.Instance.SpawnRandomQuads();
            List<Mesh> meshes = SpawnedMeshes();
            Assert.AreEqual(4, meshes.Count);
            Object.DestroyImmediate(holder);
            // The meshes are destroyed the usual way, at the end of the frame.
            EngineHost.StepFrames(1);
            try
            {
                Assert.IsNull(DebugMeshSpawner.Instance);
                foreach (Mesh mesh in meshes)
                    Assert.IsTrue(mesh == null, "a spawned mesh outlived its spawner");
            }
            finally
            {
                MakeSpawner();
            }
        }

        [Test]
        public void MismatchedColumnArraysSpawnNothing()
        {
            using (LogCapture log = new LogCapture())
            {
                DebugMeshSpawner.SpawnColumns(new Vector3[3], new Vector3[3], new Color[2], 1f);
                Assert.AreEqual(new[] { GameLiterals.DebugColumnsMismatch }, log.messages.ToArray());
            }
            Assert.AreEqual(0, Spawned().Count);
        }
    }
}
