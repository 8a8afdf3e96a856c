// Replaces the corners of a path by arcs of a turning radius: at every inner point the full and
// partial turn builders propose turns, the cheapest is sampled into the new point list.
using System;
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

public class AdvancedSmooth : PathModifierBehaviour
{
    // One proposed turn: its length, which of its builder's shapes, and the builder.
    public struct Turn : IComparable<Turn>
    {
        public float Length;
        public int Id;
        public TurnBuilderBase Builder;

        public Turn(float length, int id, TurnBuilderBase builder)
        {
            Length = length;
            Id = id;
            Builder = builder;
        }

        public float Score
        {
            get { return Length * Builder.ScoreFactor + Builder.ScoreBias; }
        }

        public int CompareTo(Turn other)
        {
            float a = Score, b = other.Score;
            if (a < b)
                return -1;
            if (a > b)
                return 1;
            return 0;
        }

        public void Emit(List<Vector3> output)
        {
            Builder.EmitTurn(this, output);
        }
    }

    public TurnBuilderFull FullTurns = new TurnBuilderFull();
    public TurnBuilderPartial PartialTurns = new TurnBuilderPartial();
    public float TurnRadius = 1f;

    public override PathDataKind InputKind
    {
        get { return PathDataKind.VectorPath; }
    }

    public override PathDataKind OutputKind
    {
        get { return PathDataKind.VectorPath; }
    }

    public override void Apply(Path path, PathDataKind source)
    {
        Vector3[] v = path.points;
        if (v == null || v.Length <= 2)
            return;
        List<Vector3> output = new List<Vector3>();
        output.Add(v[0]);
        TurnBuilderBase.CurrentRadius = TurnRadius;
        for (int i = 1; i < v.Length - 1; i++)
        {
            List<Turn> turns = new List<Turn>();
            TurnBuilderBase.SetupCorner(i, v);
            FullTurns.PrepareCorner(i, v);
            PartialTurns.PrepareCorner(i, v);
            TurnBuilderBase.CornerChanged = false;
            if (i == 1)
            {
                FullTurns.AddStartTurns(turns);
                PartialTurns.AddStartTurns(turns);
            }
            else
            {
                FullTurns.AddMiddleTurns(turns);
                PartialTurns.AddMiddleTurns(turns);
            }
            EmitBestTurn(turns, output);
            if (i == v.Length - 2)
            {
                FullTurns.AddEndTurns(turns);
                PartialTurns.AddEndTurns(turns);
                EmitBestTurn(turns, output);
            }
        }
        output.Add(v[v.Length - 1]);
        path.points = output.ToArray();
    }

    public void EmitBestTurn(List<Turn> turns, List<Vector3> output)
    {
        if (turns.Count == 0)
            return;
        turns.Sort();
        turns[0].Emit(output);
        turns.Clear();
        if (TurnBuilderBase.CornerChanged)
        {
            FullTurns.OnCornerChanged();
            PartialTurns.OnCornerChanged();
        }
    }
}
