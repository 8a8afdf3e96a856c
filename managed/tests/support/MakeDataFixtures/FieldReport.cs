// A behaviour with a stored field of every kind korva-mkdata writes. On Start it logs one line
// of every value as the player read it from the file.
using System.Collections.Generic;
using System.Text;
using KorvaEngine;

namespace MakeDataFixtures
{
    public enum Speed { Slow = 1, Fast = 70000 }
    public enum Small : byte { None = 0, Many = 200 }

    public class ReportBase : MonoBehaviour
    {
        public int inherited = -1;
    }

    public class FieldReport : ReportBase
    {
        public int count;
        public float ratio;
        public double precise;
        public bool flag;
        public byte raw;
        public string label = "unset";
        public Speed speed;
        public Small small;
        public Vector2 spot;
        public Vector3 position;
        public Quaternion turn;
        public Color tint;
        public Color32 tint32;
        public Rect area;
        public LayerMask layers;
        public GameObject other;
        public Transform otherTransform;
        public FieldReport peer;
        public Material skin;
        public Texture2D picture;
        public Mesh shape;
        public int[] numbers;
        public List<float> weights;
        public string[] names;
        public List<Vector3> points;
        public List<bool> switches;
        public Speed[] speeds;
        public GameObject[] others;
        public List<Material> skins;
        public int untouched = 42;

        static string Name(Object o) { return o == null ? "null" : o.name; }

        // A transform's name, its parent's when it has one, and its class.
        static string TransformName(Transform t)
        {
            return t.name + (t.parent != null ? " under " + t.parent.name : "") + "/" + t.GetType().Name;
        }

        void Start()
        {
            StringBuilder b = new StringBuilder("FieldReport " + name + ":");
            b.AppendFormat(" inherited={0} count={1} ratio={2} precise={3} flag={4} raw={5}",
                           inherited, count, ratio.ToString("R"), precise.ToString("R"), flag, raw);
            b.AppendFormat(" label=[{0}] speed={1} small={2}", label, speed, small);
            b.AppendFormat(" spot={0},{1} position={2},{3},{4}", spot.x, spot.y, position.x, position.y, position.z);
            b.AppendFormat(" turn={0},{1},{2},{3}", turn.x, turn.y, turn.z, turn.w);
            b.AppendFormat(" tint={0},{1},{2},{3} tint32={4},{5},{6},{7}", tint.r, tint.g, tint.b, tint.a,
                           tint32.r, tint32.g, tint32.b, tint32.a);
            b.AppendFormat(" area={0},{1},{2},{3} layers={4}", area.x, area.y, area.width, area.height, layers.value);
            b.AppendFormat(" other={0} otherTransform={1} peer={2}", Name(other),
                           otherTransform == null ? "null" : TransformName(otherTransform),
                           Name(peer));
            b.AppendFormat(" skin={0} picture={1} shape={2}", Name(skin), Name(picture), Name(shape));
            b.Append(" numbers=" + string.Join(";", System.Array.ConvertAll(numbers ?? new int[0], x => x.ToString())));
            b.Append(" weights=" +
                     string.Join(";", (weights ?? new List<float>()).ConvertAll(x => x.ToString("R")).ToArray()));
            b.Append(" names=" + string.Join(";", System.Array.ConvertAll(names ?? new string[0], x => "[" + x + "]")));
            b.Append(" points=" +
                     string.Join(
                         ";", (points ?? new List<Vector3>()).ConvertAll(p => p.x + "," + p.y + "," + p.z).ToArray()));
            b.Append(" switches=" +
                     string.Join(";", (switches ?? new List<bool>()).ConvertAll(x => x.ToString()).ToArray()));
            b.Append(" speeds=" + string.Join(";", System.Array.ConvertAll(speeds ?? new Speed[0], x => x.ToString())));
            b.Append(" others=" + string.Join(";", System.Array.ConvertAll(others ?? new GameObject[0], x => Name(x))));
            b.Append(" skins=" + string.Join(";", (skins ?? new List<Material>()).ConvertAll(x => Name(x)).ToArray()));
            b.Append(" untouched=" + untouched);
            Debug.Log(b.ToString());
        }
    }
}
