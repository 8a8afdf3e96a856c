// The planar reflection math against numpy: the mirror matrix of flat and tilted planes (its rows,
// and points reflected), planes moved into a camera's space with the bias on both sides, the
// oblique projection's near plane and kept far corner, and the sign of NaN.
using System.Globalization;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Water
{
    [TestFixture]
    public class MirrorMathTests
    {
        // numpy's mirror in the plane n · x + d = 0 (n of unit length): x - 2 (n · x + d) n, as
        // a 4 × 4 matrix of rows; then the plane moved into a view (a 4 × 4 of rows) with a bias.
        const string kScript = @"
import sys
import numpy as np
values = [float(x) for x in sys.stdin.read().split()]
n, d = np.array(values[0:3]), values[3]
M = np.eye(4)
M[:3, :3] -= 2 * np.outer(n, n)
M[:3, 3] = -2 * d * n
view = np.array(values[4:20]).reshape(4, 4)
p, bias, side = np.array(values[20:23]), values[23], values[24]
o = view @ np.append(p + n * bias, 1)
v = view[:3, :3] @ n
v = v / np.linalg.norm(v) * side
plane = np.append(v, -np.dot(o[:3], v))
print(' '.join(repr(x) for x in list(M.flatten()) + list(plane)))
";

        static double[] Numpy(Vector4 plane, Matrix4x4 view, Vector3 point, float bias, float side)
        {
            var input = new StringBuilder();
            System.Action<float> add = x => input.Append(x.ToString("R", CultureInfo.InvariantCulture)).Append(' ');
            add(plane.x); add(plane.y); add(plane.z); add(plane.w);
            for (int r = 0; r < 4; r++)
                for (int c = 0; c < 4; c++)
                    add(view[r, c]);
            add(point.x); add(point.y); add(point.z); add(bias); add(side);
            string[] words = PythonOracle.Run(kScript, input.ToString())[0].Split(' ');
            var result = new double[words.Length];
            for (int i = 0; i < words.Length; i++)
                result[i] = double.Parse(words[i], CultureInfo.InvariantCulture);
            return result;
        }

        Camera camera;

        [TestFixtureSetUp]
        public void MakeCamera()
        {
            GameObject holder = new GameObject("Math Camera");
            holder.transform.position = new Vector3(1, 3, -7);
            holder.transform.eulerAngles = new Vector3(30, 20, 5);
            camera = (Camera)holder.AddComponent(typeof(Camera));
            camera.enabled = false;
        }

        [TestFixtureTearDown]
        public void DropCamera()
        {
            Object.DestroyImmediate(camera.gameObject);
        }

        [TestCase(0f, 1f, 0f, 0f, 0f, 0f, 1f)]
        [TestCase(0f, 1f, 0f, 0f, -0.5f, 0f, -1f)]
        [TestCase(0.3f, 0.9f, -0.2f, 1.5f, 2f, -1f, 1f)]
        [TestCase(0.3f, 0.9f, -0.2f, 1.5f, 2f, -1f, -1f)]
        public void MirrorAndCameraPlanesMatchNumpy(float nx, float ny, float nz, float px, float py, float pz,
                                                    float side)
        {
            Vector3 n = new Vector3(nx, ny, nz).normalized, p = new Vector3(px, py, pz);
            Vector4 plane = PlanarMirror.SurfacePlane(p, n, 0.07f);
            Matrix4x4 mirror = PlanarMirror.MakeReflectionMatrix(plane);
            double[] expected = Numpy(plane, camera.worldToCameraMatrix, p, 0.07f, side);
            for (int r = 0; r < 4; r++)
                for (int c = 0; c < 4; c++)
                    Assert.AreEqual(expected[r * 4 + c], mirror[r, c], 1e-5, "mirror row " + r + " column " + c);
            // A point and its mirror image are equally far from the plane, on either side.
            Vector3 q = new Vector3(0.4f, 2.5f, -1);
            Vector3 image = mirror.MultiplyPoint(q);
            float before = Vector3.Dot(n, q) + plane.w, after = Vector3.Dot(n, image) + plane.w;
            Assert.AreEqual(-before, after, 1e-4f);
            Vector4 k = PlanarMirror.PlaneInCameraSpace(camera, p, n, side, 0.07f);
            for (int i = 0; i < 4; i++)
                Assert.AreEqual(expected[16 + i], k[i], 1e-4, "camera-space plane " + i);
        }

        [Test]
        public void TheObliqueProjectionClipsAtThePlaneAndKeepsTheFarCorner()
        {
            Matrix4x4 projection = camera.projectionMatrix;
            Vector4 k = new Vector4(0.2f, 0.9f, 0.1f, 0.8f);
            k = k * (1 / new Vector3(k.x, k.y, k.z).magnitude);
            Matrix4x4 oblique = PlanarMirror.MakeObliqueProjection(projection, k);
            for (int c = 0; c < 4; c++)
            {
                Assert.AreEqual(projection[0, c], oblique[0, c]);
                Assert.AreEqual(projection[1, c], oblique[1, c]);
                Assert.AreEqual(projection[3, c], oblique[3, c]);
            }
            // Points of the plane in front of the camera land on the near plane, z = -1.
            Vector3 normal = new Vector3(k.x, k.y, k.z);
            foreach (Vector3 along in new[] { new Vector3(1, 0, -2), new Vector3(-0.5f, 0.2f, -4),
                                              new Vector3(0.3f, -0.1f, -8) })
            {
                Vector3 onPlane = along - normal * (Vector3.Dot(normal, along) + k.w);
                Vector4 clip = oblique * new Vector4(onPlane.x, onPlane.y, onPlane.z, 1);
                Assert.AreEqual(-1f, clip.z / clip.w, 1e-3f, "a point of the clip plane");
            }
            Vector4 corner = projection.inverse * new Vector4(PlanarMirror.SignOf(k.x), PlanarMirror.SignOf(k.y), 1, 1);
            Vector4 kept = oblique * corner;
            Assert.AreEqual(1f, kept.z / kept.w, 1e-3f, "the far corner stays on the far plane");
        }

        [Test]
        public void SignOfNaNIsZero()
        {
            Assert.AreEqual(0f, PlanarMirror.SignOf(float.NaN));
            Assert.AreEqual(0f, PlanarMirror.SignOf(0));
            Assert.AreEqual(1f, PlanarMirror.SignOf(1e-30f));
            Assert.AreEqual(-1f, PlanarMirror.SignOf(-3));
        }
    }
}
