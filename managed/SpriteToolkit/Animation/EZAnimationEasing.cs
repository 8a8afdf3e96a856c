// The 42 easing curves of the toolkit's animations, their selector and lookup, and the punch
// curve. Each curve computes in double precision on its float inputs and answers a float; the
// normalised time is rounded to float where it is kept in a variable, and every constant is the
// float value of its decimal, so results are the same on every runtime.
using System;

public abstract partial class EZAnimation
{
    public enum EASING_KIND
    {
        Linear = 0,
        BackIn = 1,
        BackOut = 2,
        BackInOut = 3,
        BackOutIn = 4,
        BounceIn = 5,
        BounceOut = 6,
        BounceInOut = 7,
        BounceOutIn = 8,
        CircIn = 9,
        CircOut = 10,
        CircInOut = 11,
        CircOutIn = 12,
        CubicIn = 13,
        CubicOut = 14,
        CubicInOut = 15,
        CubicOutIn = 16,
        ElasticIn = 17,
        ElasticOut = 18,
        ElasticInOut = 19,
        ElasticOutIn = 20,
        ExpoIn = 21,
        ExpoOut = 22,
        ExpoInOut = 23,
        ExpoOutIn = 24,
        QuadIn = 25,
        QuadOut = 26,
        QuadInOut = 27,
        QuadOutIn = 28,
        QuartIn = 29,
        QuartOut = 30,
        QuartInOut = 31,
        QuartOutIn = 32,
        QuintIn = 33,
        QuintOut = 34,
        QuintInOut = 35,
        QuintOutIn = 36,
        SineIn = 37,
        SineOut = 38,
        SineInOut = 39,
        SineOutIn = 40,
        Spring = 41
    }

    const float kOvershoot = 1.70158f;
    const float kInOutOvershoot = 1.525f;
    const float kBounce = 7.5625f;
    const float kBounce1 = 0.36363637f;  // 1 / 2.75
    const float kBounce2 = 0.72727275f;  // 2 / 2.75
    const float kBounce3 = 0.90909094f;  // 2.5 / 2.75
    const float kBounceOffset1 = 0.54545456f;  // 1.5 / 2.75
    const float kBounceOffset2 = 0.8181818f;  // 2.25 / 2.75
    const float kBounceOffset3 = 0.95454544f;  // 2.625 / 2.75
    const float kPeriod = 0.3f;
    const float kInOutPeriod = 1.5f;
    const float kHalfPi = 1.5707964f;
    const float kPi = 3.1415927f;
    const float kTwoPi = 6.2831855f;

    // One function per selector, made on first use, for the transitions' starts: starting a
    // transition's element allocates no function.
    static readonly EasingFunction[] sharedCurves = new EasingFunction[42];

    protected static EasingFunction SharedInterpolator(EASING_KIND kind)
    {
        int index = (int)kind;
        if (index < 0 || index >= sharedCurves.Length) index = 0;
        EasingFunction f = sharedCurves[index];
        if (f == null)
        {
            f = GetInterpolator((EASING_KIND)index);
            sharedCurves[index] = f;
        }
        return f;
    }

