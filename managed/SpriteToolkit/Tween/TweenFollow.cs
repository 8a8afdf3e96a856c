// Functions a script calls every frame to make an object follow a changing target: one step of
// the engine's critical damping from rest per call, nothing kept between calls; and approach
// functions that move a value toward a target by a speed over the frame's time.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

public partial class Tween
{
    // The in-place half of NormalizeArgs: the caller's numbers become floats, and the table is
    // read with the caller's keys. No copies are made, so a running tween's table (normalised
    // already) costs nothing per frame.
    static void FloatNumbersInPlace(Hashtable args)
    {
        List<object> keys = null;
        // The dictionary enumerator hands out keys and values without boxing an entry each.
        IDictionaryEnumerator entries = args.GetEnumerator();
        while (entries.MoveNext())
        {
            object value = entries.Value;
            if (value != null && (value.GetType() == typeof(int) || value.GetType() == typeof(double)))
            {
                if (keys == null) keys = new List<object>();
                keys.Add(entries.Key);
            }
        }
        if (keys == null) return;
        foreach (object key in keys)
        {
            object value = args[key];
            args[key] = value.GetType() == typeof(int) ? (float)(int)value : (float)(double)value;
        }
    }

    static float SmoothingTime(Hashtable args)
    {
        return args.Contains(Keys.Duration) ? (float)args[Keys.Duration] * DefaultSettings.immediateFraction
                                            : DefaultSettings.immediateTime;
    }

    static Vector3 DampVector(Vector3 current, Vector3 target, float time)
    {
        float vx = 0, vy = 0, vz = 0;
        return new Vector3(Mathf.SmoothDamp(current.x, target.x, ref vx, time),
                           Mathf.SmoothDamp(current.y, target.y, ref vy, time),
                           Mathf.SmoothDamp(current.z, target.z, ref vz, time));
    }

    static Vector3 DampAngles(Vector3 current, Vector3 target, float time)
    {
        float vx = 0, vy = 0, vz = 0;
        return new Vector3(Mathf.SmoothDampAngle(current.x, target.x, ref vx, time),
                           Mathf.SmoothDampAngle(current.y, target.y, ref vy, time),
                           Mathf.SmoothDampAngle(current.z, target.z, ref vz, time));
    }

    public static void FollowColor(GameObject target, Color color, float duration)
    {
        FollowColor(target, MakeArgs(Keys.Color, color, Keys.Duration, duration));
    }

    public static void FollowColor(GameObject target, Hashtable args)
    {
        FloatNumbersInPlace(args);
        if (!(args.Contains(Keys.WithChildren) && !(bool)args[Keys.WithChildren]))
            foreach (Transform child in target.transform) FollowColor(child.gameObject, args);

        Color current = MainColor(target);
        Color goal = ColorFromKeys(args, current);
        float time = SmoothingTime(args);
        float vr = 0, vg = 0, vb = 0, va = 0;
        SetMainColor(target, new Color(Mathf.SmoothDamp(current.r, goal.r, ref vr, time),
                                       Mathf.SmoothDamp(current.g, goal.g, ref vg, time),
                                       Mathf.SmoothDamp(current.b, goal.b, ref vb, time),
                                       Mathf.SmoothDamp(current.a, goal.a, ref va, time)));
    }

    public static void FollowAlpha(GameObject target, float alpha, float duration)
    {
        FollowAlpha(target, MakeArgs(Keys.Alpha, alpha, Keys.Duration, duration));
    }

    public static void FollowAlpha(GameObject target, Hashtable args)
    {
        args[Keys.ChannelA] = args[Keys.Alpha];
        FollowColor(target, args);
    }

    public static void FollowAudio(GameObject target, float volume, float pitch, float duration)
    {
        FollowAudio(target, MakeArgs(Keys.Volume, volume, Keys.Pitch, pitch, Keys.Duration, duration));
    }

    public static void FollowAudio(GameObject target, Hashtable args)
    {
        FloatNumbersInPlace(args);
        AudioSource source =
            args.Contains(Keys.SoundSource) ? (AudioSource)args[Keys.SoundSource] : target.GetComponent<AudioSource>();
        if (source == null)
        {
            Debug.LogError(Messages.FollowNoAudioSource);
            return;
        }
        Vector2 current = new Vector2(source.volume, source.pitch), goal = current;
        if (args.Contains(Keys.Volume)) goal.x = (float)args[Keys.Volume];
        if (args.Contains(Keys.Pitch)) goal.y = (float)args[Keys.Pitch];
        float time = SmoothingTime(args);
        float vx = 0, vy = 0;
        source.volume = Mathf.SmoothDampAngle(current.x, goal.x, ref vx, time);
        source.pitch = Mathf.SmoothDampAngle(current.y, goal.y, ref vy, time);
    }

    // What the table form does with a table of only these two keys, without making the table: the
    // camera calls this every frame.
    public static void FollowRotation(GameObject target, Vector3 rotation, float duration)
    {
        TurnToward(target, rotation, DefaultSettings.useLocal, duration * DefaultSettings.immediateFraction);
    }

