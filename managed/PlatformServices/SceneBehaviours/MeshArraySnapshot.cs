// A mesh with copies of its vertex and normal arrays, written back on request.
using KorvaEngine;

public class MeshArraySnapshot
{
    public Mesh sourceMesh;
    public Vector3[] savedVertices;
    public Vector3[] savedNormals;

    public MeshArraySnapshot(Mesh mesh)
    {
        sourceMesh = mesh;
        savedVertices = mesh.vertices;
        savedNormals = mesh.normals;
    }

    public void WriteBack()
    {
        sourceMesh.vertices = savedVertices;
        sourceMesh.normals = savedNormals;
    }
}
