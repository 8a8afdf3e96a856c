// A marker for every fallen soldier on a fixed 20 x 20 grid below this object (-4 to 3.6 in x
// and z, in steps of 0.4). The cells are taken in a shuffled order that is the same on every
// run, so one more fallen soldier adds one marker and moves none of the others.
using KorvaEngine;

public class RandomDecorator : MonoBehaviour
{
    public const int Seed = 14531089;
    public const int GridSide = 20;
    public const int CellCount = GridSide * GridSide;
    public const float GridSize = 8f;

    public Transform MarkerPrefab;

    void Start()
    {
        PlaceMarkers();
    }

    public void PlaceMarkers()
    {
        int n = Mathf.Min(SoldierStorage.Fallen.Count, CellCount);
        if (n == 0 || MarkerPrefab == null) return;
        int[] cells = new int[CellCount];
        for (int i = 0; i < CellCount; i++) cells[i] = i;
        Shuffle(cells);
        for (int k = 0; k < n; k++)
        {
            Transform marker = (Transform)Instantiate(MarkerPrefab);
            marker.parent = transform;
            marker.localPosition = CellPosition(cells[k]);
        }
    }

    public static Vector3 CellPosition(int cell)
    {
        return new Vector3((cell % GridSide) / (float)GridSide * GridSize - GridSize / 2f, 0f,
                           (cell / GridSide) / (float)GridSide * GridSize - GridSize / 2f);
    }

    // Swaps each element with one drawn anywhere in the array. The draws come from a generator
    // of its own with the fixed seed: seeding the engine's shared one would make every later draw
    // of the scene (tips, animation speeds, unit choices) the same on every run.
    public static void Shuffle(int[] cells)
    {
        System.Random draws = new System.Random(Seed);
        for (int i = 0; i < cells.Length; i++)
        {
            int j = draws.Next(0, cells.Length);
            int kept = cells[i];
            cells[i] = cells[j];
            cells[j] = kept;
        }
    }
}
