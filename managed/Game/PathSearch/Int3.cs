// Integer positions and offsets of the path search at 100 units per world unit. Every node
// position and every cost of the search is an integer in these units, so the rounding here
// decides which node a point snaps to and what each link costs.
using System;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using KorvaEngine;

namespace Pathfinding
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Int3
    {
        public int x;
        public int y;
        public int z;

        public const int Precision = 100;
        // The single-precision 0.01 (0.009999999776482582 exactly): conversions back to world
        // units multiply by it in double precision.
        public const float PrecisionFactor = 0.01f;

        public Int3(int x, int y, int z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public Int3(Vector3 v)
        {
            x = RoundHalfEven((double)v.x * Precision);
            y = RoundHalfEven((double)v.y * Precision);
            z = RoundHalfEven((double)v.z * Precision);
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static Int3 FromVector3(Vector3 v)
        {
            Int3 p;
            p.x = RoundHalfEven((double)v.x * Precision);
            p.y = RoundHalfEven((double)v.y * Precision);
            p.z = RoundHalfEven((double)v.z * Precision);
            return p;
        }

        public static Vector3 ToVector3(Int3 p)
        {
            return new Vector3(ToWorld(p.x), ToWorld(p.y), ToWorld(p.z));
        }

        public static explicit operator Int3(Vector3 v) { return new Int3(v); }
        public static explicit operator Vector3(Int3 p) { return ToVector3(p); }

        // Nearest integer, an exact half going to the even neighbour, as a 32-bit value. Values
        // beyond the 32-bit range saturate and NaN gives 0: positions that far out are not
        // representable, and a wrapped coordinate would put a node on the far side of the world.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static int RoundHalfEven(double value)
        {
            // Adding and removing 1.5 * 2^52 leaves no fraction bits, so the addition rounds to
            // the nearest integer with ties to even (the IEEE default), as Math.Round does. A
            // result outside the 32-bit range (or NaN) converts to int.MinValue on x86 and
            // saturates elsewhere; int.MinValue takes the careful path.
            int rounded = (int)((value + kRoundingShift) - kRoundingShift);
            if (rounded != int.MinValue)
                return rounded;
            return Saturated(value);
        }

        static int Saturated(double value)
        {
            if (double.IsNaN(value))
                return 0;
            return value > 0 ? int.MaxValue : int.MinValue;
        }

        const double kRoundingShift = 6755399441055744.0;

        // One integer coordinate in world units.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float ToWorld(int c)
        {
            return (float)((double)(float)c * (double)PrecisionFactor);
        }

        public static Int3 operator +(Int3 a, Int3 b)
        {
            return new Int3(unchecked(a.x + b.x), unchecked(a.y + b.y), unchecked(a.z + b.z));
        }

        public static Int3 operator -(Int3 a, Int3 b)
        {
            return new Int3(unchecked(a.x - b.x), unchecked(a.y - b.y), unchecked(a.z - b.z));
        }

        public static Int3 operator *(Int3 a, int k)
        {
            return new Int3(unchecked(a.x * k), unchecked(a.y * k), unchecked(a.z * k));
        }

        public static Int3 operator *(Int3 a, float f)
        {
            return new Int3(RoundHalfEven((double)(float)a.x * f), RoundHalfEven((double)(float)a.y * f),
                            RoundHalfEven((double)(float)a.z * f));
        }

        public static Int3 operator *(Int3 a, Vector3 v)
        {
            return new Int3(RoundHalfEven((double)(float)a.x * v.x), RoundHalfEven((double)(float)a.y * v.y),
                            RoundHalfEven((double)(float)a.z * v.z));
        }

        public static Int3 operator /(Int3 a, float f)
        {
            return new Int3(RoundHalfEven((double)(float)a.x / f), RoundHalfEven((double)(float)a.y / f),
                            RoundHalfEven((double)(float)a.z / f));
        }

        public static Int3 Add(Int3 a, Int3 b) { return a + b; }
        public static Int3 Subtract(Int3 a, Int3 b) { return a - b; }
        public static Int3 ScaleInt(Int3 a, int k) { return a * k; }
        public static Int3 ScaleFloat(Int3 a, float f) { return a * f; }
        public static Int3 ScalePerAxis(Int3 a, Vector3 v) { return a * v; }
        public static Int3 DivideFloat(Int3 a, float f) { return a / f; }

        public static int Dot(Int3 a, Int3 b)
        {
            return unchecked(a.x * b.x + a.y * b.y + a.z * b.z);
        }

        // 0 gives x, 1 gives y, any other index z.
        public int Component(int index)
        {
            if (index == 0)
                return x;
            if (index == 1)
                return y;
            return z;
        }

        // Scales this offset to length n (in integer units) and returns it; a zero offset stays.
        public Int3 ScaleToLength(int n)
        {
            float length = Length;
            if (length == 0f)
                return this;
            double l = length;
            x = RoundHalfEven((double)(float)unchecked(x * n) / l);
            y = RoundHalfEven((double)(float)unchecked(y * n) / l);
            z = RoundHalfEven((double)(float)unchecked(z * n) / l);
            return this;
        }

        public float Length
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get { return (float)Math.Sqrt((double)x * x + (double)y * y + (double)z * z); }
        }

        // The integer cost of a straight link of this offset.
        public int CostLength
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get { return RoundHalfEven((float)Math.Sqrt((double)x * x + (double)y * y + (double)z * z)); }
        }

        public float WorldLength
        {
            get { return (float)((double)Length * (double)PrecisionFactor); }
        }

        public float LengthSquared
        {
            get { return (float)((double)x * x + (double)y * y + (double)z * z); }
        }

        // Wraps once a coordinate passes about 26 755.
        public int LengthSquaredInt
        {
            get { return unchecked(x * x + y * y + z * z); }
        }

        public float WorldLengthSquared
        {
            get
            {
                double wx = ToWorld(x);
                double wy = ToWorld(y);
                double wz = ToWorld(z);
                return (float)(wx * wx + wy * wy + wz * wz);
            }
        }

        public static bool operator ==(Int3 a, Int3 b)
        {
            return a.x == b.x && a.y == b.y && a.z == b.z;
        }

        public static bool operator !=(Int3 a, Int3 b)
        {
            return !(a == b);
        }

        public override bool Equals(object other)
        {
            if (other == null || !(other is Int3))
                return false;
            return this == (Int3)other;
        }

        public override int GetHashCode()
        {
            return unchecked(x * 9 + y * 10 + z * 11);
        }

        public override string ToString()
        {
            CultureInfo c = CultureInfo.InvariantCulture;
            return GameLiterals.Int3TextOpen + x.ToString(c) + GameLiterals.Int3TextSeparator + y.ToString(c) +
                   GameLiterals.Int3TextSeparator + z.ToString(c) + GameLiterals.Int3TextClose;
        }
    }
}
