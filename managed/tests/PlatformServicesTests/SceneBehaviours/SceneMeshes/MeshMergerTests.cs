// The merge of mesh parts on tiny generated meshes: the joined strips and triangle lists, the
// channels moved into the target space, the channels a part lacks, and the merged mesh's name.
using KorvaEngine;
using NUnit.Framework;

namespace GameTests.SceneMeshes
{
    [TestFixture]
    public class MeshMergerTests
    {
        // A mesh of n vertices in a row, with every channel unless left out, its sub-mesh a strip
        // of the given indices or a triangle list.
        public static Mesh Row(int n, float y, bool colours, bool uv2, int[] strip, int[] triangles)
        {
            Mesh mesh = new Mesh();
            var vertices = new Vector3[n];
            var normals = new Vector3[n];
            var tangents = new Vector4[n];
            var uv = new Vector2[n];
            var second = new Vector2[n];
            var colors = new Color[n];
            for (int i = 0; i < n; i++)
            {
                vertices[i] = new Vector3(i % 2, y + i / 2, 0);
                normals[i] = new Vector3(0.6f, 0, 0.8f);
                tangents[i] = new Vector4(0, 0.6f, 0.8f, i % 2 == 0 ? 1 : -1);
                uv[i] = new Vector2(i * 0.1f, 0.5f);
                second[i] = new Vector2(0.25f, i * 0.2f);
                colors[i] = new Color(i * 0.1f, 0.5f, 1, 1);
            }
            mesh.vertices = vertices;
            mesh.normals = normals;
            mesh.tangents = tangents;
            mesh.uv = uv;
            if (uv2)
                mesh.uv2 = second;
            if (colours)
                mesh.colors = colors;
            if (strip != null)
                mesh.SetTriangleStrip(strip, 0);
            else
                mesh.triangles = triangles;
            return mesh;
        }

        static MeshPart Part(Mesh mesh, Matrix4x4 toTarget)
        {
            MeshPart part = new MeshPart();
            part.mesh = mesh;
            part.subMesh = 0;
            part.toTarget = toTarget;
            return part;
        }

        static readonly int[] kQuadStrip = { 0, 1, 2, 3 };
        static readonly int[] kTriangleStrip = { 0, 1, 2 };

        // Strips of 4 and 3 join with two indices; 3 and 3 with three (the second strip's first
        // index twice), so that each part starts at an even position.
        [TestCase(4, 3, new[] { 0, 1, 2, 3, 3, 4, 4, 5, 6 })]
        [TestCase(3, 3, new[] { 0, 1, 2, 2, 3, 3, 3, 4, 5 })]
        public void StripsJoinWithDegenerateTriangles(int first, int second, int[] expected)
        {
            Mesh a = Row(first, 0, true, true, first == 4 ? kQuadStrip : kTriangleStrip, null);
            Mesh b = Row(second, 5, true, true, second == 4 ? kQuadStrip : kTriangleStrip, null);
            Mesh merged = MeshMerger.Merge(new[] { Part(a, Matrix4x4.identity), Part(b, Matrix4x4.identity) }, true);
            CollectionAssert.AreEqual(expected, merged.GetTriangleStrip(0));
            Assert.AreEqual(first + second, merged.vertexCount);
            Assert.AreEqual("CombinedMesh", merged.name);
            Object.DestroyImmediate(a);
            Object.DestroyImmediate(b);
            Object.DestroyImmediate(merged);
        }

        [Test]
        public void APartWithoutAStripTurnsTheWholeMergeIntoTriangleLists()
        {
            Mesh a = Row(4, 0, true, true, kQuadStrip, null);
            Mesh b = Row(3, 5, true, true, null, new[] { 0, 2, 1 });
            Mesh merged = MeshMerger.Merge(new[] { Part(a, Matrix4x4.identity), Part(b, Matrix4x4.identity) }, true);
            Assert.IsEmpty(merged.GetTriangleStrip(0));
            // The quad strip as its two triangles, then the triangle moved past the quad's vertices.
            CollectionAssert.AreEqual(new[] { 0, 1, 2, 2, 1, 3, 4, 6, 5 }, merged.GetTriangles(0));
            Mesh lists = MeshMerger.Merge(new[] { Part(a, Matrix4x4.identity) }, false);
            Assert.IsEmpty(lists.GetTriangleStrip(0));
            Assert.AreEqual(6, lists.GetTriangles(0).Length);
            foreach (Mesh m in new[] { a, b, merged, lists })
                Object.DestroyImmediate(m);
        }

        static void AssertClose(Vector3 expected, Vector3 actual, string what)
        {
            Assert.AreEqual(expected.x, actual.x, 1e-5f, what + " x");
            Assert.AreEqual(expected.y, actual.y, 1e-5f, what + " y");
            Assert.AreEqual(expected.z, actual.z, 1e-5f, what + " z");
        }

