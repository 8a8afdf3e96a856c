// Per-frame script math loops, each over n steps and returning a value so that nothing is
// optimised away: one loop body with the engine's value types and one with System.Numerics.
using KorvaEngine;
using N = System.Numerics;

namespace KorvaValueMathBench
{
    public static class ValueMathLoops
    {
        public static float Vector3AddNormalize(int n)
        {
            Vector3 acc = new Vector3(0.1f, 0.2f, 0.3f);
            Vector3 step = new Vector3(1f, 2f, 3f);
            for (int i = 0; i < n; ++i)
                acc = Vector3.Normalize(acc + step);
            return acc.x;
        }

        public static float NumericsVector3AddNormalize(int n)
        {
            N.Vector3 acc = new N.Vector3(0.1f, 0.2f, 0.3f);
            N.Vector3 step = new N.Vector3(1f, 2f, 3f);
            for (int i = 0; i < n; ++i)
                acc = N.Vector3.Normalize(acc + step);
            return acc.X;
        }

        public static float QuaternionRotate(int n)
        {
            Quaternion q = new Quaternion(0.0871557f, 0f, 0f, 0.9961947f);
            Vector3 v = new Vector3(0f, 1f, 0f);
            for (int i = 0; i < n; ++i)
                v = q * v;
            return v.y;
        }

        public static float NumericsQuaternionRotate(int n)
        {
            N.Quaternion q = new N.Quaternion(0.0871557f, 0f, 0f, 0.9961947f);
            N.Vector3 v = new N.Vector3(0f, 1f, 0f);
            for (int i = 0; i < n; ++i)
                v = N.Vector3.Transform(v, q);
            return v.Y;
        }

        public static float MatrixMultiply(int n)
        {
            // A rotation about z: the product stays bounded however long the chain.
            Matrix4x4 r = Matrix4x4.identity;
            r.m00 = 0.9961947f;
            r.m01 = -0.0871557f;
            r.m10 = 0.0871557f;
            r.m11 = 0.9961947f;
            Matrix4x4 m = Matrix4x4.identity;
            for (int i = 0; i < n; ++i)
                m = m * r;
            return m.m00;
        }

        public static float NumericsMatrixMultiply(int n)
        {
            N.Matrix4x4 r = N.Matrix4x4.Identity;
            r.M11 = 0.9961947f;
            r.M12 = 0.0871557f;
            r.M21 = -0.0871557f;
            r.M22 = 0.9961947f;
            N.Matrix4x4 m = N.Matrix4x4.Identity;
            for (int i = 0; i < n; ++i)
                m = m * r;
            return m.M11;
        }
    }
}
