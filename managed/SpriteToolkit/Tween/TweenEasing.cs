// Easing curves: each maps (start, end, progress) to a value, in single precision with the
// engine's float wrappers, so results match on every platform bit for bit.
using KorvaEngine;

public partial class Tween
{
    const float kPi = 3.1415927f;
    const float kHalfPi = 1.5707964f;
    const float kTwoPi = 6.2831855f;
    const float kBack = 1.70158f;
    const float kBounce = 7.5625f;
    const float kBounceSpan = 2.75f;
    const float kElasticPeriod = 0.3f;

    public void SelectEasing()
    {
        switch (easing)
        {
            case EasingKind.QuadraticIn: easeFunc = QuadraticIn; break;
            case EasingKind.QuadraticOut: easeFunc = QuadraticOut; break;
            case EasingKind.QuadraticInOut: easeFunc = QuadraticInOut; break;
            case EasingKind.CubicIn: easeFunc = CubicIn; break;
            case EasingKind.CubicOut: easeFunc = CubicOut; break;
            case EasingKind.CubicInOut: easeFunc = CubicInOut; break;
            case EasingKind.QuarticIn: easeFunc = QuarticIn; break;
            case EasingKind.QuarticOut: easeFunc = QuarticOut; break;
            case EasingKind.QuarticInOut: easeFunc = QuarticInOut; break;
            case EasingKind.QuinticIn: easeFunc = QuinticIn; break;
            case EasingKind.QuinticOut: easeFunc = QuinticOut; break;
            case EasingKind.QuinticInOut: easeFunc = QuinticInOut; break;
            case EasingKind.SineIn: easeFunc = SineIn; break;
            case EasingKind.SineOut: easeFunc = SineOut; break;
            case EasingKind.SineInOut: easeFunc = SineInOut; break;
            case EasingKind.ExponentialIn: easeFunc = ExponentialIn; break;
            case EasingKind.ExponentialOut: easeFunc = ExponentialOut; break;
            case EasingKind.ExponentialInOut: easeFunc = ExponentialInOut; break;
            case EasingKind.CircularIn: easeFunc = CircularIn; break;
            case EasingKind.CircularOut: easeFunc = CircularOut; break;
            case EasingKind.CircularInOut: easeFunc = CircularInOut; break;
            case EasingKind.Linear: easeFunc = Linear; break;
            case EasingKind.Spring: easeFunc = Spring; break;
            case EasingKind.BounceIn: easeFunc = BounceIn; break;
            case EasingKind.BounceOut: easeFunc = BounceOut; break;
            case EasingKind.BounceInOut: easeFunc = BounceInOut; break;
            case EasingKind.BackIn: easeFunc = BackIn; break;
            case EasingKind.BackOut: easeFunc = BackOut; break;
            case EasingKind.BackInOut: easeFunc = BackInOut; break;
            case EasingKind.ElasticIn: easeFunc = ElasticIn; break;
            case EasingKind.ElasticOut: easeFunc = ElasticOut; break;
            case EasingKind.ElasticInOut: easeFunc = ElasticInOut; break;
            default: break;  // Punch and unknown values keep whatever was installed
        }
    }

    public float QuadraticIn(float start, float end, float value)
    {
        float c = end - start;
        return c * value * value + start;
    }

    public float QuadraticOut(float start, float end, float value)
    {
        float c = end - start;
        return -c * value * (value - 2) + start;
    }

    public float QuadraticInOut(float start, float end, float value)
    {
        float c = end - start;
        float u = value / 0.5f;
        if (u < 1) return c / 2 * u * u + start;
        float w = u - 1;
        return -c / 2 * (w * (w - 2) - 1) + start;
    }

    public float CubicIn(float start, float end, float value)
    {
        float c = end - start;
        return c * value * value * value + start;
    }

    public float CubicOut(float start, float end, float value)
    {
        float c = end - start;
        float w = value - 1;
        return c * (w * w * w + 1) + start;
    }

    public float CubicInOut(float start, float end, float value)
    {
        float c = end - start;
        float u = value / 0.5f;
        if (u < 1) return c / 2 * u * u * u + start;
        float w = u - 2;
        return c / 2 * (w * w * w + 2) + start;
    }

    public float QuarticIn(float start, float end, float value)
    {
        float c = end - start;
        return c * value * value * value * value + start;
    }

    public float QuarticOut(float start, float end, float value)
    {
        float c = end - start;
        float w = value - 1;
        return -c * (w * w * w * w - 1) + start;
    }

    public float QuarticInOut(float start, float end, float value)
    {
        float c = end - start;
        float u = value / 0.5f;
        if (u < 1) return c / 2 * u * u * u * u + start;
        float w = u - 2;
        return -c / 2 * (w * w * w * w - 2) + start;
    }

    public float QuinticIn(float start, float end, float value)
    {
        float c = end - start;
        return c * value * value * value * value * value + start;
    }

    public float QuinticOut(float start, float end, float value)
    {
        float c = end - start;
        float w = value - 1;
        return c * (w * w * w * w * w + 1) + start;
    }

    public float QuinticInOut(float start, float end, float value)
    {
        float c = end - start;
        float u = value / 0.5f;
        if (u < 1) return c / 2 * u * u * u * u * u + start;
        float w = u - 2;
        return c / 2 * (w * w * w * w * w + 2) + start;
    }

    public float SineIn(float start, float end, float value)
    {
        float c = end - start;
        return -c * Mathf.Cos(value * kHalfPi) + c + start;
    }

    public float SineOut(float start, float end, float value)
    {
        float c = end - start;
        return c * Mathf.Sin(value * kHalfPi) + start;
    }

    public float SineInOut(float start, float end, float value)
    {
        float c = end - start;
        return -c / 2 * (Mathf.Cos(kPi * value) - 1) + start;
    }