    public static void FollowRotation(GameObject target, Hashtable args)
    {
        FloatNumbersInPlace(args);
        object given = args[Keys.Rotation];
        Vector3 goal = given is Transform ? ((Transform)given).eulerAngles
                       : given is Vector3 ? (Vector3)given
                                          : Vector3.zero;
        TurnToward(target, goal, UseLocal(args), SmoothingTime(args));
    }

    static void TurnToward(GameObject target, Vector3 goal, bool local, float time)
    {
        Transform turned = target.transform;
        Vector3 before = turned.eulerAngles;
        Vector3 current = local ? turned.localEulerAngles : before;
        Vector3 next = DampAngles(current, goal, time);
        if (local) turned.localEulerAngles = next;
        else turned.eulerAngles = next;
        Rigidbody body = target.GetComponent<Rigidbody>();
        if (body != null)
        {
            Vector3 after = turned.eulerAngles;
            turned.eulerAngles = before;
            body.MoveRotation(Quaternion.Euler(after));
        }
    }

    public static void FollowScale(GameObject target, Vector3 scale, float duration)
    {
        FollowScale(target, MakeArgs(Keys.Scale, scale, Keys.Duration, duration));
    }

    public static void FollowScale(GameObject target, Hashtable args)
    {
        FloatNumbersInPlace(args);
        Vector3 current = target.transform.localScale;
        Vector3 goal = ShownState(args, Keys.Scale, current, t => t.localScale);
        target.transform.localScale = DampVector(current, goal, SmoothingTime(args));
    }

    public static void FollowPosition(GameObject target, Vector3 position, float duration)
    {
        FollowPosition(target, MakeArgs(Keys.Position, position, Keys.Duration, duration));
    }

    public static void FollowPosition(GameObject target, Hashtable args)
    {
        FloatNumbersInPlace(args);
        Transform moved = target.transform;
        Vector3 before = moved.position;
        bool local = UseLocal(args);
        Vector3 current = local ? moved.localPosition : before;
        Vector3 goal = ShownState(args, Keys.Position, current, t => t.position);
        Vector3 next = DampVector(current, goal, SmoothingTime(args));
        if (args.Contains(Keys.FacePath) && (bool)args[Keys.FacePath]) args[Keys.LookAt] = next;
        if (args.Contains(Keys.LookAt)) FollowLook(target, args);
        if (local) moved.localPosition = next;
        else moved.position = next;
        Rigidbody body = target.GetComponent<Rigidbody>();
        if (body != null)
        {
            Vector3 after = moved.position;
            moved.position = before;
            body.MovePosition(after);
        }
    }

    public static void FollowLook(GameObject target, Vector3 point, float duration)
    {
        FollowLook(target, MakeArgs(Keys.LookAt, point, Keys.Duration, duration));
    }

    public static void FollowLook(GameObject target, Hashtable args)
    {
        FloatNumbersInPlace(args);
        FollowLookTurn(target, args);
    }

    // The look of running moves, shakes and punches, every frame from their LateUpdate: their
    // tables hold floats already, so there is nothing to normalise.
    static void FollowLookTurn(GameObject target, Hashtable args)
    {
        Transform turned = target.transform;
        Vector3 start = turned.eulerAngles;
        if (!args.Contains(Keys.LookAt))
        {
            Debug.LogError(Messages.FollowNoLookAt);
            return;
        }
        Vector3 up = UpVector(args);
        object look = args[Keys.LookAt];
        if (look is Transform) turned.LookAt((Transform)look, up);
        else if (look is Vector3) turned.LookAt((Vector3)look, up);
        Vector3 goal = turned.eulerAngles;
        // Setting the start back before the damped angles would be overwritten at once.
        turned.eulerAngles = DampAngles(start, goal, LookSmoothingTime(args));
        if (args.Contains(Keys.Axis))
            turned.eulerAngles = RestrictToAxis(turned.eulerAngles, start, args[Keys.Axis] as string);
    }

    static float LookSmoothingTime(Hashtable args)
    {
        if (args.Contains(Keys.LookDuration)) return (float)args[Keys.LookDuration] * DefaultSettings.immediateFraction;
        if (args.Contains(Keys.Duration)) return (float)args[Keys.Duration] * 0.15f * DefaultSettings.immediateFraction;
        return DefaultSettings.immediateTime;
    }

    public static float ApproachFloat(float current, float target, float speed)
    {
        return current + (target - current) * speed * Time.deltaTime;
    }

    public static Vector2 ApproachVector2(Vector2 current, Vector2 target, float speed)
    {
        return current + (target - current) * speed * Time.deltaTime;
    }

    public static Vector3 ApproachVector3(Vector3 current, Vector3 target, float speed)
    {
        return current + (target - current) * speed * Time.deltaTime;
    }

    public static Rect ApproachRect(Rect current, Rect target, float speed)
    {
        return new Rect(ApproachFloat(current.x, target.x, speed), ApproachFloat(current.y, target.y, speed),
                        ApproachFloat(current.width, target.width, speed),
                        ApproachFloat(current.height, target.height, speed));
    }
}
