// Builds diagnostic meshes for many points at once: upright coloured columns between point pairs
// or flat tiles around points, one scene object per batch so that no mesh exceeds 65,000
// vertices (2,708 columns of 24, or 16,250 tiles of 4). The meshes it makes are its own and go
// with it.
using System;
using System.Collections.Generic;
using KorvaEngine;
using Random = KorvaEngine.Random;

public class DebugMeshSpawner : MonoBehaviour
{
    public Material Material;
    public float Lift = 0.2f;

    public static DebugMeshSpawner Instance;

    public const int ColumnsPerMesh = 2708;
    public const int TilesPerMesh = 16250;
    public const int RandomTiles = 16000;

    // Generated meshes are assets, not parts of the objects that show them: destroying a spawned
    // object would leave its mesh behind.
    readonly List<Mesh> madeMeshes = new List<Mesh>();

    void Awake()
    {
        Instance = this;
    }

    void OnDestroy()
    {
        foreach (Mesh mesh in madeMeshes)
            if (mesh != null)
                Destroy(mesh);
        madeMeshes.Clear();
        if (Instance == this)
            Instance = null;
    }

    static T[] Slice<T>(T[] array, int start, int count)
    {
        T[] part = new T[count];
        Array.Copy(array, start, part, 0, count);
        return part;
    }

    public static void SpawnColumns(Vector3[] tops, Vector3[] bottoms, Color[] colours, float width)
    {
        if (tops.Length != bottoms.Length || tops.Length != colours.Length)
        {
            Debug.LogError(GameLiterals.DebugColumnsMismatch);
            return;
        }
        if (tops.Length > ColumnsPerMesh)
        {
            int rest = tops.Length - ColumnsPerMesh;
            SpawnColumns(Slice(tops, ColumnsPerMesh, rest), Slice(bottoms, ColumnsPerMesh, rest),
                         Slice(colours, ColumnsPerMesh, rest), width);
            tops = Slice(tops, 0, ColumnsPerMesh);
            bottoms = Slice(bottoms, 0, ColumnsPerMesh);
            colours = Slice(colours, 0, ColumnsPerMesh);
        }
        float h = width / 2f;
        float lift = Instance.Lift;
        Vector3[] offsets = { new Vector3(-h, 0f, -h), new Vector3(h, 0f, -h), new Vector3(h, 0f, h),
                              new Vector3(-h, 0f, h) };
        int count = tops.Length;
        Vector3[] vertices = new Vector3[24 * count];
        Color[] vertexColours = new Color[24 * count];
        int[] triangles = new int[36 * count];
        Vector3[] t = new Vector3[4], b = new Vector3[4];
        for (int k = 0; k < count; k++)
        {
            Vector3 top = tops[k] + new Vector3(0f, lift, 0f);
            Vector3 bottom = bottoms[k] - new Vector3(0f, lift, 0f);
            for (int o = 0; o < 4; o++)
            {
                t[o] = top + offsets[o];
                b[o] = bottom + offsets[o];
            }
            Vector3[] faces = { t[0], t[3], t[2], t[1], b[1], b[2], b[3], b[0], b[1], t[1], t[2], b[2],
                                b[3], t[3], t[0], b[0], t[2], t[3], b[3], b[2], b[1], b[0], t[0], t[1] };
            int first = 24 * k;
            for (int i = 0; i < 24; i++)
            {
                vertices[first + i] = faces[i];
                vertexColours[first + i] = colours[k];
            }
            for (int face = 0; face < 6; face++)
            {
                int f = first + 4 * face, at = 36 * k + 6 * face;
                triangles[at] = f;
                triangles[at + 1] = f + 1;
                triangles[at + 2] = f + 2;
                triangles[at + 3] = f;
                triangles[at + 4] = f + 2;
                triangles[at + 5] = f + 3;
            }
        }
        Mesh mesh = new Mesh();
        mesh.vertices = vertices;
        mesh.triangles = triangles;
        mesh.colors = vertexColours;
        mesh.name = GameLiterals.DebugColumnMeshTitle;
        mesh.RecalculateNormals();
        mesh.RecalculateBounds();
        MakeObject(mesh, Instance.Material);
    }

    public static void SpawnQuads(Vector3[] centres, float size)
    {
        if (centres.Length > TilesPerMesh)
        {
            SpawnQuads(Slice(centres, TilesPerMesh, centres.Length - TilesPerMesh), size);
            centres = Slice(centres, 0, TilesPerMesh);
        }
        MakeObject(TileMesh(centres, size / 2f), Instance.Material);
    }

    public void SpawnRandomQuads()
    {
        Vector3[] centres = new Vector3[RandomTiles];
        for (int i = 0; i < RandomTiles; i++)
            centres[i] = Random.onUnitSphere * 10f;
        GameObject spawned = new GameObject(GameLiterals.DebugMeshObjectTitle);
        spawned.AddComponent<MeshRenderer>();
        Mesh mesh = TileMesh(centres, 0.1f);
        madeMeshes.Add(mesh);
        spawned.AddComponent<MeshFilter>().mesh = mesh;
    }

    static Mesh TileMesh(Vector3[] centres, float h)
    {
        Vector3[] vertices = new Vector3[4 * centres.Length];
        int[] triangles = new int[6 * centres.Length];
        for (int i = 0; i < centres.Length; i++)
        {
            Vector3 c = centres[i];
            vertices[4 * i] = c + new Vector3(-h, 0f, -h);
            vertices[4 * i + 1] = c + new Vector3(-h, 0f, h);
            vertices[4 * i + 2] = c + new Vector3(h, 0f, h);
            vertices[4 * i + 3] = c + new Vector3(h, 0f, -h);
            triangles[6 * i] = 4 * i;
            triangles[6 * i + 1] = 4 * i + 1;
            triangles[6 * i + 2] = 4 * i + 2;
            triangles[6 * i + 3] = 4 * i;
            triangles[6 * i + 4] = 4 * i + 2;
            triangles[6 * i + 5] = 4 * i + 3;
        }
        Mesh mesh = new Mesh();
        mesh.vertices = vertices;
        mesh.triangles = triangles;
        mesh.RecalculateNormals();
        mesh.RecalculateBounds();
        return mesh;
    }

    static void MakeObject(Mesh mesh, Material material)
    {
        GameObject spawned = new GameObject(GameLiterals.DebugMeshObjectTitle);
        spawned.AddComponent<MeshRenderer>().material = material;
        spawned.AddComponent<MeshFilter>().mesh = mesh;
        Instance.madeMeshes.Add(mesh);
    }
}