        // Points through the matrix with the projective division; normals and tangents through
        // its inverse transpose under a non-uniform scale, re-normalised, tangent w kept; the
        // other channels copied; a part without colours or second coordinates leaves zeros.
        [Test]
        public void ChannelsMoveIntoTheTargetSpace()
        {
            Mesh a = Row(4, 0, true, true, kQuadStrip, null);
            Mesh b = Row(3, 5, false, false, kTriangleStrip, null);
            Matrix4x4 scale = Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.Euler(0, 30, 0), new Vector3(2, 1, 0.5f));
            Matrix4x4 projective = Matrix4x4.identity;
            projective.m30 = 0.5f;
            Mesh merged = MeshMerger.Merge(new[] { Part(a, scale), Part(b, projective) }, true);

            Vector3[] points = merged.vertices, normals = merged.normals;
            Vector4[] tangents = merged.tangents;
            Vector3[] source = a.vertices;
            Matrix4x4 normalMatrix = scale.inverse.transpose;
            for (int i = 0; i < 4; i++)
            {
                AssertClose(scale.MultiplyPoint(source[i]), points[i], "point " + i);
                AssertClose(normalMatrix.MultiplyVector(new Vector3(0.6f, 0, 0.8f)).normalized, normals[i],
                            "normal " + i);
                Vector3 t = normalMatrix.MultiplyVector(new Vector3(0, 0.6f, 0.8f)).normalized;
                AssertClose(t, new Vector3(tangents[i].x, tangents[i].y, tangents[i].z), "tangent " + i);
                Assert.AreEqual(i % 2 == 0 ? 1f : -1f, tangents[i].w);
                Assert.AreEqual(1f, normals[i].magnitude, 1e-5f);
            }
            // The second normal is not parallel to the first under the non-uniform scale.
            Assert.Greater(Vector3.Angle(scale.MultiplyVector(new Vector3(0.6f, 0, 0.8f)), normals[0]), 1f);
            Vector3[] second = b.vertices;
            for (int i = 0; i < 3; i++)
            {
                Vector3 p = second[i];
                float w = 0.5f * p.x + 1;
                AssertClose(new Vector3(p.x / w, p.y / w, p.z / w), points[4 + i], "projected point " + i);
            }
            Vector2[] uv = merged.uv, uv2 = merged.uv2;
            Color[] colours = merged.colors;
            for (int i = 0; i < 7; i++)
            {
                int k = i < 4 ? i : i - 4;
                Assert.AreEqual(k * 0.1f, uv[i].x, 1e-6f);
                if (i < 4)
                {
                    Assert.AreEqual(k * 0.2f, uv2[i].y, 1e-6f);
                    Assert.AreEqual(k * 0.1f, colours[i].r, 0.5f / 255);
                    Assert.AreEqual(1f, colours[i].a, 0.5f / 255);
                }
                else
                {
                    Assert.AreEqual(Vector2.zero, uv2[i], "no second coordinates: zeros");
                    Assert.AreEqual(0f, colours[i].a, "no colours: zeros");
                    Assert.AreEqual(0f, colours[i].r);
                }
            }
            Object.DestroyImmediate(a);
            Object.DestroyImmediate(b);
            Object.DestroyImmediate(merged);
        }

        [Test]
        public void ASnapshotWritesItsArraysBack()
        {
            Mesh mesh = Row(4, 0, true, true, kQuadStrip, null);
            var snapshot = new MeshArraySnapshot(mesh);
            Vector3[] moved = mesh.vertices;
            moved[0] = new Vector3(9, 9, 9);
            mesh.vertices = moved;
            mesh.normals = new Vector3[4];
            snapshot.WriteBack();
            Assert.AreEqual(Vector3.zero, mesh.vertices[0]);
            Assert.AreEqual(new Vector3(0.6f, 0, 0.8f), mesh.normals[2]);
            Object.DestroyImmediate(mesh);
        }

        // The engine's own combiner on the same parts gives the same triangle lists and points.
        [Test]
        public void TriangleListsMatchTheEnginesCombiner()
        {
            Mesh a = Row(4, 0, true, true, null, new[] { 0, 1, 2, 2, 1, 3 });
            Mesh b = Row(3, 5, true, true, null, new[] { 0, 2, 1 });
            Matrix4x4 placeA = Matrix4x4.TRS(new Vector3(1, 0, 2), Quaternion.Euler(0, 40, 0), new Vector3(1, 2, 1));
            Matrix4x4 placeB = Matrix4x4.TRS(new Vector3(-1, 1, 0), Quaternion.Euler(10, 0, 30), Vector3.one);
            Mesh merged = MeshMerger.Merge(new[] { Part(a, placeA), Part(b, placeB) }, false);
            var entries = new CombineInstance[2];
            entries[0].mesh = a;
            entries[0].transform = placeA;
            entries[1].mesh = b;
            entries[1].transform = placeB;
            Mesh native = new Mesh();
            native.CombineMeshes(entries);
            CollectionAssert.AreEqual(native.GetTriangles(0), merged.GetTriangles(0));
            Vector3[] ours = merged.vertices, theirs = native.vertices;
            Assert.AreEqual(theirs.Length, ours.Length);
            for (int i = 0; i < ours.Length; i++)
                AssertClose(theirs[i], ours[i], "point " + i);
            foreach (Mesh m in new[] { a, b, merged, native })
                Object.DestroyImmediate(m);
        }
    }
}
