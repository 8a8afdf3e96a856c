// Entry points of position, facing, scale and rotation tweens, and of shakes and punches. The to,
// add and by forms only label the table; the from forms put the target into the given state at
// once and let the tween run back.
using System.Collections;
using KorvaEngine;

public partial class Tween
{
    static void AttachLabelled(GameObject target, Hashtable table, string kind, string variant)
    {
        table[Keys.Kind] = kind;
        table[Keys.Variant] = variant;
        Attach(target, table);
    }

    // A Transform under the kind's main key becomes copies of where that transform is now.
    static void SnapshotTransform(Hashtable table, string mainKey)
    {
        if (!table.Contains(mainKey) || table[mainKey] == null || table[mainKey].GetType() != typeof(Transform)) return;
        Transform source = (Transform)table[mainKey];
        table[Keys.Position] = source.position;
        table[Keys.Rotation] = source.eulerAngles;
        table[Keys.Scale] = source.localScale;
    }

    static bool UseLocal(Hashtable table)
    {
        return table.Contains(Keys.UseLocal) ? (bool)table[Keys.UseLocal] : DefaultSettings.useLocal;
    }

    static Vector3 UpVector(Hashtable table)
    {
        return table[Keys.UpVector] is Vector3 ? (Vector3)table[Keys.UpVector] : DefaultSettings.upVector;
    }

    // The state to show: a Transform's (through `fromTransform`), a Vector3, or the present x, y
    // and z over `current` when the main key is absent; another type changes nothing.
    static Vector3 ShownState(Hashtable table, string mainKey, Vector3 current,
                              System.Func<Transform, Vector3> fromTransform)
    {
        if (table.Contains(mainKey))
        {
            object main = table[mainKey];
            if (main is Transform) return fromTransform((Transform)main);
            if (main is Vector3) return (Vector3)main;
            return current;
        }
        Vector3 shown = current;
        if (table.Contains(Keys.X)) shown.x = (float)table[Keys.X];
        if (table.Contains(Keys.Y)) shown.y = (float)table[Keys.Y];
        if (table.Contains(Keys.Z)) shown.z = (float)table[Keys.Z];
        return shown;
    }

    public static void PositionTo(GameObject target, Vector3 position, float duration)
    {
        PositionToArgs(target, MakeArgs(Keys.Position, position, Keys.Duration, duration));
    }

    public static void PositionFrom(GameObject target, Vector3 position, float duration)
    {
        PositionFromArgs(target, MakeArgs(Keys.Position, position, Keys.Duration, duration));
    }

    public static void PositionAdd(GameObject target, Vector3 amount, float duration)
    {
        PositionAddArgs(target, MakeArgs(Keys.Amount, amount, Keys.Duration, duration));
    }

    public static void PositionBy(GameObject target, Vector3 amount, float duration)
    {
        PositionByArgs(target, MakeArgs(Keys.Amount, amount, Keys.Duration, duration));
    }

    public static void PositionToArgs(GameObject target, Hashtable args)
    {
        Hashtable table = NormalizeArgs(args);
        SnapshotTransform(table, Keys.Position);
        AttachLabelled(target, table, Kinds.Move, Variants.To);
    }

    public static void PositionFromArgs(GameObject target, Hashtable args)
    {
        Hashtable table = NormalizeArgs(args);
        bool local = UseLocal(table);
        Transform moved = target.transform;
        if (table.Contains(Keys.Path))
        {
            Vector3[] points;
            object given = table[Keys.Path];
            if (given != null && given.GetType() == typeof(Vector3[]))
            {
                points = (Vector3[])((Vector3[])given).Clone();
            }
            else
            {
                Transform[] marks = (Transform[])given;
                points = new Vector3[marks.Length];
                for (int i = 0; i < marks.Length; ++i) points[i] = marks[i].position;
            }
            if (points.Length == 0)
            {
                Debug.LogError(Messages.PositionFromEmptyPath);
                return;
            }
            Vector3 here = moved.position;
            if ((points[points.Length - 1] - here).sqrMagnitude >= 1e-10f)
            {
                Vector3[] longer = new Vector3[points.Length + 1];
                System.Array.Copy(points, longer, points.Length);
                longer[points.Length] = local ? moved.localPosition : here;
                points = longer;
            }
            if (local) moved.localPosition = points[0];
            else moved.position = points[0];
            table[Keys.Path] = points;
        }
        else
        {
            Vector3 remembered = local ? moved.localPosition : moved.position;
            Vector3 shown = ShownState(table, Keys.Position, remembered, t => t.position);
            if (local) moved.localPosition = shown;
            else moved.position = shown;
            table[Keys.Position] = remembered;
        }
        AttachLabelled(target, table, Kinds.Move, Variants.To);
    }