    // A new function for the selector; anything outside the table eases linearly.
    public static EasingFunction GetInterpolator(EASING_KIND kind)
    {
        switch (kind)
        {
            case EASING_KIND.BackIn: return new EasingFunction(Curves.Instance.BackIn);
            case EASING_KIND.BackOut: return new EasingFunction(Curves.Instance.BackOut);
            case EASING_KIND.BackInOut: return new EasingFunction(Curves.Instance.BackInOut);
            case EASING_KIND.BackOutIn: return new EasingFunction(Curves.Instance.BackOutIn);
            case EASING_KIND.BounceIn: return new EasingFunction(Curves.Instance.BounceIn);
            case EASING_KIND.BounceOut: return new EasingFunction(Curves.Instance.BounceOut);
            case EASING_KIND.BounceInOut: return new EasingFunction(Curves.Instance.BounceInOut);
            case EASING_KIND.BounceOutIn: return new EasingFunction(Curves.Instance.BounceOutIn);
            case EASING_KIND.CircIn: return new EasingFunction(Curves.Instance.CircIn);
            case EASING_KIND.CircOut: return new EasingFunction(Curves.Instance.CircOut);
            case EASING_KIND.CircInOut: return new EasingFunction(Curves.Instance.CircInOut);
            case EASING_KIND.CircOutIn: return new EasingFunction(Curves.Instance.CircOutIn);
            case EASING_KIND.CubicIn: return new EasingFunction(Curves.Instance.CubicIn);
            case EASING_KIND.CubicOut: return new EasingFunction(Curves.Instance.CubicOut);
            case EASING_KIND.CubicInOut: return new EasingFunction(Curves.Instance.CubicInOut);
            case EASING_KIND.CubicOutIn: return new EasingFunction(Curves.Instance.CubicOutIn);
            case EASING_KIND.ElasticIn: return new EasingFunction(Curves.Instance.ElasticIn);
            case EASING_KIND.ElasticOut: return new EasingFunction(Curves.Instance.ElasticOut);
            case EASING_KIND.ElasticInOut: return new EasingFunction(Curves.Instance.ElasticInOut);
            case EASING_KIND.ElasticOutIn: return new EasingFunction(Curves.Instance.ElasticOutIn);
            case EASING_KIND.ExpoIn: return new EasingFunction(Curves.Instance.ExpoIn);
            case EASING_KIND.ExpoOut: return new EasingFunction(Curves.Instance.ExpoOut);
            case EASING_KIND.ExpoInOut: return new EasingFunction(Curves.Instance.ExpoInOut);
            case EASING_KIND.ExpoOutIn: return new EasingFunction(Curves.Instance.ExpoOutIn);
            case EASING_KIND.QuadIn: return new EasingFunction(Curves.Instance.QuadIn);
            case EASING_KIND.QuadOut: return new EasingFunction(Curves.Instance.QuadOut);
            case EASING_KIND.QuadInOut: return new EasingFunction(Curves.Instance.QuadInOut);
            case EASING_KIND.QuadOutIn: return new EasingFunction(Curves.Instance.QuadOutIn);
            case EASING_KIND.QuartIn: return new EasingFunction(Curves.Instance.QuartIn);
            case EASING_KIND.QuartOut: return new EasingFunction(Curves.Instance.QuartOut);
            case EASING_KIND.QuartInOut: return new EasingFunction(Curves.Instance.QuartInOut);
            case EASING_KIND.QuartOutIn: return new EasingFunction(Curves.Instance.QuartOutIn);
            case EASING_KIND.QuintIn: return new EasingFunction(Curves.Instance.QuintIn);
            case EASING_KIND.QuintOut: return new EasingFunction(Curves.Instance.QuintOut);
            case EASING_KIND.QuintInOut: return new EasingFunction(Curves.Instance.QuintInOut);
            case EASING_KIND.QuintOutIn: return new EasingFunction(Curves.Instance.QuintOutIn);
            case EASING_KIND.SineIn: return new EasingFunction(Curves.Instance.SineIn);
            case EASING_KIND.SineOut: return new EasingFunction(Curves.Instance.SineOut);
            case EASING_KIND.SineInOut:
                return new EasingFunction(Curves.Instance.SineInOut);
            case EASING_KIND.SineOutIn:
                return new EasingFunction(Curves.Instance.SineOutIn);
            case EASING_KIND.Spring:
                return new EasingFunction(Curves.Instance.Spring);
            default:
                return new EasingFunction(Curves.Instance.Linear);
        }
    }

    // The out-in forms run the out curve over the first half of the change and the in curve over
    // the rest.
    // The curves live as instance methods of one shared object: on this runtime a delegate
    // bound to an instance method is called directly, where one bound to a static method goes
    // through an argument-shifting stub that costs as much again as a short curve. The static
    // curves below call these, so each is computed by one body.
    sealed class Curves
    {
        public static readonly Curves Instance = new Curves();

        public float Linear(float t, float b, float c, float d)
        {
            return (float)((double)c * t / d + b);
        }

        // The default overshoot's forms written out (the same doubles): a call to the general
        // form per ease cost a fifth of the curve.
        public float BackIn(float t, float b, float c, float d)
        {
            float u = (float)((double)t / d);
            return (float)((double)c * u * u * (((double)kOvershoot + 1) * u - kOvershoot) + b);
        }

        public float BackIn(float t, float b, float c, float d, float s)
        {
            float u = (float)((double)t / d);
            return (float)((double)c * u * u * (((double)s + 1) * u - s) + b);
        }

