// The OBJ reader: hand-written record forms (plain, v/vt, v//vn, v/vt/vn, negative references,
// quads and polygons, comments and statements it skips), files that assimp writes compared
// with tinyobjloader's reading, the missing file, a bad number or reference, a German culture,
// and the mesh graph scanning an OBJ file.
using System;
using System.Globalization;
using System.IO;
using System.Threading;
using KorvaEngine;
using NUnit.Framework;
using Pathfinding;
using Path = System.IO.Path;
using PathSearchTests;

namespace PathUtilityTests
{
    [TestFixture]
    public class MeshFileTests
    {
        string folder;

        [TestFixtureSetUp]
        public void Folder()
        {
            folder = UtilityOracle.NewFolder();
        }

        [TestFixtureTearDown]
        public void RemoveFolder()
        {
            Directory.Delete(folder, true);
        }

        string Write(string name, string text)
        {
            string path = Path.Combine(folder, name);
            File.WriteAllText(path, text);
            return path;
        }

        const string kPositions = "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\n";

        // Name, file text, triangles, the uv and normal of mesh vertex 1.
        public static readonly object[] kCases = {
            new object[] { "plain", "# a triangle\nv 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n", new[] { 0, 1, 2 }, "0 0",
                           "0 0 0" },
            new object[] { "quad and a second face", kPositions + "f 1 2 3 4\nf 1 3 4\n",
                           new[] { 0, 1, 2, 0, 2, 3, 4, 5, 6 }, "0 0", "0 0 0" },
            new object[] { "v/vt", kPositions + "vt 0.5 0.25\nvt 1 1\nf 1/1 2/2 3/1\n", new[] { 0, 1, 2 }, "1 1",
                           "0 0 0" },
            new object[] { "v//vn", kPositions + "vn 0 1 0\nvn 0 -1 0\nf 1//2 2//1 3//2\n", new[] { 0, 1, 2 }, "0 0",
                           "0 1 0" },
            new object[] { "v/vt/vn", kPositions + "vt 0.5 0.25\nvn 0 1 0\nf 1/1/1 2/1/1 3/1/1 4/1/1\n",
                           new[] { 0, 1, 2, 0, 2, 3 }, "0.5 0.25", "0 1 0" },
            new object[] { "negative references", kPositions + "vn 0 1 0\nvn 1 0 0\nf -4//-1 -3//-2 -2//-1\n",
                           new[] { 0, 1, 2 }, "0 0", "0 1 0" },
            new object[] { "skipped statements",
                           "mtllib a.mtl\no thing\ng group\ns 1\nusemtl red\n" + kPositions + "l 1 2\nf\t1  2 3\n",
                           new[] { 0, 1, 2 }, "0 0", "0 0 0" },
            new object[] { "hexagon fan", "v 0 0 0\nv 1 0 0\nv 2 0 1\nv 1 0 2\nv 0 0 2\nv -1 0 1\nf 1 2 3 4 5 6\n",
                           new[] { 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5 }, "0 0", "0 0 0" },
        };

        static string Text(Vector2 v)
        {
            return v.x.ToString(CultureInfo.InvariantCulture) + " " + v.y.ToString(CultureInfo.InvariantCulture);
        }

        static string Text(Vector3 v)
        {
            return v.x.ToString(CultureInfo.InvariantCulture) + " " + v.y.ToString(CultureInfo.InvariantCulture) + " " +
                   v.z.ToString(CultureInfo.InvariantCulture);
        }

        [TestCaseSource("kCases")]
        public void RecordForms(string name, string text, int[] triangles, string uv1, string normal1)
        {
            string path = Write(name.Replace(' ', '-').Replace('/', '-') + ".obj", text);
            using (LogCapture log = new LogCapture())
            {
                Mesh mesh = GraphMeshBuilder.ImportFile(path);
                Assert.AreEqual(0, log.messages.Count, name + ": " + string.Join("; ", log.messages.ToArray()));
                Assert.IsNotNull(mesh, name);
                Assert.AreEqual(triangles, mesh.triangles, name);
                int faceVertices = mesh.vertices.Length;
                Assert.AreEqual(faceVertices, mesh.uv.Length);
                Assert.AreEqual(faceVertices, mesh.normals.Length);
                Assert.AreEqual(uv1, Text(mesh.uv[1]), name + ": uv");
                Assert.AreEqual(normal1, Text(mesh.normals[1]), name + ": normal");
            }
        }

