// One piece of a mesh merge: the source mesh, the sub-mesh that gives its indices and the matrix
// from its space into the merged mesh's.
using KorvaEngine;

public struct MeshPart
{
    public Mesh mesh;
    public int subMesh;
    public Matrix4x4 toTarget;
}
