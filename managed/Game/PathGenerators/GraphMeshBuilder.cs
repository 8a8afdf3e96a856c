// Reads a mesh from a Wavefront OBJ text file (positions, texture coordinates, normals and
// polygon faces, cut into fans) for the mesh graph. Every face vertex becomes its own mesh
// vertex. Numbers are read in the invariant culture; a bad record ends the import with one
// error naming the file and line, and no mesh. The file is read once: the counting pass keeps its
// text for the filling pass, so both see the same records even if the file changes meanwhile.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using KorvaEngine;

public struct MeshFileData
{
    public Vector3[] Vertices;
    public Vector3[] Normals;
    public Vector2[] Uv;
    public int[] Triangles;
    // Per face vertex: position, texture-coordinate and normal numbers from 1 (0: absent).
    public Vector3[] FaceData;
    public string FileName;
    // The file's text, read by the counting pass for the filling pass; null once filled.
    public string Text;
}

public class GraphMeshBuilder : MonoBehaviour
{
    public string sourceName = "";

    public string SourceName
    {
        get { return sourceName; }
    }

    // The first pass counts positions, texture coordinates, normals and faces.
    static readonly string[] kCountPrefixes = { "v ", "vt", "vn", "f " };
    static readonly string[] kCountKeywords = { "v", "vt", "vn", "f", "vt1", "vt2" };
    // The second pass also knows the statements it skips and two further texture-coordinate
    // records, which overwrite the primary ones from the first.
    static readonly string[] kFillPrefixes = { "mtllib", "usemtl", "o ", "g ", "v ", "vt ",
                                               "vt1",    "vt2",    "vn", "s ", "f " };
    static readonly string[] kFillKeywords = { "mtllib", "usemtl", "o", "g", "v", "vt", "vt1", "vt2", "vn", "s", "f" };
    // Tabs count as the blank that separates tokens.
    const string kSearchText = "\t";
    const string kReplacement = " ";
    const int kMaxTokens = 50;

    class ImportError : Exception
    {
        public ImportError(string message) : base(message)
        {
        }
    }

    public static Mesh ImportFile(string path)
    {
        if (!File.Exists(path))
        {
            Debug.LogError(GameLiterals.MeshFileMissing + path + GameLiterals.MeshFileEnd);
            return null;
        }
        MeshFileData data;
        try
        {
            data = PrepareMeshData(path);
            FillMeshData(ref data);
        }
        catch (ImportError e)
        {
            Debug.LogError(e.Message);
            return null;
        }
        int count = data.FaceData.Length;
        Vector3[] positions = new Vector3[count];
        Vector2[] uv = new Vector2[count];
        Vector3[] normals = new Vector3[count];
        for (int i = 0; i < count; i++)
        {
            Vector3 f = data.FaceData[i];
            positions[i] = data.Vertices[(int)f.x - 1];
            if (f.y >= 1f)
                uv[i] = data.Uv[(int)f.y - 1];
            if (f.z >= 1f)
                normals[i] = data.Normals[(int)f.z - 1];
        }
        Mesh mesh = new Mesh();
        mesh.vertices = positions;
        mesh.uv = uv;
        mesh.normals = normals;
        mesh.triangles = data.Triangles;
        mesh.RecalculateBounds();
        return mesh;
    }

    delegate void RecordHandler(int keyword, string[] tokens, int lineNumber);

    static void ReadLines(string text, string[] prefixes, string[] keywords, RecordHandler handler)
    {
        using (StringReader reader = new StringReader(text))
        {
            string line;
            int lineNumber = 0;
            while ((line = reader.ReadLine()) != null)
            {
                lineNumber++;
                if (lineNumber > 1)
                    line = line.Replace(kSearchText, kReplacement);
                if (!StartsWithAny(line, prefixes))
                    continue;
                string[] tokens = line.Trim().Split(new[] { ' ' }, kMaxTokens, StringSplitOptions.RemoveEmptyEntries);
                int keyword = Array.IndexOf(keywords, tokens[0]);
                if (keyword >= 0)
                    handler(keyword, tokens, lineNumber);
            }
        }
    }

    static bool StartsWithAny(string line, string[] prefixes)
    {
        foreach (string prefix in prefixes)
            if (line.StartsWith(prefix, StringComparison.Ordinal))
                return true;
        return false;
    }

