// Pausing, resuming, stopping and counting tweens: by object (optionally with its whole
// subtree), by kind filter, by label, or every live tween.
using System;
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

public partial class Tween
{
    // The filter matches the kind text followed by the variant text, cut to the filter's length,
    // letter case ignored; a shorter combined text never matches.
    static bool MatchesFilter(string tweenKind, string tweenVariant, string filter)
    {
        string combined = (tweenKind ?? "") + (tweenVariant ?? "");
        if (filter == null || combined.Length < filter.Length) return false;
        return string.Compare(combined, 0, filter, 0, filter.Length, StringComparison.OrdinalIgnoreCase) == 0;
    }

    static void ForEachTween(GameObject target, bool withChildren, Predicate<Tween> match, Action<Tween> action)
    {
        if (target == null) return;
        foreach (Tween tween in target.GetComponents<Tween>())
            if (match == null || match(tween)) action(tween);
        if (!withChildren) return;
        foreach (Transform child in target.transform)
            ForEachTween(child.gameObject, true, match, action);
    }

    static Predicate<Tween> KindMatch(string filter)
    {
        return tween => MatchesFilter(tween.kind, tween.variant, filter);
    }

    // The hosts of all tables, each once in the order of its first table, taken before the work,
    // so tables leaving the registry meanwhile do not disturb the walk. One host with n tweens
    // is walked once, not n times over its n components.
    static List<GameObject> RegistryHosts()
    {
        List<GameObject> hosts = new List<GameObject>();
        HashSet<GameObject> seen = new HashSet<GameObject>(SameObject.Instance);
        foreach (Hashtable table in registry)
        {
            GameObject host = table[Keys.Host] as GameObject;
            if (seen.Add(host)) hosts.Add(host);
        }
        return hosts;
    }

    // Identity of the managed objects: a destroyed host compares equal to null and to every
    // other destroyed one under the engine's equality.
    sealed class SameObject : IEqualityComparer<GameObject>
    {
        public static readonly SameObject Instance = new SameObject();
        public bool Equals(GameObject a, GameObject b) { return ReferenceEquals(a, b); }
        public int GetHashCode(GameObject o) { return System.Runtime.CompilerServices.RuntimeHelpers.GetHashCode(o); }
    }

    // The tables of the tweens a stop retires, with how many times each is to be taken out, while
    // a stop walks; null outside one.
    static Dictionary<Hashtable, int> retiring;

    // Runs a stop's walk with the retired tweens' tables taken out of the registry together at
    // its end, in one pass: each table taken out by its own walk would make a stop of n tweens
    // cost n walks across the registry. What is left, and its order, is what taking them out one
    // by one (each table's last occurrence) leaves.
    static void RetireTogether(Action walk)
    {
        if (retiring != null)
        {
            walk();
            return;
        }
        retiring = new Dictionary<Hashtable, int>();
        try
        {
            walk();
        }
        finally
        {
            Dictionary<Hashtable, int> taken = retiring;
            retiring = null;
            TakeOutOfRegistry(taken);
        }
    }

    // Keeps the table for a stop's end when a stop walks; false when the caller takes it out.
    static bool KeepForStopEnd(Hashtable table)
    {
        if (retiring == null) return false;
        int count;
        retiring.TryGetValue(table, out count);
        retiring[table] = count + 1;
        return true;
    }

    static void TakeOutOfRegistry(Dictionary<Hashtable, int> taken) { registry.TakeOut(taken); }

    void PauseTween()
    {
        // A second pause of a paused tween must not count the wait twice.
        if (!isPaused && isWaiting)
        {
            delayLeft = Mathf.Max(0, delayLeft - (Time.time - delayStartedAt));
            StopCoroutine("DelayRoutine");
        }
        isPaused = true;
        enabled = false;
    }

    static readonly Action<Tween> pauseAction = tween => tween.PauseTween();
    static readonly Action<Tween> resumeAction = tween => tween.enabled = true;
    static readonly Action<Tween> stopAction = tween => tween.Retire();

