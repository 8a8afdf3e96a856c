// The controller object's overview map of the battlefield. Only the cell codes that name places
// in analytics events are here yet: the area is the bounding box of the object's collider, its
// corner of smallest x and largest z at the object's position, cut into 4 x 4 cells lettered a-d
// by column and numbered 4-1 from the far strip of smallest z.
using KorvaEngine;

public class TacticalMap : MonoBehaviour
{
    const int kCells = 4;

    // The cell code of a position: its column letter, then the separator and its row digit; an
    // axis outside the area, or on a cell border, gives nothing for that axis.
    public string EncodeCoveredCells(Vector3 position)
    {
        Collider area = collider;
        if (area == null) return "";
        Vector3 p = transform.position;
        Vector3 s = area.bounds.size;
        float w = s.x / kCells;
        float h = s.z / kCells;
        string code = "";
        for (int k = 0; k < kCells; ++k)
        {
            if (position.x > p.x + k * w && position.x < p.x + (k + 1) * w)
            {
                code += (char)('a' + k);
                break;
            }
        }
        for (int k = 0; k < kCells; ++k)
        {
            float low = p.z - s.z + k * h;
            if (position.z > low && position.z < low + h)
            {
                code += GameLiterals.MapCellSeparator + (kCells - k);
                break;
            }
        }
        return code;
    }
}