        [Test]
        public void FacesSharingAPositionGetAVertexEach()
        {
            Mesh mesh = GraphMeshBuilder.ImportFile(Write("shared.obj", kPositions + "f 1 2 3\nf 1 3 4\n"));
            Assert.AreEqual(6, mesh.vertices.Length);
            Assert.AreEqual(mesh.vertices[0], mesh.vertices[3]);
            Assert.AreEqual(mesh.vertices[2], mesh.vertices[4]);
            Assert.AreEqual(new[] { 0, 1, 2, 3, 4, 5 }, mesh.triangles);
        }

        // The filling pass works on the text the counting pass read: a file that grows between
        // the two cannot run the records past the arrays.
        [Test]
        public void BothPassesReadTheSameText()
        {
            string path = Write("changing.obj", kPositions + "f 1 2 3\n");
            MeshFileData data = GraphMeshBuilder.PrepareMeshData(path);
            File.WriteAllText(path, kPositions + kPositions + "f 1 2 3 4\nf 5 6 7\n");
            GraphMeshBuilder.FillMeshData(ref data);
            Assert.AreEqual(4, data.Vertices.Length);
            Assert.AreEqual(new[] { 0, 1, 2 }, data.Triangles);
            Assert.AreEqual(new Vector3(1f, 0f, 1f), data.Vertices[2]);
            Assert.IsNull(data.Text);
        }

        [Test]
        public void FilesWrittenByAssimpReadAsTinyobjloaderReadsThem()
        {
            string exports = UtilityOracle.NewFolder();
            try
            {
                string[] files = UtilityOracle.Run("export", exports);
                Assert.AreEqual(3, files.Length);
                foreach (string file in files)
                {
                    string[] oracle = UtilityOracle.Run("tinyobj", file);
                    int faces = int.Parse(oracle[0].Split(' ')[1]);
                    Mesh mesh = GraphMeshBuilder.ImportFile(file);
                    Assert.IsNotNull(mesh, file);
                    Vector3[] vertices = mesh.vertices;
                    Assert.AreEqual(oracle.Length - 1, vertices.Length, file + ": face vertices");
                    for (int i = 0; i < vertices.Length; i++)
                    {
                        string[] p = oracle[i + 1].Split(' ');
                        Vector3 want = new Vector3(float.Parse(p[0], CultureInfo.InvariantCulture),
                                                   float.Parse(p[1], CultureInfo.InvariantCulture),
                                                   float.Parse(p[2], CultureInfo.InvariantCulture));
                        Assert.Less((want - vertices[i]).magnitude, 1e-5f, file + ": vertex " + i);
                    }
                    // k references give k - 2 triangles: all of them are fans of their faces.
                    Assert.AreEqual(3 * (vertices.Length - 2 * faces), mesh.triangles.Length, file + ": triangles");
                }
            }
            finally
            {
                Directory.Delete(exports, true);
            }
        }

        [Test]
        public void AMissingFileLogsItsPathAndGivesNoMesh()
        {
            string path = Path.Combine(folder, "absent.obj");
            using (LogCapture log = new LogCapture())
            {
                Assert.IsNull(GraphMeshBuilder.ImportFile(path));
                Assert.AreEqual(new[] { GameLiterals.MeshFileMissing + path + GameLiterals.MeshFileEnd },
                                log.messages.ToArray());
                Assert.AreEqual(LogType.Error, log.types[0]);
            }
        }