    public float ExponentialIn(float start, float end, float value)
    {
        float c = end - start;
        return c * Mathf.Pow(2, 10 * (value - 1)) + start;
    }

    public float ExponentialOut(float start, float end, float value)
    {
        float c = end - start;
        return c * (1 - Mathf.Pow(2, -10 * value)) + start;
    }

    public float ExponentialInOut(float start, float end, float value)
    {
        float c = end - start;
        float u = value / 0.5f;
        if (u < 1) return c / 2 * Mathf.Pow(2, 10 * (u - 1)) + start;
        float w = u - 1;
        return c / 2 * (2 - Mathf.Pow(2, -10 * w)) + start;
    }

    public float CircularIn(float start, float end, float value)
    {
        float c = end - start;
        return -c * (Mathf.Sqrt(1 - value * value) - 1) + start;
    }

    public float CircularOut(float start, float end, float value)
    {
        float c = end - start;
        float w = value - 1;
        return c * Mathf.Sqrt(1 - w * w) + start;
    }

    public float CircularInOut(float start, float end, float value)
    {
        float c = end - start;
        float u = value / 0.5f;
        if (u < 1) return -c / 2 * (Mathf.Sqrt(1 - u * u) - 1) + start;
        float w = u - 2;
        return c / 2 * (Mathf.Sqrt(1 - w * w) + 1) + start;
    }

    public float Linear(float start, float end, float value)
    {
        float c = end - start;
        return start + c * Mathf.Clamp(value, 0, 1);
    }

    public float Spring(float start, float end, float value)
    {
        float c = end - start;
        float p = Mathf.Clamp(value, 0, 1);
        float q = (Mathf.Sin(p * kPi * (0.2f + 2.5f * p * p * p)) * Mathf.Pow(1 - p, 2.2f) + p) *
                  (1 + 1.2f * (1 - p));
        return start + c * q;
    }

    public float BounceIn(float start, float end, float value)
    {
        float c = end - start;
        return c - BounceOut(0, c, 1 - value) + start;
    }

    public float BounceOut(float start, float end, float value)
    {
        float c = end - start;
        float t = value;
        if (t < 1 / kBounceSpan) return c * (kBounce * t * t) + start;
        if (t < 2 / kBounceSpan)
        {
            float w = t - 1.5f / kBounceSpan;
            return c * (kBounce * w * w + 0.75f) + start;
        }
        if (t < 2.5f / kBounceSpan)
        {
            float w = t - 2.25f / kBounceSpan;
            return c * (kBounce * w * w + 0.9375f) + start;
        }
        float v = t - 2.625f / kBounceSpan;
        return c * (kBounce * v * v + 0.984375f) + start;
    }

    public float BounceInOut(float start, float end, float value)
    {
        float c = end - start;
        if (value < 0.5f) return BounceIn(0, c, value * 2) * 0.5f + start;
        return BounceOut(0, c, value * 2 - 1) * 0.5f + c * 0.5f + start;
    }

    public float BackIn(float start, float end, float value)
    {
        float c = end - start;
        const float s = kBack;
        return c * value * value * ((s + 1) * value - s) + start;
    }

    public float BackOut(float start, float end, float value)
    {
        float c = end - start;
        const float s = kBack;
        float w = value - 1;
        return c * (w * w * ((s + 1) * w + s) + 1) + start;
    }

    public float BackInOut(float start, float end, float value)
    {
        float c = end - start;
        float s = kBack * 1.525f;
        float u = value / 0.5f;
        if (u < 1) return c / 2 * (u * u * ((s + 1) * u - s)) + start;
        float w = u - 2;
        return c / 2 * (w * w * ((s + 1) * w + s) + 2) + start;
    }

    public float ElasticIn(float start, float end, float value)
    {
        float c = end - start;
        if (value == 0) return start;
        if (value == 1) return start + c;
        const float p = kElasticPeriod;
        const float s = p / 4;
        float w = value - 1;
        return -(c * Mathf.Pow(2, 10 * w) * Mathf.Sin((w - s) * kTwoPi / p)) + start;
    }

    public float ElasticOut(float start, float end, float value)
    {
        float c = end - start;
        if (value == 0) return start;
        if (value == 1) return start + c;
        const float p = kElasticPeriod;
        const float s = p / 4;
        return c * Mathf.Pow(2, -10 * value) * Mathf.Sin((value - s) * kTwoPi / p) + c + start;
    }

    public float ElasticInOut(float start, float end, float value)
    {
        float c = end - start;
        if (value == 0) return start;
        float u = value / 0.5f;
        if (u == 2) return start + c;
        const float p = kElasticPeriod;
        const float s = p / 4;
        float w = u - 1;
        if (u < 1) return -0.5f * (c * Mathf.Pow(2, 10 * w) * Mathf.Sin((w - s) * kTwoPi / p)) + start;
        return c * Mathf.Pow(2, -10 * w) * Mathf.Sin((w - s) * kTwoPi / p) * 0.5f + c + start;
    }

    // Angles in degrees, interpolated along the shorter arc; a difference of exactly 180 either
    // way runs the plain interpolation.
    public static float AngleLerp(float start, float end, float value)
    {
        const float full = 360, half = 180;
        if (end - start < -half) return start + ((full - start) + end) * value;
        if (end - start > half) return start - ((full - end) + start) * value;
        return start + (end - start) * value;
    }

    // The punch tweens' decaying oscillation, zero at both ends.
    public static float PunchCurve(float amplitude, float value)
    {
        if (value == 0 || value == 1) return 0;
        const float p = kElasticPeriod;
        return amplitude * Mathf.Pow(2, -10 * value) * Mathf.Sin(value * kTwoPi / p);
    }
}
