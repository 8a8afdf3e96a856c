// Script classes whose fields the engine stores. Each Expected method writes, with the class
// library's BinaryWriter, the bytes the engine must produce for the object's stored fields, so
// the layout is checked against a writer that is not the engine's own.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public enum ShortEnum : short { A = 1 }
    public enum ByteEnum : byte { A = 1, B = 200 }
    public enum IntEnum { A = 1, B = 70000 }

    public struct UserStruct
    {
        public int x;
    }

    static class Golden
    {
        public static void Align(BinaryWriter w)
        {
            while (w.BaseStream.Position % 4 != 0) w.Write((byte)0);
        }

        public static void Text(BinaryWriter w, string s)
        {
            byte[] bytes = Encoding.UTF8.GetBytes(s ?? "");
            w.Write(bytes.Length);
            w.Write(bytes);
            Align(w);
        }

        public static void Vector(BinaryWriter w, Vector3 v)
        {
            w.Write(v.x); w.Write(v.y); w.Write(v.z);
        }
    }

    public class FieldBase : MonoBehaviour
    {
        public int baseValue = 11;
        float basePrivate = 5;
        public float BasePrivate { get { return basePrivate; } }
    }

    // Every selection rule and most kinds of single fields.
    public class StoredKinds : FieldBase
    {
        public int count = 7;
        float hidden = 1.5f;
        [SerializeField] float marked = 2.5f;
        public static int shared = 3;
        public readonly int fixedValue = 4;
        [NonSerialized] public int notStored = 5;
        public const int constant = 6;
        public bool flag = true;
        public int afterFlag = -2;
        public double precise = 1.0 / 3.0;
        public string text = "grüße";
        public string nothing;
        public short small = 1;
        public long wide = 2;
        public char letter = 'x';
        public uint unsigned = 3;
        public UserStruct user;
        public ShortEnum unsupported = ShortEnum.A;
        public ByteEnum byteEnum = ByteEnum.B;
        public IntEnum intEnum = IntEnum.B;
        public byte raw = 9;
        public Vector3 position = new Vector3(1, 2, 3);
        public Color32 tint = new Color32(1, 2, 3, 4);
        public Bounds box = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 4, 6));
        public Quaternion turn = new Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
        public Transform target;
        public object untyped;
        public LayerMask layers = -5;

        public float Hidden { get { return hidden; } }

        public static byte[] Expected(StoredKinds o)
        {
            MemoryStream stream = new MemoryStream();
            BinaryWriter w = new BinaryWriter(stream);
            w.Write(o.baseValue);
            w.Write(o.count);
            w.Write(o.marked);
            w.Write(o.flag); Golden.Align(w);
            w.Write(o.afterFlag);
            w.Write(o.precise);
            Golden.Text(w, o.text);
            Golden.Text(w, o.nothing);
            w.Write((byte)o.byteEnum); Golden.Align(w);
            w.Write((int)o.intEnum);
            w.Write(o.raw); Golden.Align(w);
            Golden.Vector(w, o.position);
            w.Write(o.tint.r); w.Write(o.tint.g); w.Write(o.tint.b); w.Write(o.tint.a);
            Golden.Vector(w, o.box.center); Golden.Vector(w, o.box.extents);
            w.Write(o.turn.x); w.Write(o.turn.y); w.Write(o.turn.z); w.Write(o.turn.w);
            w.Write(o.target != null ? o.target.GetInstanceID() : 0); w.Write(0);
            w.Write(o.layers.value);
            return stream.ToArray();
        }

        public void Change()
        {
            baseValue = 0; count = 0; marked = 0; flag = false; afterFlag = 0; precise = 0;
            text = "changed"; byteEnum = ByteEnum.A; intEnum = IntEnum.A; raw = 0;
            position = Vector3.zero; tint = new Color32(); box = new Bounds(); turn = new Quaternion();
            target = null;
        }

        public string Describe()
        {
            return string.Format("{0} {1} {2} {3} {4} {5:R} {6} {7} {8} {9} {10} {11} {12} {13} {14}", baseValue, count,
                                 marked, flag, afterFlag, precise, text, nothing == null ? "null" : "'" + nothing + "'",
                                 byteEnum, intEnum, raw, position, tint, box, target == null ? "none" : target.name);
        }
    }

    // The class's own attribute adds its private fields, not those of its base class.
    [SerializePrivateVariables]
    public class PrivateFields : FieldBase
    {
        float own = 8;
        public float Own { get { return own; } }
    }

    [Serializable]
    public class Payload
    {
        public static int made;
        public int value = 3;
        public string label = "p";
        public Payload() { made++; }
    }

    // Two serializable classes that hold each other: only the depth rule ends them.
    [Serializable]
    public class Ping
    {
        public int value = 1;
        public Pong next;
        public int tail = 2;
    }

    [Serializable]
    public class Pong
    {
        public int value = 1;
        public Ping next;
        public int tail = 2;
    }

    [Serializable]
    public class Looped
    {
        public int value = 4;
        public Looped self;
    }

    public class NotSerializable
    {
        public int value = 5;
    }

    public class NestedFields : MonoBehaviour
    {
        public Payload payload;
        public Ping chain;
        public Looped looped;
        public NotSerializable plain;
        public System.Random corlib;
        public AnimationCurve curve;

        public bool PayloadMade { get { return payload != null; } }

        public int Depth()
        {
            int depth = 0;
            object current = chain;
            while (current != null)
            {
                depth++;
                current = current is Ping ? (object)((Ping)current).next : ((Pong)current).next;
            }
            return depth;
        }
    }

    // Arrays and lists of every stored element kind, and some that are not stored.
    public class StoredArrays : MonoBehaviour
    {
        public int[] numbers = { 1, 2, 3 };
        public int[] none;
        public List<int> listed = new List<int>(8);
        public bool[] flags = { true, false, true, true, false };
        public byte[] bytes = { 7 };
        public string[] words = { "a", null, "ccc" };
        public Vector3[] points = { new Vector3(1, 2, 3) };
        public List<Vector3> pointList;
        public IntEnum[] enums = { IntEnum.B };
        public double[] doubles = { 1 };
        public long[] longs = { 1 };
        public Bounds[] boxes = new Bounds[1];
        public int[][] jagged = { new int[] { 1 } };
        public List<List<int>> lists = new List<List<int>>();
        public Payload[] payloads = new Payload[2];
        public Transform[] targets = new Transform[2];

        public StoredArrays()
        {
            listed.Add(4); listed.Add(5); listed.Add(6);
        }

        public static byte[] Expected(StoredArrays o)
        {
            MemoryStream stream = new MemoryStream();
            BinaryWriter w = new BinaryWriter(stream);
            w.Write(3); w.Write(1); w.Write(2); w.Write(3);
            w.Write(0);
            w.Write(3); w.Write(4); w.Write(5); w.Write(6);
            w.Write(5); foreach (bool b in o.flags) w.Write(b); Golden.Align(w);
            w.Write(1); w.Write((byte)7); Golden.Align(w);
            w.Write(3); Golden.Text(w, "a"); Golden.Text(w, ""); Golden.Text(w, "ccc");
            w.Write(1); Golden.Vector(w, new Vector3(1, 2, 3));
            w.Write(0);
            w.Write(1); w.Write(70000);
            w.Write(2);
            for (int i = 0; i < 2; ++i) { w.Write(3); Golden.Text(w, "p"); }
            w.Write(2);
            for (int i = 0; i < 2; ++i)
            {
                int id = o.targets[i] != null ? o.targets[i].GetInstanceID() : 0;
                w.Write(id);
                w.Write(0);
            }
            return stream.ToArray();
        }

        public string Describe()
        {
            StringBuilder b = new StringBuilder();
            b.Append(numbers == null ? "null" : string.Join(",", Array.ConvertAll(numbers, x => x.ToString())));
            b.Append(" | ").Append(none == null ? "null" : none.Length.ToString());
            b.Append(" | ").Append(string.Join(",", listed.ConvertAll(x => x.ToString()).ToArray()));
            b.Append(" | ").Append(string.Join(",", Array.ConvertAll(flags, x => x ? "1" : "0")));
            b.Append(" | ").Append(string.Join(",", Array.ConvertAll(words, x => x == null ? "null" : x)));
            b.Append(" | ").Append(pointList == null ? "null" : pointList.Count.ToString());
            b.Append(" | ").Append(
                string.Join(",", Array.ConvertAll(payloads, x => x == null ? "null" : x.value.ToString())));
            b.Append(" | ").Append(string.Join(",", Array.ConvertAll(targets, x => x == null ? "none" : x.name)));
            return b.ToString();
        }

        public int ListedCapacity { get { return listed.Capacity; } }

        public void Clear()
        {
            numbers = null; none = null; listed = null; flags = new bool[0]; words = null; pointList = null;
            payloads = null; targets = null;
        }
    }

    // References that a stored file may try to put into a field of another class.
    public class TypedReferences : MonoBehaviour
    {
        public Transform transformField;
        public GameObject objectField;
        public StoredKinds scriptField;
        public Transform[] transforms;
        public Payload nested = new Payload();
        public Transform[] missing;

        public void Link(Transform t) { transforms = new Transform[] { t, null }; }
        public int MissingLength() { return missing == null ? -1 : missing.Length; }

        public string Describe()
        {
            return string.Format(
                "{0} {1} {2} {3}", transformField == null ? "null" : transformField.name,
                objectField == null ? "null" : objectField.name, scriptField == null ? "null" : "script",
                transforms == null ? "null"
                                   : string.Join(",", Array.ConvertAll(transforms, x => x == null ? "null" : x.name)));
        }
    }

    public class NestedArrays : MonoBehaviour
    {
        public Payload[] items = new Payload[2];
        public Payload first;

        public void Fill()
        {
            items = new Payload[] { new Payload(), new Payload() };
            items[0].value = 10; items[1].value = 20;
            first = items[0];
        }

        public bool KeepsFirst() { return items.Length > 0 && object.ReferenceEquals(items[0], first); }
        public void Scramble() { foreach (Payload p in items) p.value = 0; }
        public void Shrink() { items = new Payload[] { new Payload() }; first = items[0]; }
        public string Values() { return string.Join(",", Array.ConvertAll(items, x => x.value.ToString())); }
    }
}

