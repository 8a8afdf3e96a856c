// The graph matrix: its layout and the edge cases of its operations, and products and point
// transforms of seeded matrices against numpy's single-precision arithmetic on the same elements.
using System.Globalization;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace PathMoverTests
{
    [TestFixture]
    public class GraphMatrixTests
    {
        static void Near(Vector3 want, Vector3 got)
        {
            Assert.Less((want - got).magnitude, 1e-6f, want + " / " + got);
        }

        [Test]
        public void TheOperationsKeepTheirLayoutAndEdgeCases()
        {
            GraphMatrix identity = new GraphMatrix();
            Assert.AreEqual(new float[] { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 }, identity.m);
            Assert.AreEqual(identity.m, GraphMatrix.RotationX(0f).m, "exactly the identity");
            Assert.AreEqual(new Vector3(11, 2, 3),
                            GraphMatrix.Translation(10, 0, 0).TransformPoint(new Vector3(1, 2, 3)));
            Near(new Vector3(0, 1, 0), GraphMatrix.RotationZ(90).TransformPoint(new Vector3(1, 0, 0)));
            Near(new Vector3(0, 0, -1), GraphMatrix.RotationY(90).TransformPoint(new Vector3(1, 0, 0)));
            Near(new Vector3(0, 0, 1), GraphMatrix.RotationX(90).TransformPoint(new Vector3(0, 1, 0)));
            Assert.AreEqual(new Vector3(3, 2, 2),
                            GraphMatrix.Multiply(GraphMatrix.Translation(1, 0, 0), GraphMatrix.Scale(2))
                                .TransformPoint(new Vector3(1, 1, 1)),
                            "the scale first");
            Assert.AreEqual(new Vector3(2, 6, 12), GraphMatrix.Scale(2, 3, 4).TransformPoint(new Vector3(1, 2, 3)));
            GraphMatrix turned = GraphMatrix.RotationY(30);
            float[] before = (float[])turned.m.Clone();
            Assert.AreSame(turned, turned.SetTranslation(4, 5, 6));
            Assert.AreEqual(new[] { 4f, 5f, 6f }, new[] { turned.m[12], turned.m[13], turned.m[14] });
            for (int i = 0; i < 12; i++)
                Assert.AreEqual(before[i], turned.m[i], "rotation part " + i);
            Assert.AreEqual(Mathf.Cos(30f * 0.0174532924f), turned.m[0], "the engine's float cosine");
        }

        const string kNumpy = @"
import sys
import numpy as np
for line in sys.stdin:
    v = [np.float32(float(x)) for x in line.split()]
    if not v: continue
    a = np.array(v[0:16], dtype=np.float32).reshape(4, 4).T
    b = np.array(v[16:32], dtype=np.float32).reshape(4, 4).T
    p = np.array(v[32:35] + [np.float32(1)], dtype=np.float32)
    prod = np.zeros((4, 4), dtype=np.float32)
    for r in range(4):
        for c in range(4):
            s = np.float32(0)
            for k in range(4):
                s = np.float32(s + np.float32(a[r, k] * b[k, c]))
            prod[r, c] = s
    q = [np.float32(0)] * 3
    for r in range(3):
        s = np.float32(0)
        for k in range(4):
            s = np.float32(s + np.float32(prod[r, k] * p[k]))
        q[r] = s
    print(' '.join(repr(float(x)) for x in list(prod.T.reshape(16)) + q))
";

        [Test]
        public void ProductsAndPointsAgreeWithNumpysSinglePrecision()
        {
            System.Random random = new System.Random(1111);
            StringBuilder input = new StringBuilder();
            GraphMatrix[] products = new GraphMatrix[40];
            Vector3[] points = new Vector3[40];
            for (int i = 0; i < 40; i++)
            {
                System.Func<float> f = () => (float)(random.NextDouble() * 20 - 10);
                GraphMatrix a = GraphMatrix.Multiply(GraphMatrix.RotationY(f() * 30f), GraphMatrix.Scale(f(), f(), f()))
                                    .SetTranslation(f(), f(), f());
                GraphMatrix b =
                    GraphMatrix.Multiply(GraphMatrix.RotationX(f() * 30f), GraphMatrix.RotationZ(f() * 30f));
                points[i] = new Vector3(f(), f(), f());
                products[i] = GraphMatrix.Multiply(a, b);
                foreach (float x in a.m)
                    input.Append(x.ToString("R", CultureInfo.InvariantCulture)).Append(' ');
                foreach (float x in b.m)
                    input.Append(x.ToString("R", CultureInfo.InvariantCulture)).Append(' ');
                input.Append(points[i].x.ToString("R", CultureInfo.InvariantCulture)).Append(' ')
                     .Append(points[i].y.ToString("R", CultureInfo.InvariantCulture)).Append(' ')
                     .Append(points[i].z.ToString("R", CultureInfo.InvariantCulture)).Append('\n');
            }
            string[] lines = PythonOracle.Run(kNumpy, input.ToString());
            Assert.AreEqual(40, lines.Length);
            for (int i = 0; i < 40; i++)
            {
                string[] v = lines[i].Split(' ');
                for (int k = 0; k < 16; k++)
                    Assert.AreEqual(float.Parse(v[k], CultureInfo.InvariantCulture), products[i].m[k],
                                    "matrix " + i + " element " + k);
                Vector3 want = new Vector3(float.Parse(v[16], CultureInfo.InvariantCulture),
                                           float.Parse(v[17], CultureInfo.InvariantCulture),
                                           float.Parse(v[18], CultureInfo.InvariantCulture));
                Vector3 got = products[i].TransformPoint(points[i]);
                Assert.Less((want - got).magnitude, 1e-4f * (1f + want.magnitude), "point " + i);
            }
        }
    }
}
