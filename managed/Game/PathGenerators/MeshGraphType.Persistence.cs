// The triangle graph's saved form: placement as keyed settings, the source mesh's own geometry
// raw after them, and per node its three corner indices followed by the integer vertex array.
// The serializer stores positions, links and costs itself. Counts read from saved data are
// checked against the bytes left before anything is allocated for them: a damaged block leaves
// the graph empty with one error instead of reading later fields from the wrong bytes.
using System.IO;
using KorvaEngine;
using Pathfinding;

public partial class MeshGraphType : IGraphPersistence
{
    public void WriteSettings(PathGraphSerializer serializer)
    {
        serializer.PutSetting(GameLiterals.MeshOffsetKey, Offset);
        serializer.PutSetting(GameLiterals.MeshRotationKey, Rotation);
        serializer.PutSetting(GameLiterals.MeshScaleKey, Scale);
        BinaryWriter writer = serializer.writer;
        if (SourceMesh != null)
        {
            Vector3[] meshVertices = SourceMesh.vertices;
            int[] meshTriangles = SourceMesh.triangles;
            writer.Write(meshVertices.Length);
            writer.Write(meshTriangles.Length);
            for (int i = 0; i < meshVertices.Length; i++)
            {
                writer.Write(meshVertices[i].x);
                writer.Write(meshVertices[i].y);
                writer.Write(meshVertices[i].z);
            }
            for (int i = 0; i < meshTriangles.Length; i++)
                writer.Write(meshTriangles[i]);
        }
        else
        {
            writer.Write(0);
            writer.Write(0);
        }
        serializer.PutObjectRef(GameLiterals.MeshSourceKey, SourceMesh);
    }

    // While playing, the saved geometry wins over the referenced mesh: the graph gets a new mesh
    // built from it. Outside play mode the referenced mesh stays.
    public void ReadSettings(PathGraphSerializer serializer)
    {
        Offset = (Vector3)serializer.TakeSetting(GameLiterals.MeshOffsetKey, typeof(Vector3), null);
        Rotation = (Vector3)serializer.TakeSetting(GameLiterals.MeshRotationKey, typeof(Vector3), null);
        Scale = (float)serializer.TakeSetting(GameLiterals.MeshScaleKey, typeof(float), null);
        GenerateMatrix();
        Vector3[] meshVertices;
        int[] meshTriangles;
        if (!ReadGeometry(serializer.reader, out meshVertices, out meshTriangles))
        {
            Debug.LogError(GameLiterals.MeshSettingsCorrupt);
            SourceMesh = null;
            Empty();
            return;
        }
        SourceMesh = serializer.TakeObjectRef(GameLiterals.MeshSourceKey, typeof(Mesh), null) as Mesh;
        if (!Application.isPlaying)
            return;
        Mesh rebuilt = new Mesh();
        rebuilt.name = GameLiterals.MeshRebuiltName;
        rebuilt.vertices = meshVertices;
        rebuilt.triangles = meshTriangles;
        SourceMesh = rebuilt;
    }

    // The raw geometry after the keyed settings; false when the counts or indices cannot be right.
    static bool ReadGeometry(BinaryReader reader, out Vector3[] meshVertices, out int[] meshTriangles)
    {
        meshVertices = null;
        meshTriangles = null;
        if (BytesLeft(reader) < 8)
            return false;
        int v = reader.ReadInt32();
        int t = reader.ReadInt32();
        if (v < 0 || t < 0 || t % 3 != 0 || (long)v * 12 + (long)t * 4 > BytesLeft(reader))
            return false;
        meshVertices = new Vector3[v];
        meshTriangles = new int[t];
        for (int i = 0; i < v; i++)
        {
            float x = reader.ReadSingle();
            float y = reader.ReadSingle();
            float z = reader.ReadSingle();
            meshVertices[i] = new Vector3(x, y, z);
        }
        for (int i = 0; i < t; i++)
        {
            int index = reader.ReadInt32();
            if (index < 0 || index >= v)
                return false;
            meshTriangles[i] = index;
        }
        return true;
    }

    static long BytesLeft(BinaryReader reader)
    {
        return reader.BaseStream.Length - reader.BaseStream.Position;
    }

    void Empty()
    {
        nodeArray = AllocateNodes(0);
        vertices = new Int3[0];
        vertexPositions = null;
        triangles = null;
        boxTree = null;
    }

    public void WriteNodes(PathNode[] nodes, PathGraphSerializer serializer)
    {
        SerializeMeshNodes(this, nodes, serializer);
    }

    public void ReadNodes(PathNode[] nodes, PathGraphSerializer serializer)
    {
        DeserializeMeshNodes(this, nodes, serializer);
    }

