// The OBJ reader as it first was (every line replaced, trimmed and split into strings, numbers
// read by TryParse): the reader's meshes and errors are compared with it.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using KorvaEngine;

namespace PathUtilityTests
{
    public static class FormerMeshFile
    {
        static readonly string[] kCountPrefixes = { "v ", "vt", "vn", "f " };
        static readonly string[] kCountKeywords = { "v", "vt", "vn", "f", "vt1", "vt2" };
        // The second pass also knows the statements it skips and two further texture-coordinate
        // records, which overwrite the primary ones from the first.
        static readonly string[] kFillPrefixes = { "mtllib", "usemtl", "o ", "g ", "v ", "vt ",
                                                   "vt1",    "vt2",    "vn", "s ", "f " };
        static readonly string[] kFillKeywords = { "mtllib", "usemtl", "o",  "g", "v", "vt",
                                                   "vt1",    "vt2",    "vn", "s", "f" };
        // Tabs count as the blank that separates tokens.
        const string kSearchText = "\t";
        const string kReplacement = " ";
        const int kMaxTokens = 50;

        public class ImportError : Exception
        {
            public ImportError(string message) : base(message)
            {
            }
        }

        // The mesh data, or the error the importer would log.
        public static MeshFileData Read(string path, out string error)
        {
            error = null;
            MeshFileData data = new MeshFileData();
            try
            {
                data = PrepareMeshData(path);
                FillMeshData(ref data);
            }
            catch (ImportError e)
            {
                error = e.Message;
            }
            return data;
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
                    string[] tokens =
                        line.Trim().Split(new[] { ' ' }, kMaxTokens, StringSplitOptions.RemoveEmptyEntries);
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
}