    public static void PositionAddArgs(GameObject target, Hashtable args)
    {
        AttachLabelled(target, NormalizeArgs(args), Kinds.Move, Variants.Add);
    }

    public static void PositionByArgs(GameObject target, Hashtable args)
    {
        AttachLabelled(target, NormalizeArgs(args), Kinds.Move, Variants.By);
    }

    // A move of nothing in no time: the tween ends in its first pass.
    public static void AttachEmptyMove(GameObject target)
    {
        PositionBy(target, Vector3.zero, 0);
    }

    public static void LocalScaleTo(GameObject target, Vector3 scale, float duration)
    {
        LocalScaleToArgs(target, MakeArgs(Keys.Scale, scale, Keys.Duration, duration));
    }

    public static void LocalScaleFrom(GameObject target, Vector3 scale, float duration)
    {
        LocalScaleFromArgs(target, MakeArgs(Keys.Scale, scale, Keys.Duration, duration));
    }

    public static void LocalScaleAdd(GameObject target, Vector3 amount, float duration)
    {
        LocalScaleAddArgs(target, MakeArgs(Keys.Amount, amount, Keys.Duration, duration));
    }

    public static void LocalScaleBy(GameObject target, Vector3 amount, float duration)
    {
        LocalScaleByArgs(target, MakeArgs(Keys.Amount, amount, Keys.Duration, duration));
    }

    public static void LocalScaleToArgs(GameObject target, Hashtable args)
    {
        Hashtable table = NormalizeArgs(args);
        SnapshotTransform(table, Keys.Scale);
        AttachLabelled(target, table, Kinds.Scale, Variants.To);
    }

    public static void LocalScaleFromArgs(GameObject target, Hashtable args)
    {
        Hashtable table = NormalizeArgs(args);
        Vector3 remembered = target.transform.localScale;
        target.transform.localScale = ShownState(table, Keys.Scale, remembered, t => t.localScale);
        table[Keys.Scale] = remembered;
        AttachLabelled(target, table, Kinds.Scale, Variants.To);
    }

    public static void LocalScaleAddArgs(GameObject target, Hashtable args)
    {
        AttachLabelled(target, NormalizeArgs(args), Kinds.Scale, Variants.Add);
    }

    public static void LocalScaleByArgs(GameObject target, Hashtable args)
    {
        AttachLabelled(target, NormalizeArgs(args), Kinds.Scale, Variants.By);
    }

    public static void RotationTo(GameObject target, Vector3 rotation, float duration)
    {
        RotationToArgs(target, MakeArgs(Keys.Rotation, rotation, Keys.Duration, duration));
    }

    public static void RotationFrom(GameObject target, Vector3 rotation, float duration)
    {
        RotationFromArgs(target, MakeArgs(Keys.Rotation, rotation, Keys.Duration, duration));
    }

    public static void RotationAdd(GameObject target, Vector3 amount, float duration)
    {
        RotationAddArgs(target, MakeArgs(Keys.Amount, amount, Keys.Duration, duration));
    }

    public static void RotationBy(GameObject target, Vector3 amount, float duration)
    {
        RotationByArgs(target, MakeArgs(Keys.Amount, amount, Keys.Duration, duration));
    }

    public static void RotationToArgs(GameObject target, Hashtable args)
    {
        Hashtable table = NormalizeArgs(args);
        SnapshotTransform(table, Keys.Rotation);
        AttachLabelled(target, table, Kinds.Rotate, Variants.To);
    }

    public static void RotationFromArgs(GameObject target, Hashtable args)
    {
        Hashtable table = NormalizeArgs(args);
        bool local = UseLocal(table);
        Transform turned = target.transform;
        Vector3 remembered = local ? turned.localEulerAngles : turned.eulerAngles;
        Vector3 shown = ShownState(table, Keys.Rotation, remembered, t => t.eulerAngles);
        if (local) turned.localEulerAngles = shown;
        else turned.eulerAngles = shown;
        table[Keys.Rotation] = remembered;
        AttachLabelled(target, table, Kinds.Rotate, Variants.To);
    }

    public static void RotationAddArgs(GameObject target, Hashtable args)
    {
        AttachLabelled(target, NormalizeArgs(args), Kinds.Rotate, Variants.Add);
    }

    public static void RotationByArgs(GameObject target, Hashtable args)
    {
        AttachLabelled(target, NormalizeArgs(args), Kinds.Rotate, Variants.By);
    }

    public static void FacingFrom(GameObject target, Vector3 lookAt, float duration)
    {
        FacingFromArgs(target, MakeArgs(Keys.LookAt, lookAt, Keys.Duration, duration));
    }

