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

    // Walks the text's lines (ended by \n, \r or \r\n) and stops at each record whose line starts
    // with one of the prefixes and whose first token is one of the keywords. Tabs after the first
    // line count as blanks; the line is trimmed and cut at blanks into at most 50 tokens, the last
    // holding the rest of the line. Tokens are kept as positions in a source text, so a plain line
    // (printable ASCII, blanks and those tabs, at most 50 tokens) costs no string; any other line
    // goes through the string functions that define these rules, and its tokens are joined into a
    // source of their own.
    class RecordScanner
    {
        readonly string text;
        readonly string[] prefixes;
        readonly string[] keywords;
        int position;

        public int lineNumber;
        public int keyword;
        public string source;
        public int count;
        public readonly int[] starts = new int[kMaxTokens];
        public readonly int[] lengths = new int[kMaxTokens];

        public RecordScanner(string text, string[] prefixes, string[] keywords)
        {
            this.text = text;
            this.prefixes = prefixes;
            this.keywords = keywords;
        }

        public string Token(int index)
        {
            return index < count ? source.Substring(starts[index], lengths[index]) : "";
        }

        public bool Next()
        {
            string s = text;
            int n = s.Length;
            while (position < n)
            {
                int start = position, end = start;
                bool plain = true;
                while (end < n)
                {
                    char c = s[end];
                    if (c < ' ')
                    {
                        if (c == '\n' || c == '\r')
                            break;
                        plain &= c == '\t';
                    }
                    else if (c > '~')
                        plain = false;
                    end++;
                }
                position = end;
                if (position < n)
                {
                    position++;
                    if (s[end] == '\r' && position < n && s[position] == '\n')
                        position++;
                }
                lineNumber++;
                // The first line keeps its tabs, which then are no blanks.
                if (lineNumber == 1 && s.IndexOf('\t', start, end - start) >= 0)
                    plain = false;
                if (plain ? ScanPlain(start, end) : ScanWithStrings(s.Substring(start, end - start)))
                    return true;
            }
            return false;
        }

        bool ScanPlain(int start, int end)
        {
            string s = text;
            bool prefixed = false;
            foreach (string prefix in prefixes)
            {
                int length = prefix.Length;
                if (length > end - start)
                    continue;
                int k = 0;
                while (k < length && (s[start + k] == prefix[k] || (prefix[k] == ' ' && s[start + k] == '\t')))
                    k++;
                if (k == length)
                {
                    prefixed = true;
                    break;
                }
            }
            if (!prefixed)
                return false;
            // A plain line's only characters at or below the blank are blanks and tabs.
            count = 0;
            int i = start;
            while (true)
            {
                while (i < end && s[i] <= ' ')
                    i++;
                if (i == end)
                    break;
                if (count == kMaxTokens)
                    return ScanWithStrings(s.Substring(start, end - start));
                int tokenStart = i;
                while (i < end && s[i] > ' ')
                    i++;
                starts[count] = tokenStart;
                lengths[count++] = i - tokenStart;
            }
            source = s;
            keyword = -1;
            int first = starts[0], firstLength = lengths[0];
            for (int k = 0; k < keywords.Length && keyword < 0; k++)
            {
                string word = keywords[k];
                if (word.Length != firstLength)
                    continue;
                int j = 0;
                while (j < firstLength && s[first + j] == word[j])
                    j++;
                if (j == firstLength)
                    keyword = k;
            }
            return keyword >= 0;
        }

        bool ScanWithStrings(string line)
        {
            if (lineNumber > 1)
                line = line.Replace(kSearchText, kReplacement);
            if (!StartsWithAny(line, prefixes))
                return false;
            string[] tokens = line.Trim().Split(new[] { ' ' }, kMaxTokens, StringSplitOptions.RemoveEmptyEntries);
            keyword = Array.IndexOf(keywords, tokens[0]);
            if (keyword < 0)
                return false;
            count = tokens.Length;
            int at = 0;
            for (int k = 0; k < count; k++)
            {
                starts[k] = at;
                lengths[k] = tokens[k].Length;
                at += tokens[k].Length;
            }
            source = string.Concat(tokens);
            return true;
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
        RecordScanner records = new RecordScanner(text, kCountPrefixes, kCountKeywords);
        while (records.Next())
        {
            switch (records.keyword)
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
                if (records.count < 4)
                    throw new ImportError(LinePrefix(path, records.lineNumber) + GameLiterals.MeshFileBadFace);
                faceVertices += records.count - 1;
                triangleIndices += 3 * (records.count - 3);
                break;
            default:
                further[records.keyword - 4]++;
                break;
            }
        }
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
        string text = d.Text ?? File.ReadAllText(path);
        RecordScanner r = new RecordScanner(text, kFillPrefixes, kFillKeywords);
        while (r.Next())
        {
            switch (r.keyword)
            {
            case 4:
                d.Vertices[nextVertex++] = new Vector3(Float(r, 1, path), Float(r, 2, path), Float(r, 3, path));
                break;
            case 5:
                d.Uv[nextUv++] = new Vector2(Float(r, 1, path), Float(r, 2, path));
                break;
            case 6:
            case 7:
                d.Uv[nextFurther[r.keyword - 6]++] = new Vector2(Float(r, 1, path), Float(r, 2, path));
                break;
            case 8:
                d.Normals[nextNormal++] = new Vector3(Float(r, 1, path), Float(r, 2, path), Float(r, 3, path));
                break;
            case 10:
                // The face's vertices take consecutive numbers, and its fan is cut from the first.
                int first = nextFace;
                for (int j = 1; j < r.count; j++)
                {
                    string s = r.source;
                    int start = r.starts[j], end = start + r.lengths[j];
                    int slash1 = -1, slash2 = -1, slashes = 0;
                    for (int k = start; k < end; k++)
                        if (s[k] == '/')
                        {
                            if (slashes == 0)
                                slash1 = k;
                            else if (slashes == 1)
                                slash2 = k;
                            slashes++;
                        }
                    if (slashes > 2 || slash1 == start)
                        throw new ImportError(LinePrefix(path, r.lineNumber) + GameLiterals.MeshFileBadFace);
                    int end1 = slash1 < 0 ? end : slash1;
                    int x = Reference(s, start, end1, nextVertex, d.Vertices.Length, path, r.lineNumber);
                    int y = 0, z = 0;
                    if (slash1 >= 0)
                    {
                        int end2 = slash2 < 0 ? end : slash2;
                        if (end2 > slash1 + 1)
                            y = Reference(s, slash1 + 1, end2, nextUv, d.Uv.Length, path, r.lineNumber);
                        if (slash2 >= 0 && end > slash2 + 1)
                            z = Reference(s, slash2 + 1, end, nextNormal, d.Normals.Length, path, r.lineNumber);
                    }
                    d.FaceData[nextFace++] = new Vector3(x, y, z);
                }
                for (int j = first + 1; j + 1 < nextFace; j++)
                {
                    d.Triangles[nextTriangle++] = first;
                    d.Triangles[nextTriangle++] = j;
                    d.Triangles[nextTriangle++] = j + 1;
                }
                break;
            }
        }
        d.Text = null;
        data = d;
    }

    static string LinePrefix(string path, int line)
    {
        return GameLiterals.MeshFileErrorStart + path + GameLiterals.MeshFileErrorLine +
               line.ToString(CultureInfo.InvariantCulture);
    }

    // Powers of ten up to 10^22, each exact in a double.
    static readonly double[] kPowersOfTen = {
        1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
    };

    // A token of the form [-]digits[.digits] with at most 15 digits, not a negative zero, reads
    // as its digits over a power of ten: both are exact doubles, so the quotient is the double
    // nearest the decimal, which the culture-aware parse then also rounds to a float. Every other
    // token goes to that parse.
    static float Float(RecordScanner r, int index, string path)
    {
        if (index < r.count)
        {
            string s = r.source;
            int i = r.starts[index], end = i + r.lengths[index];
            bool negative = s[i] == '-';
            if (negative)
                i++;
            long digits = 0;
            int count = 0, fraction = -1;
            for (; i < end; i++)
            {
                int c = s[i] - '0';
                if ((uint)c <= 9)
                {
                    digits = digits * 10 + c;
                    count++;
                    if (fraction >= 0)
                        fraction++;
                }
                else if (s[i] == '.' && fraction < 0 && count > 0)
                    fraction = 0;
                else
                    break;
            }
            if (i == end && count > 0 && count <= 15 && fraction != 0 && !(negative && digits == 0))
            {
                double value = fraction > 0 ? digits / kPowersOfTen[fraction] : digits;
                return (float)(negative ? -value : value);
            }
        }
        float parsed;
        string token = r.Token(index);
        if (!float.TryParse(token, NumberStyles.Float, CultureInfo.InvariantCulture, out parsed))
            throw new ImportError(LinePrefix(path, r.lineNumber) + GameLiterals.MeshFileBadNumber + token);
        return parsed;
    }

    // A record number from 1, or counted back from the records read so far when negative; a
    // token of at most nine digits after an optional minus is read here, any other by TryParse.
    static int Reference(string s, int start, int end, int recordsSoFar, int records, string path, int line)
    {
        int value = 0, i = start + (s[start] == '-' ? 1 : 0);
        bool plain = end > i && end - i <= 9;
        for (int k = i; plain && k < end; k++)
        {
            int c = s[k] - '0';
            plain = (uint)c <= 9;
            value = value * 10 + c;
        }
        if (plain)
            value = s[start] == '-' ? -value : value;
        else if (!int.TryParse(s.Substring(start, end - start), NumberStyles.AllowLeadingSign,
                               CultureInfo.InvariantCulture, out value))
            throw new ImportError(LinePrefix(path, line) + GameLiterals.MeshFileBadNumber +
                                  s.Substring(start, end - start));
        if (value < 0)
            value = recordsSoFar + 1 + value;
        if (value < 1 || value > records)
            throw new ImportError(LinePrefix(path, line) + GameLiterals.MeshFileBadIndex +
                                  s.Substring(start, end - start));
        return value;
    }
}
