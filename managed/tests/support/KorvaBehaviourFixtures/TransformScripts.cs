// Scripts that move, turn and re-parent scene objects through the Transform API; each returns
// what it saw as text for the native test to compare.
using System;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class TransformApi
    {
        static string F(float value) { return value.ToString("F3"); }
        static string V(Vector3 v) { return "(" + F(v.x) + "," + F(v.y) + "," + F(v.z) + ")"; }
        static string Q(Quaternion q) { return "(" + F(q.x) + "," + F(q.y) + "," + F(q.z) + "," + F(q.w) + ")"; }

        static string Try(Api.Call call) { return Api.Try(call); }

        static Transform Make(string name, Transform parent)
        {
            Transform t = new GameObject(name).transform;
            t.parent = parent;
            return t;
        }

        public static string Rotations()
        {
            Transform t = Make("turned", null);
            t.localRotation = new Quaternion(0, 0, 0, 0);
            string zero = Q(t.localRotation);
            t.localRotation = new Quaternion(0, 0, 2, 0);
            string scaled = Q(t.localRotation);
            t.localEulerAngles = new Vector3(10, 20, 30);
            string euler = V(t.localEulerAngles);
            t.eulerAngles = new Vector3(0, 90, 0);
            return zero + " " + scaled + " " + euler + " " + V(t.forward) + " " + V(t.right) + " " + V(t.up);
        }

        public static string Motions()
        {
            Transform t = Make("mover", null);
            t.eulerAngles = new Vector3(0, 90, 0);
            t.Translate(new Vector3(0, 0, 1));
            string self = V(t.position);
            t.Translate(new Vector3(0, 0, 1), TransformSpace.World);
            string world = V(t.position);
            Transform other = Make("other", null);
            other.eulerAngles = new Vector3(0, -90, 0);
            t.Translate(1, 0, 0, other);
            string relative = V(t.position);
            Quaternion before = t.rotation;
            t.Rotate(Vector3.zero, 45);
            string zeroAxis = (Q(t.rotation) == Q(before) ? "same" : "turned");
            t.Rotate(0, -90, 0);
            string back = V(t.forward);
            t.Rotate(new Vector3(0, 1, 0), 90, TransformSpace.World);
            string worldTurn = V(t.forward);
            t.position = new Vector3(1, 0, 0);
            t.rotation = Quaternion.identity;
            t.RotateAround(Vector3.zero, new Vector3(0, 1, 0), 90);
            return self + " " + world + " " + relative + " " + zeroAxis + " " + back + " " + worldTurn + " " +
                   V(t.position) + " " + V(t.forward);
        }

        public static string LookAts()
        {
            Transform t = Make("looker", null);
            t.position = new Vector3(1, 2, 3);
            t.LookAt(new Vector3(1, 12, 3));
            string up = V(t.forward);
            Quaternion before = t.rotation;
            t.LookAt(t.position);
            string own = (Q(t.rotation) == Q(before) ? "same" : "turned");
            Transform target = Make("target", null);
            target.position = new Vector3(11, 2, 3);
            t.LookAt(target);
            string atTarget = V(t.forward);
            t.LookAt((Transform)null);
            return up + " " + own + " " + atTarget + " " + V(t.forward);
        }

        public static string Hierarchy()
        {
            Transform root = Make("root", null);
            Transform a = Make("a", root);
            Transform b = Make("b", root);
            Transform leaf = Make("leaf", a);
            root.position = new Vector3(10, 0, 0);
            root.localScale = new Vector3(2, 2, 2);
            leaf.position = new Vector3(12, 0, 0);
            string kept = V(leaf.localPosition) + " " + V(leaf.lossyScale);
            string point = V(a.TransformPoint(new Vector3(1, 0, 0))) + " " +
                           V(a.InverseTransformPoint(a.TransformPoint(1, 2, 3)));
            string finds = (a.Find("..") == root) + " " + (leaf.Find("../../b") == b) + " " +
                           (root.Find("a/leaf") == leaf) + " " + (root.Find("nobody") == null) + " " +
                           (root.FindChildNamed("b") == b);
            string relations = (leaf.root == root) + " " + leaf.IsChildOf(root) + " " + root.IsChildOf(root) + " " +
                               b.IsChildOf(a) + " " + (root.childCount == root.GetChildCount()) + " " +
                               (root.parent == null);
            string errors = Try(() => root.GetChild(-1).name) + " " + Try(() => root.GetChild(2).name) + " " +
                            Try(() => leaf.IsChildOf(null).ToString());
            root.DetachChildren();
            string detached = root.childCount + " " + V(leaf.position) + " " + (a.parent == null);
            return kept + " | " + point + " | " + finds + " | " + relations + " | " + errors + " | " + detached;
        }

        // The enumerator counts indices: moving each child away shifts the rest down by one.
        public static string Enumeration()
        {
            Transform root = Make("root", null);
            for (int i = 0; i < 4; ++i) Make("c" + i, root);
            string names = "";
            foreach (Transform child in root) names += child.name;
            string moved = "";
            foreach (Transform child in root)
            {
                moved += child.name;
                child.parent = null;
            }
            return names + " " + moved + " " + root.childCount;
        }

        public static string Destroyed(Transform t)
        {
            return Try(() => V(t.position)) + " " + Try(() => t.childCount.ToString());
        }

        public static string Reparent(Transform t, Transform parent)
        {
            t.parent = parent;
            return (t.parent == parent) + " " + (t.parent == null);
        }
    }
}
