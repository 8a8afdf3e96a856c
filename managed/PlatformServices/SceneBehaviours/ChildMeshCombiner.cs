// Merges, at start, the meshes of every mesh filter in its object and children into one mesh per
// material and switches the pieces' renderers off: the group draws as one mesh per material.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

public class ChildMeshCombiner : MonoBehaviour
{
    public const string CombinedObjectName = "CombinedMeshObject";
    public const string MeshRendererClass = "MeshRenderer";
    // Merged meshes draw with 16-bit indices.
    public const int MaxMergedVertices = 65536;
    public const string SplitGroupLine = "A material's group of {0} vertices is merged as {1} meshes of at most " +
                                         "65536 vertices each";

    public bool buildStrips = true;

    void Start()
    {
        Component[] filters = GetComponentsInChildren(typeof(MeshFilter));
        Matrix4x4 toLocal = transform.worldToLocalMatrix;
        var groups = new Hashtable();
        foreach (Component component in filters)
        {
            MeshFilter filter = (MeshFilter)component;
            Renderer renderer = filter.renderer;
            MeshPart part = new MeshPart();
            part.mesh = filter.sharedMesh;
            if (!renderer || !renderer.enabled || !part.mesh)
                continue;
            part.toTarget = toLocal * filter.transform.localToWorldMatrix;
            Material[] materials = renderer.sharedMaterials;
            for (int m = 0; m < materials.Length; m++)
            {
                part.subMesh = System.Math.Min(m, part.mesh.subMeshCount - 1);
                var list = (List<MeshPart>)groups[materials[m]];
                if (list == null)
                {
                    list = new List<MeshPart>();
                    groups[materials[m]] = list;
                }
                list.Add(part);
            }
            renderer.enabled = false;
        }

        bool reported = false;
        foreach (DictionaryEntry entry in groups)
        {
            Material material = (Material)entry.Key;
            List<List<MeshPart>> runs = Runs((List<MeshPart>)entry.Value);
            if (runs.Count > 1 && !reported)
            {
                int total = 0;
                foreach (MeshPart part in (List<MeshPart>)entry.Value)
                    total += part.mesh.vertexCount;
                Debug.Log(string.Format(SplitGroupLine, total, runs.Count));
                reported = true;
            }
            if (groups.Count == 1 && runs.Count == 1)
            {
                MeshFilter own = (MeshFilter)GetComponent(typeof(MeshFilter));
                if (!own)
                    own = (MeshFilter)gameObject.AddComponent(typeof(MeshFilter));
                Renderer ownRenderer = (Renderer)GetComponent(MeshRendererClass);
                if (!ownRenderer)
                    ownRenderer = (Renderer)gameObject.AddComponent(MeshRendererClass);
                own.mesh = MeshMerger.Merge(runs[0].ToArray(), buildStrips);
                ownRenderer.material = material;
                ownRenderer.enabled = true;
                continue;
            }
            foreach (List<MeshPart> run in runs)
            {
                GameObject child = new GameObject(CombinedObjectName);
                child.transform.parent = transform;
                child.transform.localScale = Vector3.one;
                child.transform.localRotation = Quaternion.identity;
                child.transform.localPosition = Vector3.zero;
                MeshFilter filter = (MeshFilter)child.AddComponent(typeof(MeshFilter));
                Renderer renderer = (Renderer)child.AddComponent(MeshRendererClass);
                renderer.material = material;
                filter.mesh = MeshMerger.Merge(run.ToArray(), buildStrips);
            }
        }
    }

    // The group in part order, cut into runs of at most 65536 vertices: a longer merged mesh
    // could not address its vertices with 16-bit indices.
    static List<List<MeshPart>> Runs(List<MeshPart> parts)
    {
        var runs = new List<List<MeshPart>>();
        var run = new List<MeshPart>();
        int vertices = 0;
        foreach (MeshPart part in parts)
        {
            int count = part.mesh ? part.mesh.vertexCount : 0;
            if (run.Count > 0 && vertices + count > MaxMergedVertices)
            {
                runs.Add(run);
                run = new List<MeshPart>();
                vertices = 0;
            }
            run.Add(part);
            vertices += count;
        }
        if (run.Count > 0)
            runs.Add(run);
        return runs;
    }
}