        public float BackOut(float t, float b, float c, float d)
        {
            float u = (float)((double)t / d - 1);
            return (float)((double)c * ((double)u * u * (((double)kOvershoot + 1) * u + kOvershoot) + 1) + b);
        }

        public float BackOut(float t, float b, float c, float d, float s)
        {
            float u = (float)((double)t / d - 1);
            return (float)((double)c * ((double)u * u * (((double)s + 1) * u + s) + 1) + b);
        }

        public float BackInOut(float t, float b, float c, float d)
        {
            return BackInOut(t, b, c, d, kOvershoot);
        }

        public float BackInOut(float t, float b, float c, float d, float s)
        {
            double k = (double)s * kInOutOvershoot;
            float u = (float)((double)t / ((double)d / 2));
            if (u < 1)
                return (float)((double)c / 2 * ((double)u * u * ((k + 1) * u - k)) + b);
            u = (float)((double)u - 2);
            return (float)((double)c / 2 * ((double)u * u * ((k + 1) * u + k) + 2) + b);
        }

        public float BackOutIn(float t, float b, float c, float d)
        {
            return BackOutIn(t, b, c, d, kOvershoot);
        }

        public float BackOutIn(float t, float b, float c, float d, float s)
        {
            if (t < d / 2)
                return BackOut(t * 2, b, c / 2, d, s);
            return BackIn(t * 2 - d, b + c / 2, c / 2, d, s);
        }

        public float BounceIn(float t, float b, float c, float d)
        {
            return (float)((double)c - BounceOut(d - t, 0, c, d) + b);
        }

        public float BounceOut(float t, float b, float c, float d)
        {
            float u = (float)((double)t / d);
            if (u < kBounce1)
                return (float)((double)c * (kBounce * (double)u * u) + b);
            if (u < kBounce2)
            {
                u = (float)((double)u - kBounceOffset1);
                return (float)((double)c * (kBounce * (double)u * u + 0.75) + b);
            }
            if (u < kBounce3)
            {
                u = (float)((double)u - kBounceOffset2);
                return (float)((double)c * (kBounce * (double)u * u + 0.9375) + b);
            }
            u = (float)((double)u - kBounceOffset3);
            return (float)((double)c * (kBounce * (double)u * u + 0.984375) + b);
        }

        public float BounceInOut(float t, float b, float c, float d)
        {
            if (t < d / 2)
                return (float)(BounceIn(t * 2, 0, c, d) * 0.5 + b);
            return (float)(BounceOut(t * 2 - d, 0, c, d) * 0.5 + (double)c * 0.5 + b);
        }

        public float BounceOutIn(float t, float b, float c, float d)
        {
            if (t < d / 2)
                return BounceOut(t * 2, b, c / 2, d);
            return BounceIn(t * 2 - d, b + c / 2, c / 2, d);
        }

        public float CircIn(float t, float b, float c, float d)
        {
            float u = (float)((double)t / d);
            return (float)(-(double)c * (Math.Sqrt(1 - (double)u * u) - 1) + b);
        }

        public float CircOut(float t, float b, float c, float d)
        {
            float u = (float)((double)t / d - 1);
            return (float)((double)c * Math.Sqrt(1 - (double)u * u) + b);
        }

        public float CircInOut(float t, float b, float c, float d)
        {
            float u = (float)((double)t / ((double)d / 2));
            if (u < 1)
                return (float)(-(double)c / 2 * (Math.Sqrt(1 - (double)u * u) - 1) + b);
            u = (float)((double)u - 2);
            return (float)((double)c / 2 * (Math.Sqrt(1 - (double)u * u) + 1) + b);
        }

        public float CircOutIn(float t, float b, float c, float d)
        {
            if (t < d / 2)
                return CircOut(t * 2, b, c / 2, d);
            return CircIn(t * 2 - d, b + c / 2, c / 2, d);
        }

        public float CubicIn(float t, float b, float c, float d)
        {
            float u = (float)((double)t / d);
            return (float)((double)c * u * u * u + b);
        }

        // The rounded time held as a double: this runtime keeps a double local in a register,
        // where a float one goes to the stack and back and is widened at every use.
        public float CubicOut(float t, float b, float c, float d)
        {
            double u = (float)((double)t / d - 1);
            return (float)((double)c * (u * u * u + 1) + b);
        }

