// The OBJ reader: hand-written record forms (plain, v/vt, v//vn, v/vt/vn, negative references,
// quads and polygons, comments and statements it skips), files that assimp writes compared
// with tinyobjloader's reading, the missing file, a bad number or reference, a German culture,
// generated files read as the former reader read them, and the mesh graph scanning an OBJ file.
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

        // Numbers in the forms files hold and in forms only the culture-aware parse reads.
        static readonly string[] kNumberForms = { "0",
                                                  "-0",
                                                  "-0.0",
                                                  "+1",
                                                  ".5",
                                                  "5.",
                                                  "1e-3",
                                                  "2.5E+2",
                                                  "1,5",
                                                  "x",
                                                  "NaN",
                                                  "-",
                                                  "007",
                                                  "0.1000000000000000055",
                                                  "1234567890123456",
                                                  "3.4e39",
                                                  "-.25" };
        static readonly string[] kOddLines = { "v",
                                               "vt",
                                               "f",
                                               "vt 1",
                                               "vn 0 1",
                                               "  v 1 2 3",
                                               "v\u00A01 2 3",
                                               "v 1 2 3\u00A0",
                                               "v 1\v2 3",
                                               "# f 1 2 3",
                                               "l 1 2",
                                               "usemtl\tred",
                                               "vt1 0.5 0.5",
                                               "vt2 1 0",
                                               "f 1/2/3/4 1 1",
                                               "f /1 2 3",
                                               "f 1 2 0",
                                               "f 1 2 +3",
                                               "f 1 2 99999",
                                               "f 1//1 2/1/ 3/",
                                               "fx 1 2 3",
                                               "vtx 1 2",
                                               "s off" };

        static string Number(System.Random random)
        {
            var c = CultureInfo.InvariantCulture;
            switch (random.Next(8))
            {
            case 0:
                return random.Next(-50, 50).ToString(c);
            case 1:
                return ((float)(random.NextDouble() * 200 - 100)).ToString(c);
            case 2:
                return ((float)(random.NextDouble() * 2 - 1)).ToString("R", c);
            case 3:
                return (random.NextDouble() * 20 - 10).ToString("F" + random.Next(0, 16), c);
            case 4:
                return (random.NextDouble() * 1e-4).ToString("R", c);
            case 5:
                return random.Next(0, 1000) + "." + random.Next(0, 100000).ToString("D" + random.Next(1, 7), c);
            default:
                return random.Next(50) == 0 ? kNumberForms[random.Next(kNumberForms.Length)]
                                            : (random.NextDouble() * 10).ToString("F3", c);
            }
        }

        static string Blank(System.Random random)
        {
            int pick = random.Next(10);
            return pick < 6 ? " " : pick < 8 ? "\t" : pick == 8 ? "  " : " \t ";
        }

        // An OBJ text of positions, texture coordinates, normals and faces in every reference form,
        // with blanks, line ends and, now and then, a record only the string functions read alike.
        static string GeneratedObj(System.Random random, bool odd)
        {
            System.Text.StringBuilder text = new System.Text.StringBuilder();
            string[] ends = { "\n", "\n", "\r\n", "\r" };
            string end = ends[random.Next(ends.Length)];
            // Tabs on the first line are no blanks: a record there with a tab is only in odd files.
            if (!odd || random.Next(2) == 0)
                text.Append(odd ? "v\t1 2 3" : "# exported").Append(end);
            int positions = 0, uvs = 0, normals = 0;
            int lines = random.Next(5, 80);
            for (int line = 0; line < lines; line++)
            {
                if (odd && random.Next(15) == 0)
                {
                    text.Append(kOddLines[random.Next(kOddLines.Length)]).Append(end);
                    continue;
                }
                int kind = positions < 3 ? 0 : random.Next(6);
                if (kind == 0 || kind == 1 || kind == 2)
                {
                    string[] words = { "v", "vt", "vn" };
                    int word = Math.Min(kind, 2);
                    text.Append(words[word]);
                    for (int k = 0; k < (word == 1 ? 2 : 3); k++)
                        text.Append(Blank(random)).Append(Number(random));
                    if (random.Next(10) == 0)
                        text.Append(random.Next(2) == 0 ? " " : "\t");
                    if (word == 0)
                        positions++;
                    else if (word == 1)
                        uvs++;
                    else
                        normals++;
                }
                else
                {
                    int corners = odd && random.Next(20) == 0 ? random.Next(45, 60) : random.Next(3, 7);
                    int form = random.Next(4);
                    text.Append('f');
                    for (int k = 0; k < corners; k++)
                    {
                        text.Append(Blank(random));
                        bool back = random.Next(4) == 0;
                        text.Append(back ? -1 - random.Next(positions) : 1 + random.Next(positions));
                        if ((form == 1 || form == 3) && uvs == 0 || form == 2 && normals == 0)
                            continue;
                        if (form == 1 || form == 3)
                            text.Append('/').Append(back ? -1 - random.Next(uvs) : 1 + random.Next(uvs));
                        if (form == 2)
                            text.Append("//").Append(1 + random.Next(normals));
                        if (form == 3 && normals > 0)
                            text.Append('/').Append(1 + random.Next(normals));
                    }
                }
                if (line + 1 < lines || random.Next(3) != 0)
                    text.Append(end);
            }
            return text.ToString();
        }

        // Every float's bits, so that a negative zero or a last-place difference shows.
        static string Bits(Vector3[] values)
        {
            System.Text.StringBuilder text = new System.Text.StringBuilder();
            foreach (Vector3 v in values)
                text.Append(BitConverter.DoubleToInt64Bits(v.x))
                    .Append(',')
                    .Append(BitConverter.DoubleToInt64Bits(v.y))
                    .Append(',')
                    .Append(BitConverter.DoubleToInt64Bits(v.z))
                    .Append(' ');
            return text.ToString();
        }

        static string Outcome(MeshFileData data, string error)
        {
            if (error != null)
                return "error " + error;
            System.Text.StringBuilder text = new System.Text.StringBuilder();
            Vector3[] uv = new Vector3[data.Uv.Length];
            for (int i = 0; i < uv.Length; i++)
                uv[i] = new Vector3(data.Uv[i].x, data.Uv[i].y, 0f);
            text.Append(Bits(data.Vertices)).Append('|').Append(Bits(uv)).Append('|').Append(Bits(data.Normals));
            text.Append('|')
                .Append(Bits(data.FaceData))
                .Append('|')
                .Append(string.Join(" ", Array.ConvertAll(data.Triangles, t => t.ToString())));
            return text.ToString();
        }

        [Test]
        public void ReaderAgreesWithTheFormerOne()
        {
            System.Random random = new System.Random(23);
            string path = Path.Combine(folder, "generated.obj");
            int errors = 0;
            for (int file = 0; file < 600; file++)
            {
                string text = GeneratedObj(random, file % 3 == 0);
                File.WriteAllText(path, text);
                string formerError;
                MeshFileData former = FormerMeshFile.Read(path, out formerError);
                string error = null;
                MeshFileData data = new MeshFileData();
                try
                {
                    data = GraphMeshBuilder.PrepareMeshData(path);
                    GraphMeshBuilder.FillMeshData(ref data);
                }
                catch (Exception e)
                {
                    error = e.Message;
                }
                if (formerError != null)
                    errors++;
                Assert.AreEqual(Outcome(former, formerError), Outcome(data, error), "file " + file + ":\n" + text);
            }
            // Both outcomes occur often enough to be compared.
            Assert.Greater(errors, 30);
            Assert.Less(errors, 300);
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