    public static void SerializeMeshNodes(ITriangleMeshGraph graph, PathNode[] nodes, PathGraphSerializer serializer)
    {
        BinaryWriter writer = serializer.writer;
        for (int i = 0; i < nodes.Length; i++)
            if (!(nodes[i] is MeshGraphNode))
            {
                Debug.LogError(GameLiterals.MeshNodeOfWrongType);
                return;
            }
        for (int i = 0; i < nodes.Length; i++)
        {
            MeshGraphNode node = (MeshGraphNode)nodes[i];
            writer.Write(node.Vertex0);
            writer.Write(node.Vertex1);
            writer.Write(node.Vertex2);
        }
        Int3[] verts = graph.Vertices ?? new Int3[0];
        writer.Write(verts.Length);
        for (int i = 0; i < verts.Length; i++)
        {
            writer.Write(verts[i].x);
            writer.Write(verts[i].y);
            writer.Write(verts[i].z);
        }
    }

    // Reads all of the block before any of it is used: nodes of another type, counts beyond the
    // bytes left or corners outside the vertex array leave the graph without nodes and vertices.
    public static void DeserializeMeshNodes(ITriangleMeshGraph graph, PathNode[] nodes, PathGraphSerializer serializer)
    {
        BinaryReader reader = serializer.reader;
        NavGraph navGraph = graph as NavGraph;
        for (int i = 0; i < nodes.Length; i++)
            if (!(nodes[i] is MeshGraphNode))
            {
                Debug.LogError(GameLiterals.MeshNodeOfWrongType);
                EmptyGraph(graph);
                return;
            }
        if ((long)nodes.Length * 12 + 4 > BytesLeft(reader))
        {
            Debug.LogError(GameLiterals.MeshNodesCorrupt);
            EmptyGraph(graph);
            return;
        }
        int cornerCount = nodes.Length * 3;
        int[] corners = ReadInt32Run(reader, ref s_Corners, cornerCount);
        int n = reader.ReadInt32();
        if (n < 0 || (long)n * 12 > BytesLeft(reader))
        {
            Debug.LogError(GameLiterals.MeshNodesCorrupt);
            EmptyGraph(graph);
            return;
        }
        for (int i = 0; i < cornerCount; i++)
            if ((uint)corners[i] >= (uint)n)
            {
                Debug.LogError(GameLiterals.MeshNodesCorrupt);
                EmptyGraph(graph);
                return;
            }
        int[] coordinates = ReadInt32Run(reader, ref s_Coordinates, 3 * n);
        Int3[] verts = new Int3[n];
        for (int i = 0; i < n; i++)
        {
            Int3 v;
            v.x = coordinates[3 * i];
            v.y = coordinates[3 * i + 1];
            v.z = coordinates[3 * i + 2];
            verts[i] = v;
        }
        for (int i = 0; i < nodes.Length; i++)
        {
            MeshGraphNode node = (MeshGraphNode)nodes[i];
            node.Vertex0 = corners[3 * i];
            node.Vertex1 = corners[3 * i + 1];
            node.Vertex2 = corners[3 * i + 2];
        }
        graph.Vertices = verts;
        if (navGraph != null)
            RebuildBoxTree(navGraph);
    }

    // A load's working arrays, kept per thread and grown as needed (see Scratch): the raw bytes
    // of a run of values, and the corners and coordinates read from them.
    [System.ThreadStatic] static byte[] s_RunBytes;
    [System.ThreadStatic] static int[] s_Corners, s_Coordinates;

    // The next count little-endian 32-bit values of the reader, in kept's first count elements:
    // their bytes in one read, where a read per value went through the reader and its stream
    // each time. The caller has checked that the bytes are there; a stream that still ends
    // early fails as a value read at its end does.
    static int[] ReadInt32Run(BinaryReader reader, ref int[] kept, int count)
    {
        int[] values = Scratch(ref kept, count);
        int length = 4 * count;
        byte[] bytes = s_RunBytes;
        if (bytes == null || bytes.Length < length)
            s_RunBytes = bytes = new byte[length];
        for (int got = 0; got < length;)
        {
            int read = reader.Read(bytes, got, length - got);
            if (read <= 0)
            {
                reader.ReadByte(); // at the end: the reader's own error
                throw new EndOfStreamException();
            }
            got += read;
        }
        if (System.BitConverter.IsLittleEndian)
        {
            System.Buffer.BlockCopy(bytes, 0, values, 0, length);
        }
        else
        {
            for (int i = 0; i < count; i++)
                values[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 | bytes[4 * i + 3] << 24;
        }
        return values;
    }

    static void EmptyGraph(ITriangleMeshGraph graph)
    {
        MeshGraphType mesh = graph as MeshGraphType;
        if (mesh != null)
        {
            mesh.Empty();
            return;
        }
        graph.Vertices = new Int3[0];
        graph.BoxTree = null;
        NavGraph navGraph = graph as NavGraph;
        if (navGraph != null)
            navGraph.nodeArray = navGraph.AllocateNodes(0);
    }
}
