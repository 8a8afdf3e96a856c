// AdvancedSmooth's full turns: two circles of the turning radius beside every corner, joined
// from the previous corner's circles by their four common tangents; start and end turns join the
// path's end points to the first and last corner's circles.
using System;
using System.Collections.Generic;
using KorvaEngine;

public class TurnBuilderFull : TurnBuilderBase
{
    const float kImpossiblePenalty = 10000000f;

    public Vector3 previousPlusCenter, previousMinusCenter;
    public Vector3 plusCenter, minusCenter;
    public double gammaPlus, gammaMinus;
    public double previousGammaMinus, previousGammaPlus;
    public double minusTangentAngle, plusTangentAngle;
    public double lengthPlusPlus, lengthPlusMinus, lengthMinusPlus, lengthMinusMinus;
    public double alphaPlusMinus, alphaMinusPlus;
    public double thetaPlusPlus, thetaMinusMinus, thetaPlusMinus, thetaMinusPlus;

    public TurnBuilderFull()
    {
        previousPlusCenter = Vector3.zero;
        previousMinusCenter = Vector3.zero;
    }

    public override void PrepareCorner(int index, Vector3[] points)
    {
        previousPlusCenter = plusCenter;
        previousMinusCenter = minusCenter;
        previousGammaPlus = gammaPlus;
        previousGammaMinus = gammaMinus;
        PlaceCircles();
    }

    public override void OnCornerChanged()
    {
        PlaceCircles();
    }

    void PlaceCircles()
    {
        float r = CurrentRadius;
        plusCenter = CurrentPoint + Normal * r;
        minusCenter = CurrentPoint - Normal * r;
        gammaPlus = VectorToAngle(CurrentPoint - plusCenter);
        gammaMinus = gammaPlus + Math.PI;
    }

    static AdvancedSmooth.Turn MakeTurn(float length, int id, TurnBuilderBase builder)
    {
        return new AdvancedSmooth.Turn(length, id, builder);
    }

    public override void AddStartTurns(List<AdvancedSmooth.Turn> turns)
    {
        float r = CurrentRadius;
        Vector3 s = PreviousPoint;
        double d = (s - plusCenter).magnitude;
        if (d >= r)
        {
            double theta = VectorToAngle(s - plusCenter);
            double beta = Math.PI / 2 - Math.Asin(r / d);
            plusTangentAngle = theta + beta;
            turns.Add(MakeTurn((float)AngleIncreasing(plusTangentAngle, gammaPlus), 0, this));
        }
        d = (s - minusCenter).magnitude;
        if (d >= r)
        {
            double theta = VectorToAngle(s - minusCenter);
            double beta = Math.PI / 2 - Math.Asin(r / d);
            minusTangentAngle = theta - beta;
            turns.Add(MakeTurn((float)AngleDecreasing(minusTangentAngle, gammaMinus), 1, this));
        }
    }

    public override void AddEndTurns(List<AdvancedSmooth.Turn> turns)
    {
        float r = CurrentRadius;
        Vector3 e = NextPoint;
        double d = (e - plusCenter).magnitude;
        if (d >= r)
        {
            double theta = VectorToAngle(e - plusCenter);
            double beta = Math.PI / 2 - Math.Asin(r / d);
            plusTangentAngle = theta - beta;
            turns.Add(MakeTurn((float)AngleIncreasing(gammaPlus, plusTangentAngle), 6, this));
        }
        d = (e - minusCenter).magnitude;
        if (d >= r)
        {
            double theta = VectorToAngle(e - minusCenter);
            double beta = Math.PI / 2 - Math.Asin(r / d);
            minusTangentAngle = theta + beta;
            turns.Add(MakeTurn((float)AngleDecreasing(gammaMinus, minusTangentAngle), 7, this));
        }
    }