        public float CubicInOut(float t, float b, float c, float d)
        {
            float u = (float)((double)t / ((double)d / 2));
            if (u < 1)
                return (float)((double)c / 2 * u * u * u + b);
            u = (float)((double)u - 2);
            return (float)((double)c / 2 * ((double)u * u * u + 2) + b);
        }

        public float CubicOutIn(float t, float b, float c, float d)
        {
            if (t < d / 2)
                return CubicOut(t * 2, b, c / 2, d);
            return CubicIn(t * 2 - d, b + c / 2, c / 2, d);
        }

        public float ElasticIn(float t, float b, float c, float d)
        {
            return ElasticIn(t, b, c, d, 0, d * kPeriod);
        }

        // The amplitude a (below |c|: c itself) and the period p in seconds.
        public float ElasticIn(float t, float b, float c, float d, float a, float p)
        {
            if (t == 0 || c == 0)
                return b;
            float u = (float)((double)t / d);
            if (u == 1)
                return b + c;
            double amplitude, s;
            ElasticShape(c, a, p, out amplitude, out s);
            double w = (double)u - 1;
            return (float)(-(amplitude * Math.Pow(2, 10 * w) * Math.Sin((w * d - s) * kTwoPi / p)) + b);
        }

        public float ElasticOut(float t, float b, float c, float d)
        {
            return ElasticOut(t, b, c, d, 0, d * kPeriod);
        }

        public float ElasticOut(float t, float b, float c, float d, float a, float p)
        {
            if (t == 0 || c == 0)
                return b;
            float u = (float)((double)t / d);
            if (u == 1)
                return b + c;
            double amplitude, s;
            ElasticShape(c, a, p, out amplitude, out s);
            return (float)(amplitude * Math.Pow(2, -10 * (double)u) * Math.Sin(((double)u * d - s) * kTwoPi / p) + c +
                           b);
        }

        public float ElasticInOut(float t, float b, float c, float d)
        {
            return ElasticInOut(t, b, c, d, 0, d * (kPeriod * kInOutPeriod));
        }

        public float ElasticInOut(float t, float b, float c, float d, float a, float p)
        {
            if (t == 0 || c == 0)
                return b;
            float u = (float)((double)t / ((double)d / 2));
            if (u == 2)
                return b + c;
            double amplitude, s;
            ElasticShape(c, a, p, out amplitude, out s);
            double w = (double)u - 1;
            double wave = Math.Sin((w * d - s) * kTwoPi / p);
            if (u < 1)
                return (float)(-0.5 * (amplitude * Math.Pow(2, 10 * w) * wave) + b);
            return (float)(amplitude * Math.Pow(2, -10 * w) * wave * 0.5 + c + b);
        }

        public float ElasticOutIn(float t, float b, float c, float d)
        {
            return ElasticOutIn(t, b, c, d, 0, d * kPeriod);
        }

        public float ElasticOutIn(float t, float b, float c, float d, float a, float p)
        {
            if (t < d / 2)
                return ElasticOut(t * 2, b, c / 2, d, a, p);
            return ElasticIn(t * 2 - d, b + c / 2, c / 2, d, a, p);
        }

        // An amplitude below the change is raised to it, with the quarter-period phase.
        static void ElasticShape(float c, float a, float p, out double amplitude, out double s)
        {
            if (a < Math.Abs(c))
            {
                amplitude = c;
                s = (double)p / 4;
            }
            else
            {
                amplitude = a;
                s = (double)p / kTwoPi * Math.Asin((double)c / a);
            }
        }

        public float ExpoIn(float t, float b, float c, float d)
        {
            return (float)((double)c * Math.Pow(2, 10 * ((double)t / d - 1)) + b);
        }

        public float ExpoOut(float t, float b, float c, float d)
        {
            return (float)((double)c * (1 - Math.Pow(2, -10 * (double)t / d)) + b);
        }

        public float ExpoInOut(float t, float b, float c, float d)
        {
            float u = (float)((double)t / ((double)d / 2));
            if (u < 1)
                return (float)((double)c / 2 * Math.Pow(2, 10 * ((double)u - 1)) + b);
            u = (float)((double)u - 1);
            return (float)((double)c / 2 * (2 - Math.Pow(2, -10 * (double)u)) + b);
        }

