// Argument tables: building and normalising them, attaching a tween with its table, reading the
// table back into the component, retiring, and settling with running tweens of the same kind.
using System;
using System.Collections;
using KorvaEngine;

public partial class Tween
{
    const int kTweenIdLength = 15;
    public const string TweenIdCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ012345678";

    public static Hashtable MakeArgs(params object[] pairs)
    {
        int n = pairs == null ? 0 : pairs.Length;
        Hashtable table = new Hashtable(n / 2);
        if (n % 2 != 0)
        {
            Debug.LogError(Messages.OddArgumentCount);
            return null;
        }
        for (int i = 0; i < n - 1; i += 2)
            table.Add(pairs[i], pairs[i + 1]);
        return table;
    }

    public static Hashtable NormalizeArgs(Hashtable args)
    {
        Hashtable copy = new Hashtable(args);
        foreach (DictionaryEntry entry in copy)
        {
            object value = entry.Value;
            if (value == null) continue;
            if (value.GetType() == typeof(int))
                args[entry.Key] = (float)(int)value;
            else if (value.GetType() == typeof(double))
                args[entry.Key] = (float)(double)value;
        }
        // Invariant lower-casing: under a Turkish locale "I" would become a dotless i and the
        // key would never be found.
        Hashtable lowered = new ArgumentTable(args.Count);
        foreach (DictionaryEntry entry in args)
            lowered.Add(entry.Key.ToString().ToLowerInvariant(), entry.Value);
        return lowered;
    }

    // The table NormalizeArgs makes: a Hashtable that counts the changes made to it, so a tween
    // may keep what it read of it between steps for as long as the count stands. Every way of
    // changing a Hashtable goes through these four methods.
    public sealed class ArgumentTable : Hashtable
    {
        public int changes;

        public ArgumentTable(int capacity) : base(capacity) { }

        public override object this[object key]
        {
            set
            {
                base[key] = value;
                ++changes;
            }
        }

        public override void Add(object key, object value)
        {
            base.Add(key, value);
            ++changes;
        }

        public override void Remove(object key)
        {
            base.Remove(key);
            ++changes;
        }

        public override void Clear()
        {
            base.Clear();
            ++changes;
        }
    }

    public static string NewTweenId()
    {
        char[] id = new char[kTweenIdLength];
        for (int i = 0; i < id.Length; ++i)
            id[i] = TweenIdCharacters[KorvaEngine.Random.Range(0, TweenIdCharacters.Length)];
        return new string(id);
    }

    public static void Attach(GameObject target, Hashtable args)
    {
        if (!args.Contains(Keys.TweenId)) args[Keys.TweenId] = NewTweenId();
        if (!args.Contains(Keys.Host)) args[Keys.Host] = target;
        registry.Insert(0, args);
        // The component must read this very table, not the newest one naming its object: an
        // inactive object wakes its components only when it is activated, after later attaches.
        attaching = args;
        Tween tween = (Tween)target.AddComponent(typeof(Tween));
        attaching = null;
        if (tween != null && !tween.argsRead) tween.attachedArgs = args;
    }

    // The table of the component being added, for an Awake that runs inside AddComponent.
    static Hashtable attaching;

    public void ReadArgs()
    {
        args = attachedArgs ?? attaching;
        attaching = null;
        if (args == null)
        {
            GameObject self = gameObject;
            foreach (Hashtable table in registry)
            {
                if (table[Keys.Host] as GameObject == self)
                {
                    args = table;
                    break;
                }
            }
        }
        if (args == null) return;  // added by other means than Attach: stays inert
        tweenId = args[Keys.TweenId] as string;
        kind = args[Keys.Kind] as string;
        variant = args[Keys.Variant] as string;
        label = args[Keys.Label] as string;
        duration = args.Contains(Keys.Duration) ? (float)args[Keys.Duration] : DefaultSettings.duration;
        if (rigidbody != null) usesPhysics = true;
        delay = args.Contains(Keys.Delay) ? (float)args[Keys.Delay] : DefaultSettings.delay;
        colorProperty = ReadEnum(Keys.ColorProperty, DefaultSettings.colorProperty, Messages.UnknownColorProperty);
        repeat = ReadEnum(Keys.Repeat, RepeatMode.Once, Messages.UnknownRepeat);
        easing = ReadEnum(Keys.Easing, DefaultSettings.easing, Messages.UnknownEasing);
        coordSpace = ReadEnum(Keys.CoordSpace, DefaultSettings.coordSpace, Messages.UnknownCoordSpace);
        useLocal = args.Contains(Keys.UseLocal) ? (bool)args[Keys.UseLocal] : DefaultSettings.useLocal;
        realTimeDefault = args.Contains(Keys.RealTime) ? (bool)args[Keys.RealTime] : DefaultSettings.realTimeDefault;
        SelectEasing();
        argsRead = true;
    }

    // An enumeration key: a value of the enumeration's own type, or a member's name in any
    // letter case (compared ordinally, whatever the device's language); else a warning and the
    // fallback.
    T ReadEnum<T>(string key, T fallback, string warning)
    {
        if (!args.Contains(key)) return fallback;
        object value = args[key];
        if (value is T) return (T)value;
        string text = value as string;
        if (text != null)
        {
            foreach (string name in Enum.GetNames(typeof(T)))
                if (string.Equals(name, text, StringComparison.OrdinalIgnoreCase))
                    return (T)Enum.Parse(typeof(T), name);
        }
        Debug.LogWarning(warning);
        return fallback;
    }

    public void Retire()
    {
        RemoveFromRegistry();
        Destroy(this);
    }

    // Takes out exactly this tween's own table (its oldest occurrence, were it in twice).
    void RemoveFromRegistry()
    {
        if (args == null || KeepForStopEnd(args)) return;
        registry.TakeOut(args);
    }

    public void ResolveConflicts()
    {
        foreach (Tween other in gameObject.GetComponents<Tween>())
        {
            if (other.kind == Kinds.Value) return;
            if (!other.isRunning || other.kind != kind) continue;
            if (other.variant != variant) return;
            if (other.args.Count != args.Count)
            {
                other.Retire();
                return;
            }
            foreach (DictionaryEntry entry in args)
            {
                if (!other.args.Contains(entry.Key))
                {
                    other.Retire();
                    return;
                }
                if (!object.Equals(entry.Value, other.args[entry.Key]) && entry.Key as string != Keys.TweenId)
                {
                    other.Retire();
                    return;
                }
            }
            Retire();
        }
    }
}