namespace KorvaBehaviourFixtures
{
    // Twenty stored fields of mixed kinds, and large arrays, for the serialization benchmarks.
    public class TwentyFields : MonoBehaviour
    {
        public int i0 = 1, i1 = 2, i2 = 3, i3 = 4, i4 = 5, i5 = 6;
        public float f0 = 1, f1 = 2, f2 = 3, f3 = 4;
        public string s0 = "first", s1 = "second name";
        public Vector3 v0, v1, v2;
        public bool b0 = true, b1;
        public Color color = new Color(1, 0, 0, 1);
        public Quaternion rotation = new Quaternion(0, 0, 0, 1);
        public Transform target;
    }

    public class LargeInts : MonoBehaviour
    {
        public int[] numbers;
        public void Make(int count)
        {
            numbers = new int[count];
            for (int i = 0; i < count; ++i) numbers[i] = i;
        }
    }

    public class LargePoints : MonoBehaviour
    {
        public Vector3[] points;
        public void Make(int count)
        {
            points = new Vector3[count];
            for (int i = 0; i < count; ++i) points[i] = new Vector3(i, i, i);
        }
    }
}

namespace KorvaBehaviourFixtures
{
    // Plain fields between every kind that breaks a block copy of them, in a base class, a
    // nested class and arrays of it, filled from a seed.
    public class RunBase : MonoBehaviour
    {
        public int baseCount;
        public bool baseFlag;
        public Vector2 baseSpot;
    }