    public static void Pause(GameObject target) { ForEachTween(target, false, null, pauseAction); }
    public static void Pause(GameObject target, bool withChildren)
    {
        ForEachTween(target, withChildren, null, pauseAction);
    }
    public static void Pause(GameObject target, string kindFilter)
    {
        ForEachTween(target, false, KindMatch(kindFilter), pauseAction);
    }
    public static void Pause(GameObject target, string kindFilter, bool withChildren)
    {
        ForEachTween(target, withChildren, KindMatch(kindFilter), pauseAction);
    }
    public static void Pause()
    {
        foreach (GameObject host in RegistryHosts()) Pause(host);
    }
    public static void Pause(string kindFilter)
    {
        foreach (GameObject host in RegistryHosts()) Pause(host, kindFilter);
    }

    public static void Resume(GameObject target) { ForEachTween(target, false, null, resumeAction); }
    public static void Resume(GameObject target, bool withChildren)
    {
        ForEachTween(target, withChildren, null, resumeAction);
    }
    public static void Resume(GameObject target, string kindFilter)
    {
        ForEachTween(target, false, KindMatch(kindFilter), resumeAction);
    }
    public static void Resume(GameObject target, string kindFilter, bool withChildren)
    {
        ForEachTween(target, withChildren, KindMatch(kindFilter), resumeAction);
    }
    public static void Resume()
    {
        foreach (GameObject host in RegistryHosts()) Resume(host);
    }
    public static void Resume(string kindFilter)
    {
        foreach (GameObject host in RegistryHosts()) Resume(host, kindFilter);
    }

    static void StopTweens(GameObject target, bool withChildren, Predicate<Tween> match)
    {
        RetireTogether(() => ForEachTween(target, withChildren, match, stopAction));
    }

    public static void Stop(GameObject target) { StopTweens(target, false, null); }
    public static void Stop(GameObject target, bool withChildren) { StopTweens(target, withChildren, null); }
    public static void Stop(GameObject target, string kindFilter)
    {
        StopTweens(target, false, KindMatch(kindFilter));
    }
    public static void Stop(GameObject target, string kindFilter, bool withChildren)
    {
        StopTweens(target, withChildren, KindMatch(kindFilter));
    }
    public static void Stop()
    {
        RetireTogether(() =>
        {
            foreach (GameObject host in RegistryHosts()) Stop(host);
        });
        registry.Clear();
    }
    public static void Stop(string kindFilter)
    {
        RetireTogether(() =>
        {
            foreach (GameObject host in RegistryHosts()) Stop(host, kindFilter);
        });
    }

    static Predicate<Tween> LabelMatch(string label)
    {
        return tween => string.Equals(tween.label, label, StringComparison.Ordinal);
    }

    public static void StopByLabel(string label)
    {
        RetireTogether(() =>
        {
            foreach (GameObject host in RegistryHosts()) StopByLabel(host, label);
        });
    }
    public static void StopByLabel(GameObject target, string label) { StopTweens(target, false, LabelMatch(label)); }
    public static void StopByLabel(GameObject target, string label, bool withChildren)
    {
        StopTweens(target, withChildren, LabelMatch(label));
    }

    public static int Count() { return registry.Count; }
    public static int Count(string kindFilter)
    {
        int count = 0;
        foreach (Hashtable table in registry)
            if (MatchesFilter(table[Keys.Kind] as string, table[Keys.Variant] as string, kindFilter)) ++count;
        return count;
    }
    public static int Count(GameObject target)
    {
        return target == null ? 0 : target.GetComponents<Tween>().Length;
    }
    public static int Count(GameObject target, string kindFilter)
    {
        if (target == null) return 0;
        int count = 0;
        foreach (Tween tween in target.GetComponents<Tween>())
            if (MatchesFilter(tween.kind, tween.variant, kindFilter)) ++count;
        return count;
    }
}