        public float ExpoOutIn(float t, float b, float c, float d)
        {
            if (t < d / 2)
                return ExpoOut(t * 2, b, c / 2, d);
            return ExpoIn(t * 2 - d, b + c / 2, c / 2, d);
        }

        public float QuadIn(float t, float b, float c, float d)
        {
            float u = (float)((double)t / d);
            return (float)((double)c * u * u + b);
        }

        public float QuadOut(float t, float b, float c, float d)
        {
            float u = (float)((double)t / d);
            return (float)(-(double)c * u * ((double)u - 2) + b);
        }

        public float QuadInOut(float t, float b, float c, float d)
        {
            float u = (float)((double)t / ((double)d / 2));
            if (u < 1)
                return (float)((double)c / 2 * u * u + b);
            u = (float)((double)u - 1);
            return (float)(-(double)c / 2 * ((double)u * ((double)u - 2) - 1) + b);
        }

        public float QuadOutIn(float t, float b, float c, float d)
        {
            if (t < d / 2)
                return QuadOut(t * 2, b, c / 2, d);
            return QuadIn(t * 2 - d, b + c / 2, c / 2, d);
        }

        public float QuartIn(float t, float b, float c, float d)
        {
            float u = (float)((double)t / d);
            return (float)((double)c * u * u * u * u + b);
        }

        public float QuartOut(float t, float b, float c, float d)
        {
            float u = (float)((double)t / d - 1);
            return (float)(-(double)c * ((double)u * u * u * u - 1) + b);
        }

        public float QuartInOut(float t, float b, float c, float d)
        {
            float u = (float)((double)t / ((double)d / 2));
            if (u < 1)
                return (float)((double)c / 2 * u * u * u * u + b);
            u = (float)((double)u - 2);
            return (float)(-(double)c / 2 * ((double)u * u * u * u - 2) + b);
        }

        public float QuartOutIn(float t, float b, float c, float d)
        {
            if (t < d / 2)
                return QuartOut(t * 2, b, c / 2, d);
            return QuartIn(t * 2 - d, b + c / 2, c / 2, d);
        }

        public float QuintIn(float t, float b, float c, float d)
        {
            float u = (float)((double)t / d);
            return (float)((double)c * u * u * u * u * u + b);
        }

        public float QuintOut(float t, float b, float c, float d)
        {
            double u = (float)((double)t / d - 1);  // held as a double, as in CubicOut
            return (float)((double)c * (u * u * u * u * u + 1) + b);
        }

        public float QuintInOut(float t, float b, float c, float d)
        {
            float u = (float)((double)t / ((double)d / 2));
            if (u < 1)
                return (float)((double)c / 2 * u * u * u * u * u + b);
            u = (float)((double)u - 2);
            return (float)((double)c / 2 * ((double)u * u * u * u * u + 2) + b);
        }

        public float QuintOutIn(float t, float b, float c, float d)
        {
            if (t < d / 2)
                return QuintOut(t * 2, b, c / 2, d);
            return QuintIn(t * 2 - d, b + c / 2, c / 2, d);
        }

        public float SineIn(float t, float b, float c, float d)
        {
            return (float)(-(double)c * Math.Cos((double)t / d * kHalfPi) + c + b);
        }

        // The sine by its series where the float it rounds to is certain, Math.Sin otherwise: this
        // runtime's Math.Sin is a slow x87 sine, and the result stays the float Math.Sin gives.
        // Within |x| < 1.6 the series to x^15 is within 1e-11 of the sine, and Math.Sin within
        // 1e-15; both products and sums then lie within (|c| + |b|) * 1e-10 of each other, so
        // when both ends of that margin round to one non-zero float, so does the curve. Zero
        // results take Math.Sin too, since the margin does not tell a zero's sign.
        public float SineOut(float t, float b, float c, float d)
        {
            double x = (double)t / d * kHalfPi;
            if (x > -1.6 && x < 1.6)
            {
                // The terms in pairs, so few multiplications wait on each other.
                double x2 = x * x, x4 = x2 * x2;
                double s = x * ((1 + x2 * (-1.0 / 6)) + x4 * (1.0 / 120 + x2 * (-1.0 / 5040)) +
                                x4 * x4 * ((1.0 / 362880 + x2 * (-1.0 / 39916800)) +
                                           x4 * (1.0 / 6227020800 + x2 * (-1.0 / 1307674368000))));
                double r = (double)c * s + b;
                double margin = ((c < 0 ? -(double)c : c) + (b < 0 ? -(double)b : b)) * 1e-10;
                float low = (float)(r - margin);
                if (low == (float)(r + margin) && low != 0) return low;
            }
            return (float)((double)c * Math.Sin(x) + b);
        }

