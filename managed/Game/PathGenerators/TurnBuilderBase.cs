// The base of AdvancedSmooth's turn builders: the corner being smoothed (shared by every builder
// and every smoothing component, and carried from corner to corner), angle helpers in the ground
// plane and the arc sampler.
using System;
using System.Collections.Generic;
using KorvaEngine;

public abstract class TurnBuilderBase
{
    public const double kArcStep = Math.PI * 2.0 / 100.0;
    public const double kTwoPi = Math.PI * 2.0;

    public float ScoreBias;
    public float ScoreFactor = 1f;

    public static float CurrentRadius = 1f;
    public static Vector3 PreviousPoint, CurrentPoint, NextPoint;
    public static Vector3 PreviousTangent, Tangent, Normal, PreviousNormal;
    public static bool CornerChanged;

    public abstract void EmitTurn(AdvancedSmooth.Turn turn, List<Vector3> output);
    public virtual void AddMiddleTurns(List<AdvancedSmooth.Turn> turns) {}
    public virtual void AddEndTurns(List<AdvancedSmooth.Turn> turns) {}
    public virtual void AddStartTurns(List<AdvancedSmooth.Turn> turns) {}
    public virtual void OnCornerChanged() {}
    public abstract void PrepareCorner(int index, Vector3[] points);

    // The corner at point i: its neighbours at its height, the direction through the corner and
    // the normal to its right.
    public static void SetupCorner(int i, Vector3[] v)
    {
        CurrentPoint = v[i];
        PreviousPoint = v[i - 1];
        NextPoint = v[i + 1];
        PreviousPoint.y = CurrentPoint.y;
        NextPoint.y = CurrentPoint.y;
        PreviousTangent = Tangent;
        Tangent = Vector3.Normalize(Vector3.Normalize(NextPoint - CurrentPoint) -
                                    Vector3.Normalize(PreviousPoint - CurrentPoint));
        PreviousNormal = Normal;
        Normal = Vector3.Normalize(Vector3.Cross(Tangent, Vector3.up));
    }

    public static void ResetCornerChanged()
    {
        CornerChanged = false;
    }

    // Angles are atan2(z, x) in the ground plane.
    public static double VectorToAngle(Vector3 v)
    {
        return Math.Atan2(v.z, v.x);
    }

    public static Vector3 AngleToVector(double a)
    {
        return new Vector3((float)Math.Cos(a), 0f, (float)Math.Sin(a));
    }

    public static double ClampAngle(double a)
    {
        while (a < 0)
            a += kTwoPi;
        while (a > kTwoPi)
            a -= kTwoPi;
        return a;
    }

    public static double AngleIncreasing(double a, double b)
    {
        return ClampAngle(b - a);
    }

    public static double AngleDecreasing(double a, double b)
    {
        return ClampAngle(a - b);
    }

    public static double ArcLength(double angle, double radius)
    {
        return angle * radius;
    }

    public static double ToDegrees(double radians)
    {
        return radians * 57.29578;
    }

    // The arc from start to end around center, a point every 2 pi / 100 from the start and the
    // end point itself: an arc of no sweep adds one point.
    public static void AddArc(double start, double end, bool increasing, Vector3 center, List<Vector3> output,
                              float radius)
    {
        if (increasing)
        {
            while (end > start + kTwoPi)
                end -= kTwoPi;
            while (end < start)
                end += kTwoPi;
            for (double a = start; a < end; a += kArcStep)
                output.Add(center + AngleToVector(a) * radius);
        }
        else
        {
            while (end < start - kTwoPi)
                end += kTwoPi;
            while (end > start)
                end -= kTwoPi;
            for (double a = start; a > end; a -= kArcStep)
                output.Add(center + AngleToVector(a) * radius);
        }
        output.Add(center + AngleToVector(end) * radius);
    }

    public static void DrawArc(double start, double end, bool increasing, Vector3 center, float radius, Color color)
    {
        List<Vector3> points = new List<Vector3>();
        AddArc(start, end, increasing, center, points, radius);
        for (int i = 0; i + 1 < points.Count; i++)
            Debug.DrawLine(points[i], points[i + 1], color);
    }

    public static void DrawCircle(Vector3 center, float radius, Color color)
    {
        DrawArc(0.0, kTwoPi, true, center, radius, color);
    }
}