        // File text, line, what the error names.
        public static readonly object[] kBadFiles = {
            new object[] { kPositions + "vn 0 1,5 0\n", 5, GameLiterals.MeshFileBadNumber + "1,5" },
            new object[] { "v 0 0 0\nv 1 x 0\n", 2, GameLiterals.MeshFileBadNumber + "x" },
            new object[] { kPositions + "f 1 2 q\n", 5, GameLiterals.MeshFileBadNumber + "q" },
            new object[] { kPositions + "f 1 2 9\n", 5, GameLiterals.MeshFileBadIndex + "9" },
            new object[] { kPositions + "f 1 2 -5\n", 5, GameLiterals.MeshFileBadIndex + "-5" },
            new object[] { kPositions + "f 1/1 2/1 3/1\n", 5, GameLiterals.MeshFileBadIndex + "1" },
            new object[] { kPositions + "f 1 2\n", 5, GameLiterals.MeshFileBadFace },
            new object[] { kPositions + "f 1/2/3/4 2 3\n", 5, GameLiterals.MeshFileBadFace },
        };

        [TestCaseSource("kBadFiles")]
        public void ABadRecordEndsTheImportWithOneError(string text, int line, string reason)
        {
            string path = Write("bad.obj", text);
            using (LogCapture log = new LogCapture())
            {
                Assert.IsNull(GraphMeshBuilder.ImportFile(path));
                Assert.AreEqual(1, log.messages.Count);
                Assert.AreEqual(GameLiterals.MeshFileErrorStart + path + GameLiterals.MeshFileErrorLine + line + reason,
                                log.messages[0]);
            }
        }

        [Test]
        public void AGermanCultureReadsTheSameNumbers()
        {
            string path = Write("decimals.obj", "v 0.5 1.25 -3.75\nv 1e2 0 0\nv 0 0 1\nvt 0.125 0.5\nf 1/1 2/1 3/1\n");
            CultureInfo before = Thread.CurrentThread.CurrentCulture;
            Mesh invariant = GraphMeshBuilder.ImportFile(path);
            try
            {
                Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
                Assert.AreEqual("1,5", (1.5).ToString());
                Mesh german = GraphMeshBuilder.ImportFile(path);
                Assert.AreEqual(invariant.vertices, german.vertices);
                Assert.AreEqual(invariant.uv, german.uv);
                Assert.AreEqual(new Vector3(0.5f, 1.25f, -3.75f), german.vertices[0]);
                Assert.AreEqual(new Vector3(100f, 0f, 0f), german.vertices[1]);
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = before;
            }
        }

        [Test]
        public void TheMeshGraphScansAnObjFile()
        {
            System.Text.StringBuilder text = new System.Text.StringBuilder();
            for (int z = 0; z <= 4; z++)
                for (int x = 0; x <= 4; x++)
                    text.Append("v ").Append(x).Append(" 0 ").Append(z).Append('\n');
            for (int z = 0; z < 4; z++)
                for (int x = 0; x < 4; x++)
                {
                    int a = z * 5 + x + 1;
                    text.Append("f ")
                        .Append(a)
                        .Append(' ')
                        .Append(a + 5)
                        .Append(' ')
                        .Append(a + 6)
                        .Append(' ')
                        .Append(a + 1)
                        .Append('\n');
                }
            string path = Write("floor.obj", text.ToString());
            MeshGraphType graph = new MeshGraphType();
            graph.ScanFromMeshSource(path);
            Assert.IsNotNull(graph.SourceMesh);
            Assert.AreEqual(32, graph.nodeArray.Length);
            int links = 0;
            foreach (PathNode node in graph.nodeArray)
                links += node.links == null ? 0 : node.links.Length;
            // Inside edges of the 4 x 4 quads cut into 32 triangles, counted from both sides.
            Assert.AreEqual(2 * (16 + 2 * 4 * 3), links);

            MeshGraphType missing = new MeshGraphType();
            using (LogCapture log = new LogCapture())
            {
                missing.ScanFromMeshSource(path + ".gone");
                Assert.AreEqual(2, log.CountOf(LogType.Error));
                Assert.AreEqual(GameLiterals.MeshSourceUnreadable + path + ".gone" + GameLiterals.MeshFileEnd,
                                log.messages[1]);
            }
            Assert.IsNull(missing.SourceMesh);
        }
    }
}