    public static void FacingTo(GameObject target, Vector3 lookAt, float duration)
    {
        FacingToArgs(target, MakeArgs(Keys.LookAt, lookAt, Keys.Duration, duration));
    }

    // Faces the look target at once (about one axis when asked) and rotates back.
    public static void FacingFromArgs(GameObject target, Hashtable args)
    {
        Hashtable table = NormalizeArgs(args);
        if (!table.Contains(Keys.LookAt))
        {
            Debug.LogError(Messages.FacingFromNoLookAt);
            return;
        }
        Transform turned = target.transform;
        Vector3 remembered = turned.eulerAngles;
        Vector3 up = UpVector(table);
        object look = table[Keys.LookAt];
        if (look != null && look.GetType() == typeof(Transform)) turned.LookAt(((Transform)look).position, up);
        else if (look is Vector3) turned.LookAt((Vector3)look, up);
        if (table.Contains(Keys.Axis))
            turned.eulerAngles = RestrictToAxis(turned.eulerAngles, remembered, table[Keys.Axis] as string);
        table[Keys.Rotation] = remembered;
        AttachLabelled(target, table, Kinds.Rotate, Variants.To);
    }

    // Keeps the named axis of `turned` and the other two of `start`; another name keeps all.
    static Vector3 RestrictToAxis(Vector3 turned, Vector3 start, string axis)
    {
        if (axis == Keys.X) return new Vector3(turned.x, start.y, start.z);
        if (axis == Keys.Y) return new Vector3(start.x, turned.y, start.z);
        if (axis == Keys.Z) return new Vector3(start.x, start.y, turned.z);
        return turned;
    }

    public static void FacingToArgs(GameObject target, Hashtable args)
    {
        Hashtable table = NormalizeArgs(args);
        object look = table[Keys.LookAt];
        if (look != null && look.GetType() == typeof(Transform))
        {
            table[Keys.Position] = ((Transform)look).position;
            table[Keys.Rotation] = ((Transform)look).eulerAngles;
        }
        AttachLabelled(target, table, Kinds.Look, Variants.To);
    }

    public static void PositionShake(GameObject target, Vector3 amount, float duration)
    {
        PositionShakeArgs(target, MakeArgs(Keys.Amount, amount, Keys.Duration, duration));
    }

    public static void LocalScaleShake(GameObject target, Vector3 amount, float duration)
    {
        LocalScaleShakeArgs(target, MakeArgs(Keys.Amount, amount, Keys.Duration, duration));
    }

    public static void RotationShake(GameObject target, Vector3 amount, float duration)
    {
        RotationShakeArgs(target, MakeArgs(Keys.Amount, amount, Keys.Duration, duration));
    }

    public static void PositionPunch(GameObject target, Vector3 amount, float duration)
    {
        PositionPunchArgs(target, MakeArgs(Keys.Amount, amount, Keys.Duration, duration));
    }

    public static void RotationPunch(GameObject target, Vector3 amount, float duration)
    {
        RotationPunchArgs(target, MakeArgs(Keys.Amount, amount, Keys.Duration, duration));
    }

    public static void LocalScalePunch(GameObject target, Vector3 amount, float duration)
    {
        LocalScalePunchArgs(target, MakeArgs(Keys.Amount, amount, Keys.Duration, duration));
    }

    public static void PositionShakeArgs(GameObject target, Hashtable args)
    {
        AttachLabelled(target, NormalizeArgs(args), Kinds.Shake, Variants.Position);
    }

    public static void LocalScaleShakeArgs(GameObject target, Hashtable args)
    {
        AttachLabelled(target, NormalizeArgs(args), Kinds.Shake, Variants.Scale);
    }

    public static void RotationShakeArgs(GameObject target, Hashtable args)
    {
        AttachLabelled(target, NormalizeArgs(args), Kinds.Shake, Variants.Rotation);
    }

    static void AttachPunch(GameObject target, Hashtable args, string variant)
    {
        Hashtable table = NormalizeArgs(args);
        table[Keys.Easing] = EasingKind.Punch;
        AttachLabelled(target, table, Kinds.Punch, variant);
    }

    public static void PositionPunchArgs(GameObject target, Hashtable args)
    {
        AttachPunch(target, args, Variants.Position);
    }
    public static void RotationPunchArgs(GameObject target, Hashtable args)
    {
        AttachPunch(target, args, Variants.Rotation);
    }
    public static void LocalScalePunchArgs(GameObject target, Hashtable args)
    {
        AttachPunch(target, args, Variants.Scale);
    }
}