    public static MeshFileData PrepareMeshData(string path)
    {
        int positions = 0, uvs = 0, normals = 0, faceVertices = 0, triangleIndices = 0;
        int[] further = new int[2];
        string text = File.ReadAllText(path);
        ReadLines(text, kCountPrefixes, kCountKeywords, (keyword, tokens, line) => {
            switch (keyword)
            {
            case 0:
                positions++;
                break;
            case 1:
                uvs++;
                break;
            case 2:
                normals++;
                break;
            case 3:
                if (tokens.Length < 4)
                    throw new ImportError(LinePrefix(path, line) + GameLiterals.MeshFileBadFace);
                faceVertices += tokens.Length - 1;
                triangleIndices += 3 * (tokens.Length - 3);
                break;
            default:
                further[keyword - 4]++;
                break;
            }
        });
        // The further texture-coordinate records of the second pass share the array.
        uvs = Math.Max(uvs, Math.Max(further[0], further[1]));
        MeshFileData data = new MeshFileData();
        data.Triangles = new int[triangleIndices];
        data.Vertices = new Vector3[positions];
        data.Uv = new Vector2[uvs];
        data.Normals = new Vector3[normals];
        data.FaceData = new Vector3[faceVertices];
        data.FileName = path;
        data.Text = text;
        return data;
    }

    public static void FillMeshData(ref MeshFileData data)
    {
        MeshFileData d = data;
        int nextVertex = 0, nextUv = 0, nextNormal = 0, nextFace = 0, nextTriangle = 0;
        int[] nextFurther = new int[2];
        string path = d.FileName;
        List<int> face = new List<int>();
        string text = d.Text ?? File.ReadAllText(path);
        ReadLines(text, kFillPrefixes, kFillKeywords, (keyword, tokens, line) => {
            switch (keyword)
            {
            case 4:
                d.Vertices[nextVertex++] = new Vector3(Float(tokens, 1, path, line), Float(tokens, 2, path, line),
                                                       Float(tokens, 3, path, line));
                break;
            case 5:
                d.Uv[nextUv++] = new Vector2(Float(tokens, 1, path, line), Float(tokens, 2, path, line));
                break;
            case 6:
            case 7:
                d.Uv[nextFurther[keyword - 6]++] =
                    new Vector2(Float(tokens, 1, path, line), Float(tokens, 2, path, line));
                break;
            case 8:
                d.Normals[nextNormal++] = new Vector3(Float(tokens, 1, path, line), Float(tokens, 2, path, line),
                                                      Float(tokens, 3, path, line));
                break;
            case 10:
                face.Clear();
                for (int j = 1; j < tokens.Length; j++)
                {
                    string[] parts = tokens[j].Split('/');
                    if (parts.Length > 3 || parts[0].Length == 0)
                        throw new ImportError(LinePrefix(path, line) + GameLiterals.MeshFileBadFace);
                    int x = Reference(parts[0], nextVertex, d.Vertices.Length, path, line);
                    int y = parts.Length >= 2 && parts[1].Length > 0
                                ? Reference(parts[1], nextUv, d.Uv.Length, path, line)
                                : 0;
                    int z = parts.Length == 3 && parts[2].Length > 0
                                ? Reference(parts[2], nextNormal, d.Normals.Length, path, line)
                                : 0;
                    d.FaceData[nextFace] = new Vector3(x, y, z);
                    face.Add(nextFace++);
                }
                for (int j = 1; j + 1 < face.Count; j++)
                {
                    d.Triangles[nextTriangle++] = face[0];
                    d.Triangles[nextTriangle++] = face[j];
                    d.Triangles[nextTriangle++] = face[j + 1];
                }
                break;
            }
        });
        d.Text = null;
        data = d;
    }

    static string LinePrefix(string path, int line)
    {
        return GameLiterals.MeshFileErrorStart + path + GameLiterals.MeshFileErrorLine +
               line.ToString(CultureInfo.InvariantCulture);
    }

    static float Float(string[] tokens, int index, string path, int line)
    {
        float value;
        string token = index < tokens.Length ? tokens[index] : "";
        if (!float.TryParse(token, NumberStyles.Float, CultureInfo.InvariantCulture, out value))
            throw new ImportError(LinePrefix(path, line) + GameLiterals.MeshFileBadNumber + token);
        return value;
    }

    // A record number from 1, or counted back from the records read so far when negative.
    static int Reference(string token, int recordsSoFar, int records, string path, int line)
    {
        int value;
        if (!int.TryParse(token, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out value))
            throw new ImportError(LinePrefix(path, line) + GameLiterals.MeshFileBadNumber + token);
        if (value < 0)
            value = recordsSoFar + 1 + value;
        if (value < 1 || value > records)
            throw new ImportError(LinePrefix(path, line) + GameLiterals.MeshFileBadIndex + token);
        return value;
    }
}
