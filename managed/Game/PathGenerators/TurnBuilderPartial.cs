// AdvancedSmooth's partial turn: one arc from the previous corner to this one that continues the
// previous heading (the circle through both corners tangent to it there). Its emission makes the
// arc's end direction the corner's new heading.
using System.Collections.Generic;
using KorvaEngine;

public class TurnBuilderPartial : TurnBuilderBase
{
    public Vector3 circleCenter;
    public double startAngle, endAngle;
    public bool increasing;

    public override void PrepareCorner(int index, Vector3[] points)
    {
    }

    public override void AddMiddleTurns(List<AdvancedSmooth.Turn> turns)
    {
        Vector3 a = PreviousPoint, b = CurrentPoint;
        bool crossed;
        Vector3 center =
            PathPolygon.RayIntersectionXZ(a, Vector3.Cross(PreviousTangent, Vector3.up), a + (b - a) * 0.5f,
                                          Vector3.Cross(b - a, Vector3.up), out crossed);
        if (!crossed)
            return;
        circleCenter = center;
        startAngle = VectorToAngle(a - center);
        endAngle = VectorToAngle(b - center);
        increasing = !PathPolygon.IsRightOrOn(center, a, a + PreviousTangent);
        double sweep = increasing ? AngleIncreasing(startAngle, endAngle) : AngleDecreasing(startAngle, endAngle);
        turns.Add(new AdvancedSmooth.Turn((float)(sweep * (center - b).magnitude), 0, this));
    }

    public override void EmitTurn(AdvancedSmooth.Turn turn, List<Vector3> output)
    {
        Vector3 b = CurrentPoint;
        AddArc(startAngle, endAngle, increasing, circleCenter, output, (circleCenter - b).magnitude);
        Normal = Vector3.Normalize(b - circleCenter);
        Tangent = Vector3.Normalize(Vector3.Cross(Normal, Vector3.up));
        Normal = -Normal;
        if (!increasing)
        {
            Tangent = -Tangent;
            Normal = -Normal;
        }
        CornerChanged = true;
    }
}
