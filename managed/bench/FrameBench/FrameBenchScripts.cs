// The whole-frame benchmark's scripts: a behaviour that bobs its object every frame (the scene's
// script load), and the builder of a skinned strip over a chain of bones that it bends every
// frame, so the skinned mesh is skinned again each frame.
using KorvaEngine;

namespace FrameBench
{
    public class Bobber : MonoBehaviour
    {
        public float phase;
        Vector3 m_Home;

        void Start()
        {
            m_Home = transform.localPosition;
        }

        void Update()
        {
            phase += Time.deltaTime;
            Vector3 position = m_Home;
            position.y += 0.05f * Mathf.Sin(phase);
            transform.localPosition = position;
        }
    }

    public class SkinnedStrip : MonoBehaviour
    {
        public Transform[] bones;
        public int rings = 32;
        float m_Time;

        void Start()
        {
            const int around = 8;
            int count = rings * around;
            Vector3[] vertices = new Vector3[count];
            Vector3[] normals = new Vector3[count];
            Vector2[] uv = new Vector2[count];
            BoneWeight[] weights = new BoneWeight[count];
            for (int ring = 0; ring < rings; ++ring)
                for (int k = 0; k < around; ++k)
                {
                    float angle = k * 6.2831853f / around;
                    int i = ring * around + k;
                    normals[i] = new Vector3(Mathf.Cos(angle), 0, Mathf.Sin(angle));
                    vertices[i] = normals[i] * 0.3f + new Vector3(0, ring * 0.1f, 0);
                    uv[i] = new Vector2((float)k / around, (float)ring / rings);
                    weights[i].weight0 = 1;
                    weights[i].boneIndex0 = ring * bones.Length / rings;
                }
            int[] triangles = new int[(rings - 1) * around * 6];
            int t = 0;
            for (int ring = 0; ring + 1 < rings; ++ring)
                for (int k = 0; k < around; ++k)
                {
                    int a = ring * around + k, b = ring * around + (k + 1) % around;
                    triangles[t++] = a;
                    triangles[t++] = a + around;
                    triangles[t++] = b;
                    triangles[t++] = b;
                    triangles[t++] = a + around;
                    triangles[t++] = b + around;
                }
            Mesh mesh = new Mesh();
            mesh.vertices = vertices;
            mesh.normals = normals;
            mesh.uv = uv;
            mesh.triangles = triangles;
            mesh.boneWeights = weights;
            Matrix4x4[] bindposes = new Matrix4x4[bones.Length];
            for (int i = 0; i < bones.Length; ++i)
                bindposes[i] = bones[i].worldToLocalMatrix * transform.localToWorldMatrix;
            mesh.bindposes = bindposes;
            mesh.RecalculateBounds();
            SkinnedMeshRenderer skin = GetComponent<SkinnedMeshRenderer>();
            skin.bones = bones;
            skin.sharedMesh = mesh;
        }

        void Update()
        {
            m_Time += Time.deltaTime;
            for (int i = 1; i < bones.Length; ++i)
                bones[i].localEulerAngles = new Vector3(0, 0, 10 * Mathf.Sin(m_Time + i));
        }
    }
}