        public float SineInOut(float t, float b, float c, float d)
        {
            return (float)(-(double)c / 2 * (Math.Cos(kPi * (double)t / d) - 1) + b);
        }

        public float SineOutIn(float t, float b, float c, float d)
        {
            if (t < d / 2)
                return SineOut(t * 2, b, c / 2, d);
            return SineIn(t * 2 - d, b + c / 2, c / 2, d);
        }

        public float Spring(float t, float b, float c, float d)
        {
            double n = (double)t / d;
            float u = (float)(n < 0 ? 0 : (n > 1 ? 1 : n));
            u = (float)((Math.Sin(u * (double)kPi * (0.2f + 2.5f * (double)u * u * u)) * Math.Pow(1 - (double)u, 2.2f) +
                         u) *
                        (1 + 1.2f * (1 - (double)u)));
            return (float)(b + (double)c * u);
        }
    }

    public static float Linear(float t, float b, float c, float d)
    {
        return Curves.Instance.Linear(t, b, c, d);
    }
    public static float BackIn(float t, float b, float c, float d)
    {
        return Curves.Instance.BackIn(t, b, c, d);
    }
    public static float BackIn(float t, float b, float c, float d, float s)
    {
        return Curves.Instance.BackIn(t, b, c, d, s);
    }
    public static float BackOut(float t, float b, float c, float d)
    {
        return Curves.Instance.BackOut(t, b, c, d);
    }
    public static float BackOut(float t, float b, float c, float d, float s)
    {
        return Curves.Instance.BackOut(t, b, c, d, s);
    }
    public static float BackInOut(float t, float b, float c, float d)
    {
        return Curves.Instance.BackInOut(t, b, c, d);
    }
    public static float BackInOut(float t, float b, float c, float d, float s)
    {
        return Curves.Instance.BackInOut(t, b, c, d, s);
    }
    public static float BackOutIn(float t, float b, float c, float d)
    {
        return Curves.Instance.BackOutIn(t, b, c, d);
    }
    public static float BackOutIn(float t, float b, float c, float d, float s)
    {
        return Curves.Instance.BackOutIn(t, b, c, d, s);
    }
    public static float BounceIn(float t, float b, float c, float d)
    {
        return Curves.Instance.BounceIn(t, b, c, d);
    }
    public static float BounceOut(float t, float b, float c, float d)
    {
        return Curves.Instance.BounceOut(t, b, c, d);
    }
    public static float BounceInOut(float t, float b, float c, float d)
    {
        return Curves.Instance.BounceInOut(t, b, c, d);
    }
    public static float BounceOutIn(float t, float b, float c, float d)
    {
        return Curves.Instance.BounceOutIn(t, b, c, d);
    }
    public static float CircIn(float t, float b, float c, float d)
    {
        return Curves.Instance.CircIn(t, b, c, d);
    }
    public static float CircOut(float t, float b, float c, float d)
    {
        return Curves.Instance.CircOut(t, b, c, d);
    }
    public static float CircInOut(float t, float b, float c, float d)
    {
        return Curves.Instance.CircInOut(t, b, c, d);
    }
    public static float CircOutIn(float t, float b, float c, float d)
    {
        return Curves.Instance.CircOutIn(t, b, c, d);
    }
    public static float CubicIn(float t, float b, float c, float d)
    {
        return Curves.Instance.CubicIn(t, b, c, d);
    }
    public static float CubicOut(float t, float b, float c, float d)
    {
        return Curves.Instance.CubicOut(t, b, c, d);
    }
    public static float CubicInOut(float t, float b, float c, float d)
    {
        return Curves.Instance.CubicInOut(t, b, c, d);
    }
    public static float CubicOutIn(float t, float b, float c, float d)
    {
        return Curves.Instance.CubicOutIn(t, b, c, d);
    }
    public static float ElasticIn(float t, float b, float c, float d)
    {
        return Curves.Instance.ElasticIn(t, b, c, d);
    }
    public static float ElasticIn(float t, float b, float c, float d, float a, float p)
    {
        return Curves.Instance.ElasticIn(t, b, c, d, a, p);
    }
    public static float ElasticOut(float t, float b, float c, float d)
    {
        return Curves.Instance.ElasticOut(t, b, c, d);
    }
    public static float ElasticOut(float t, float b, float c, float d, float a, float p)
    {
        return Curves.Instance.ElasticOut(t, b, c, d, a, p);
    }
    public static float ElasticInOut(float t, float b, float c, float d)
    {
        return Curves.Instance.ElasticInOut(t, b, c, d);
    }
    public static float ElasticInOut(float t, float b, float c, float d, float a, float p)
    {
        return Curves.Instance.ElasticInOut(t, b, c, d, a, p);
    }
    public static float ElasticOutIn(float t, float b, float c, float d)
    {
        return Curves.Instance.ElasticOutIn(t, b, c, d);
    }
    public static float ElasticOutIn(float t, float b, float c, float d, float a, float p)
    {
        return Curves.Instance.ElasticOutIn(t, b, c, d, a, p);
    }
    public static float ExpoIn(float t, float b, float c, float d)
    {
        return Curves.Instance.ExpoIn(t, b, c, d);
    }
    public static float ExpoOut(float t, float b, float c, float d)
    {
        return Curves.Instance.ExpoOut(t, b, c, d);
    }
    public static float ExpoInOut(float t, float b, float c, float d)
    {
        return Curves.Instance.ExpoInOut(t, b, c, d);
    }
    public static float ExpoOutIn(float t, float b, float c, float d)
    {
        return Curves.Instance.ExpoOutIn(t, b, c, d);
    }
    public static float QuadIn(float t, float b, float c, float d)
    {
        return Curves.Instance.QuadIn(t, b, c, d);
    }
    public static float QuadOut(float t, float b, float c, float d)
    {
        return Curves.Instance.QuadOut(t, b, c, d);
    }
    public static float QuadInOut(float t, float b, float c, float d)
    {
        return Curves.Instance.QuadInOut(t, b, c, d);
    }
    public static float QuadOutIn(float t, float b, float c, float d)
    {
        return Curves.Instance.QuadOutIn(t, b, c, d);
    }
    public static float QuartIn(float t, float b, float c, float d)
    {
        return Curves.Instance.QuartIn(t, b, c, d);
    }
    public static float QuartOut(float t, float b, float c, float d)
    {
        return Curves.Instance.QuartOut(t, b, c, d);
    }
    public static float QuartInOut(float t, float b, float c, float d)
    {
        return Curves.Instance.QuartInOut(t, b, c, d);
    }
    public static float QuartOutIn(float t, float b, float c, float d)
    {
        return Curves.Instance.QuartOutIn(t, b, c, d);
    }
    public static float QuintIn(float t, float b, float c, float d)
    {
        return Curves.Instance.QuintIn(t, b, c, d);
    }
    public static float QuintOut(float t, float b, float c, float d)
    {
        return Curves.Instance.QuintOut(t, b, c, d);
    }
    public static float QuintInOut(float t, float b, float c, float d)
    {
        return Curves.Instance.QuintInOut(t, b, c, d);
    }
    public static float QuintOutIn(float t, float b, float c, float d)
    {
        return Curves.Instance.QuintOutIn(t, b, c, d);
    }
    public static float SineIn(float t, float b, float c, float d)
    {
        return Curves.Instance.SineIn(t, b, c, d);
    }
    public static float SineOut(float t, float b, float c, float d)
    {
        return Curves.Instance.SineOut(t, b, c, d);
    }
    public static float SineInOut(float t, float b, float c, float d)
    {
        return Curves.Instance.SineInOut(t, b, c, d);
    }
    public static float SineOutIn(float t, float b, float c, float d)
    {
        return Curves.Instance.SineOutIn(t, b, c, d);
    }
    public static float Spring(float t, float b, float c, float d)
    {
        return Curves.Instance.Spring(t, b, c, d);
    }

    // The punch kinds' decaying swing: 0 at 0 and at 1.
    public static float Punch(float amplitude, float value)
    {
        return Tween.PunchCurve(amplitude, value);
    }
}
