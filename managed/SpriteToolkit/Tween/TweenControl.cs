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

    // The hosts of all tables, taken before the work, so tables leaving the registry meanwhile
    // do not disturb the walk.
    static List<GameObject> RegistryHosts()
    {
        List<GameObject> hosts = new List<GameObject>(registry.Count);
        foreach (Hashtable table in registry)
            hosts.Add(table[Keys.Host] as GameObject);
        return hosts;
    }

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
        for (int i = 0; i < registry.Count; ++i)
            Pause(registry[i][Keys.Host] as GameObject);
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
        for (int i = 0; i < registry.Count; ++i)
            Resume(registry[i][Keys.Host] as GameObject);
    }
    public static void Resume(string kindFilter)
    {
        foreach (GameObject host in RegistryHosts()) Resume(host, kindFilter);
    }

    public static void Stop(GameObject target) { ForEachTween(target, false, null, stopAction); }
    public static void Stop(GameObject target, bool withChildren)
    {
        ForEachTween(target, withChildren, null, stopAction);
    }
    public static void Stop(GameObject target, string kindFilter)
    {
        ForEachTween(target, false, KindMatch(kindFilter), stopAction);
    }
    public static void Stop(GameObject target, string kindFilter, bool withChildren)
    {
        ForEachTween(target, withChildren, KindMatch(kindFilter), stopAction);
    }
    public static void Stop()
    {
        foreach (GameObject host in RegistryHosts()) Stop(host);
        registry.Clear();
    }
    public static void Stop(string kindFilter)
    {
        foreach (GameObject host in RegistryHosts()) Stop(host, kindFilter);
    }

    static Predicate<Tween> LabelMatch(string label)
    {
        return tween => string.Equals(tween.label, label, StringComparison.Ordinal);
    }

    public static void StopByLabel(string label)
    {
        foreach (GameObject host in RegistryHosts()) StopByLabel(host, label);
    }
    public static void StopByLabel(GameObject target, string label)
    {
        ForEachTween(target, false, LabelMatch(label), stopAction);
    }
    public static void StopByLabel(GameObject target, string label, bool withChildren)
    {
        ForEachTween(target, withChildren, LabelMatch(label), stopAction);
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
