// The main camera's spawner of surface marks (footsteps, scorch marks). Only the asking is here
// yet: it records the marks placed and counts the clearings, and holds the interval its callers
// read.
using System.Collections.Generic;
using KorvaEngine;

public class SurfaceMarkSpawner : MonoBehaviour
{
    public struct PlacedMark
    {
        public int kind;
        public Vector3 position;
    }

    public float markInterval = 0.3f;  // seconds
    public int clearCount;
    public readonly List<PlacedMark> placed = new List<PlacedMark>();

    public void PlaceMark(int kind, Vector3 position)
    {
        PlacedMark mark = new PlacedMark();
        mark.kind = kind;
        mark.position = position;
        placed.Add(mark);
    }

    public void ClearMarks()
    {
        clearCount++;
        placed.Clear();
    }
}