    [Serializable]
    public class RunPart
    {
        public float weight;
        public bool on;
        public Vector3 where;
        public string label = "";
        public int[] codes = new int[0];
        public int after;
    }

    public class MixedRuns : RunBase
    {
        public int count;
        public float scale;
        public double precise;
        public IntEnum choice;
        public Vector4 corner;
        public bool enabledFlag;
        public byte raw;
        public ByteEnum small;
        public Rect area;
        public Matrix4x4 matrix;
        public Bounds box;
        public Color tint;
        public Color32 packed;
        public LayerMask layers;
        public Quaternion turn;
        public string title = "", note = "";
        public Transform target;
        public int afterTarget;
        public RunPart part = new RunPart();
        public float afterPart;
        public RunPart[] parts = new RunPart[0];
        public List<float> weights = new List<float>();
        public Vector3 last;
        public bool lastFlag;

        static readonly string[] Texts = { "", "a", "grüße", "first", "a longer text of some length", null };

        static float F(System.Random random) { return (float)(random.NextDouble() * 200 - 100); }
        static Vector3 V(System.Random random) { return new Vector3(F(random), F(random), F(random)); }
        static string T(System.Random random) { return Texts[random.Next(Texts.Length)]; }

        static RunPart Part(System.Random random)
        {
            RunPart part = new RunPart();
            part.weight = F(random);
            part.on = random.Next(2) == 1;
            part.where = V(random);
            part.label = T(random);
            part.codes = new int[random.Next(4)];
            for (int i = 0; i < part.codes.Length; ++i) part.codes[i] = random.Next();
            part.after = random.Next();
            return part;
        }

        public void Fill(int seed)
        {
            System.Random random = new System.Random(seed);
            baseCount = random.Next(); baseFlag = random.Next(2) == 1; baseSpot = new Vector2(F(random), F(random));
            count = random.Next(); scale = F(random); precise = random.NextDouble();
            choice = random.Next(2) == 1 ? IntEnum.A : IntEnum.B;
            corner = new Vector4(F(random), F(random), F(random), F(random));
            enabledFlag = random.Next(2) == 1; raw = (byte)random.Next(256);
            small = random.Next(2) == 1 ? ByteEnum.A : ByteEnum.B;
            area = new Rect(F(random), F(random), F(random), F(random));
            matrix.m00 = F(random); matrix.m10 = F(random); matrix.m01 = F(random); matrix.m33 = F(random);
            box = new Bounds(V(random), V(random));
            tint = new Color(F(random), F(random), F(random), F(random));
            packed = new Color32((byte)random.Next(256), (byte)random.Next(256), (byte)random.Next(256),
                                 (byte)random.Next(256));
            layers = random.Next();
            turn = new Quaternion(F(random), F(random), F(random), F(random));
            title = T(random); note = T(random);
            afterTarget = random.Next();
            part = random.Next(4) == 0 ? null : Part(random);
            afterPart = F(random);
            parts = new RunPart[random.Next(3)];
            for (int i = 0; i < parts.Length; ++i) parts[i] = Part(random);
            weights = new List<float>();
            for (int i = random.Next(4); i > 0; --i) weights.Add(F(random));
            last = V(random); lastFlag = random.Next(2) == 1;
        }
    }
}