    // The inner candidates' second arc is scored from the angle theta -/+ alpha, as the turn has
    // always been scored; the emitted arc runs from the tangent point proper.
    public override void AddMiddleTurns(List<AdvancedSmooth.Turn> turns)
    {
        float r = CurrentRadius;
        thetaPlusPlus = VectorToAngle(plusCenter - previousPlusCenter);
        thetaMinusMinus = VectorToAngle(minusCenter - previousMinusCenter);
        thetaPlusMinus = VectorToAngle(minusCenter - previousPlusCenter);
        thetaMinusPlus = VectorToAngle(plusCenter - previousMinusCenter);
        double dPM = (minusCenter - previousPlusCenter).magnitude;
        double dMP = (plusCenter - previousMinusCenter).magnitude;
        bool impossiblePM = false, impossibleMP = false;
        if (dPM < 2 * r)
        {
            dPM = 2 * r;
            impossiblePM = true;
        }
        if (dMP < 2 * r)
        {
            dMP = 2 * r;
            impossibleMP = true;
        }
        alphaPlusMinus = impossiblePM ? 0 : Math.PI / 2 - Math.Asin(2 * r / dPM);
        alphaMinusPlus = impossibleMP ? 0 : Math.PI / 2 - Math.Asin(2 * r / dMP);

        double halfPi = Math.PI / 2;
        lengthPlusPlus = AngleIncreasing(previousGammaPlus, thetaPlusPlus - halfPi) +
                         AngleIncreasing(thetaPlusPlus - halfPi, gammaPlus);
        lengthPlusMinus = AngleIncreasing(previousGammaPlus, thetaPlusMinus - alphaPlusMinus) +
                          AngleDecreasing(thetaPlusMinus + alphaPlusMinus, gammaMinus);
        lengthMinusPlus = AngleDecreasing(previousGammaMinus, thetaMinusPlus + alphaMinusPlus) +
                          AngleIncreasing(thetaMinusPlus - alphaMinusPlus, gammaPlus);
        lengthMinusMinus = AngleDecreasing(previousGammaMinus, thetaMinusMinus + halfPi) +
                           AngleDecreasing(thetaMinusMinus + halfPi, gammaMinus);

        lengthPlusPlus = lengthPlusPlus * r + ((previousPlusCenter + AngleToVector(thetaPlusPlus - halfPi) * r) -
                                               (plusCenter + AngleToVector(thetaPlusPlus - halfPi) * r)).magnitude;
        lengthPlusMinus = lengthPlusMinus * r +
                          ((previousPlusCenter + AngleToVector(thetaPlusMinus - alphaPlusMinus) * r) -
                           (minusCenter + AngleToVector(thetaPlusMinus - alphaPlusMinus + Math.PI) * r)).magnitude;
        lengthMinusPlus = lengthMinusPlus * r +
                          ((previousMinusCenter + AngleToVector(thetaMinusPlus + alphaMinusPlus) * r) -
                           (plusCenter + AngleToVector(thetaMinusPlus + alphaMinusPlus + Math.PI) * r)).magnitude;
        lengthMinusMinus = lengthMinusMinus * r + ((previousMinusCenter + AngleToVector(thetaMinusMinus + halfPi) * r) -
                                                   (minusCenter + AngleToVector(thetaMinusMinus + halfPi) * r))
                                                      .magnitude;
        if (impossiblePM)
            lengthPlusMinus += kImpossiblePenalty;
        if (impossibleMP)
            lengthMinusPlus += kImpossiblePenalty;

        turns.Add(MakeTurn((float)lengthPlusPlus, 2, this));
        turns.Add(MakeTurn((float)lengthPlusMinus, 3, this));
        turns.Add(MakeTurn((float)lengthMinusPlus, 4, this));
        turns.Add(MakeTurn((float)lengthMinusMinus, 5, this));
    }

    public override void EmitTurn(AdvancedSmooth.Turn turn, List<Vector3> output)
    {
        float r = CurrentRadius;
        double halfPi = Math.PI / 2;
        switch (turn.Id)
        {
            case 0:
                AddArc(plusTangentAngle, gammaPlus, true, plusCenter, output, r);
                break;
            case 1:
                AddArc(minusTangentAngle, gammaMinus, false, minusCenter, output, r);
                break;
            case 2:
                AddArc(previousGammaPlus, thetaPlusPlus - halfPi, true, previousPlusCenter, output, r);
                AddArc(thetaPlusPlus - halfPi, gammaPlus, true, plusCenter, output, r);
                break;
            case 3:
                AddArc(previousGammaPlus, thetaPlusMinus - alphaPlusMinus, true, previousPlusCenter, output, r);
                AddArc(thetaPlusMinus - alphaPlusMinus + Math.PI, gammaMinus, false, minusCenter, output, r);
                break;
            case 4:
                AddArc(previousGammaMinus, thetaMinusPlus + alphaMinusPlus, false, previousMinusCenter, output, r);
                AddArc(thetaMinusPlus + alphaMinusPlus + Math.PI, gammaPlus, true, plusCenter, output, r);
                break;
            case 5:
                AddArc(previousGammaMinus, thetaMinusMinus + halfPi, false, previousMinusCenter, output, r);
                AddArc(thetaMinusMinus + halfPi, gammaMinus, false, minusCenter, output, r);
                break;
            case 6:
                AddArc(gammaPlus, plusTangentAngle, true, plusCenter, output, r);
                break;
            case 7:
                AddArc(gammaMinus, minusTangentAngle, false, minusCenter, output, r);
                break;
        }
    }
}
