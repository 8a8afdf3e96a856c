// Entry points of value, colour, alpha-fade, screen-fade, sound and clip-playing tweens. Each
// works on the normalised copy of the caller's table, labels it with its kind and variant and
// attaches it; the from variants change the target at once and run back.
using System.Collections;
using KorvaEngine;

public partial class Tween
{
    static void AddLinearIfNoEasing(Hashtable table)
    {
        if (!table.Contains(Keys.Easing)) table[Keys.Easing] = EasingKind.Linear;
    }

    public static void ValueFromToArgs(GameObject target, Hashtable args)
    {
        Hashtable table = NormalizeArgs(args);
        if (!table.Contains(Keys.OnStep) || !table.Contains(Keys.From) || !table.Contains(Keys.To))
        {
            Debug.LogError(Messages.ValueArgumentMissing);
            return;
        }
        table[Keys.Kind] = Kinds.Value;
        object from = table[Keys.From];
        string variant;
        if (from is Vector2) variant = Variants.Vector2;
        else if (from is Vector3) variant = Variants.Vector3;
        else if (from is Rect) variant = Variants.Rect;
        else if (from is float) variant = Variants.Float;
        else if (from is Color) variant = Variants.Color;
        else
        {
            Debug.LogError(Messages.ValueWrongType);
            return;
        }
        table[Keys.Variant] = variant;
        AddLinearIfNoEasing(table);
        Attach(target, table);
    }

    public static void FadeAlphaFrom(GameObject target, float alpha, float duration)
    {
        FadeAlphaFromArgs(target, MakeArgs(Keys.Alpha, alpha, Keys.Duration, duration));
    }

    public static void FadeAlphaTo(GameObject target, float alpha, float duration)
    {
        FadeAlphaToArgs(target, MakeArgs(Keys.Alpha, alpha, Keys.Duration, duration));
    }

    public static void FadeAlphaFromArgs(GameObject target, Hashtable args) { ColorFromArgs(target, args); }
    public static void FadeAlphaToArgs(GameObject target, Hashtable args) { ColorToArgs(target, args); }

    public static void ColorFrom(GameObject target, Color color, float duration)
    {
        ColorFromArgs(target, MakeArgs(Keys.Color, color, Keys.Duration, duration));
    }

    public static void ColorTo(GameObject target, Color color, float duration)
    {
        ColorToArgs(target, MakeArgs(Keys.Color, color, Keys.Duration, duration));
    }

    delegate void ColorEntry(GameObject target, Hashtable args);

    // Every descendant gets its own silent copy, depth first, before the target's tween.
    static void ColorChildren(GameObject target, Hashtable table, ColorEntry entry)
    {
        if (table.Contains(Keys.WithChildren) && !(bool)table[Keys.WithChildren]) return;
        foreach (Transform child in target.transform)
        {
            Hashtable copy = (Hashtable)table.Clone();
            copy[Keys.ChildCopy] = true;
            entry(child.gameObject, copy);
        }
    }

    public static void ColorToArgs(GameObject target, Hashtable args)
    {
        Hashtable table = NormalizeArgs(args);
        ColorChildren(target, table, ColorToArgs);
        AddLinearIfNoEasing(table);
        table[Keys.Kind] = Kinds.Color;
        table[Keys.Variant] = Variants.To;
        Attach(target, table);
    }

    public static void ColorFromArgs(GameObject target, Hashtable args)
    {
        Hashtable table = NormalizeArgs(args);
        ColorChildren(target, table, ColorFromArgs);
        AddLinearIfNoEasing(table);

        Color current = MainColor(target);
        Color shown = ColorFromKeys(table, current);
        if (table.Contains(Keys.Amount))
        {
            shown.a = (float)table[Keys.Amount];
            table.Remove(Keys.Amount);
        }
        else if (table.Contains(Keys.Alpha))
        {
            shown.a = (float)table[Keys.Alpha];
            table.Remove(Keys.Alpha);
        }
        SetMainColor(target, shown);

        table[Keys.Color] = current;
        table[Keys.Kind] = Kinds.Color;
        table[Keys.Variant] = Variants.To;
        Attach(target, table);
    }

    // The colour of the first holder an object has, as colour-from and the colour follow read
    // it: its GUI texture, its GUI text's material, its renderer's material, its light; else
    // (0, 0, 0, 0).
    static Color MainColor(GameObject target)
    {
        GUITexture guiTexture = target.GetComponent<GUITexture>();
        if (guiTexture != null) return guiTexture.color;
        GUIText guiText = target.GetComponent<GUIText>();
        if (guiText != null) return guiText.material.color;
        Renderer holder = target.GetComponent<Renderer>();
        if (holder != null) return holder.material.color;
        Light lamp = target.GetComponent<Light>();
        return lamp != null ? lamp.color : new Color(0, 0, 0, 0);
    }

    // Writes the colour to the holder MainColor reads; nothing without one.
    static void SetMainColor(GameObject target, Color color)
    {
        GUITexture guiTexture = target.GetComponent<GUITexture>();
        if (guiTexture != null)
        {
            guiTexture.color = color;
            return;
        }
        GUIText guiText = target.GetComponent<GUIText>();
        if (guiText != null)
        {
            guiText.material.color = color;
            return;
        }
        Renderer holder = target.GetComponent<Renderer>();
        if (holder != null)
        {
            holder.material.color = color;
            return;
        }
        Light lamp = target.GetComponent<Light>();
        if (lamp != null) lamp.color = color;
    }

    // `color` whole when the table has it, else each present channel key over `start`.
    static Color ColorFromKeys(Hashtable table, Color start)
    {
        if (table.Contains(Keys.Color)) return (Color)table[Keys.Color];
        Color result = start;
        if (table.Contains(Keys.ChannelR)) result.r = (float)table[Keys.ChannelR];
        if (table.Contains(Keys.ChannelG)) result.g = (float)table[Keys.ChannelG];
        if (table.Contains(Keys.ChannelB)) result.b = (float)table[Keys.ChannelB];
        if (table.Contains(Keys.ChannelA)) result.a = (float)table[Keys.ChannelA];
        return result;
    }

    public static void ScreenFadeFrom(float amount, float duration)
    {
        if (!screenFadeObject)
        {
            Debug.LogError(Messages.NoScreenFade);
            return;
        }
        ScreenFadeFromArgs(MakeArgs(Keys.Amount, amount, Keys.Duration, duration));
    }

    public static void ScreenFadeTo(float amount, float duration)
    {
        if (!screenFadeObject)
        {
            Debug.LogError(Messages.NoScreenFade);
            return;
        }
        ScreenFadeToArgs(MakeArgs(Keys.Amount, amount, Keys.Duration, duration));
    }

    public static void ScreenFadeFromArgs(Hashtable args)
    {
        if (screenFadeObject) ColorFromArgs(screenFadeObject, args);
        else Debug.LogError(Messages.NoScreenFade);
    }

    public static void ScreenFadeToArgs(Hashtable args)
    {
        if (screenFadeObject) ColorToArgs(screenFadeObject, args);
        else Debug.LogError(Messages.NoScreenFade);
    }

    public static void SoundFrom(GameObject target, float volume, float pitch, float duration)
    {
        SoundFromArgs(target, MakeArgs(Keys.Volume, volume, Keys.Pitch, pitch, Keys.Duration, duration));
    }

    public static void SoundTo(GameObject target, float volume, float pitch, float duration)
    {
        SoundToArgs(target, MakeArgs(Keys.Volume, volume, Keys.Pitch, pitch, Keys.Duration, duration));
    }

    public static void SoundFromArgs(GameObject target, Hashtable args)
    {
        Hashtable table = NormalizeArgs(args);
        AudioSource source = table.Contains(Keys.SoundSource) ? (AudioSource)table[Keys.SoundSource]
                                                               : target.GetComponent<AudioSource>();
        if (source == null)
        {
            Debug.LogError(Messages.SoundFromNoSource);
            return;
        }
        float volume = source.volume, pitch = source.pitch;
        source.volume = table.Contains(Keys.Volume) ? (float)table[Keys.Volume] : volume;
        source.pitch = table.Contains(Keys.Pitch) ? (float)table[Keys.Pitch] : pitch;
        table[Keys.Volume] = volume;
        table[Keys.Pitch] = pitch;
        AddLinearIfNoEasing(table);
        table[Keys.Kind] = Kinds.Audio;
        table[Keys.Variant] = Variants.To;
        Attach(target, table);
    }

    public static void SoundToArgs(GameObject target, Hashtable args)
    {
        Hashtable table = NormalizeArgs(args);
        AddLinearIfNoEasing(table);
        table[Keys.Kind] = Kinds.Audio;
        table[Keys.Variant] = Variants.To;
        Attach(target, table);
    }

    public static void PlayClip(GameObject target, AudioClip clip, float delay)
    {
        PlayClipArgs(target, MakeArgs(Keys.Clip, clip, Keys.Delay, delay));
    }

    public static void PlayClipArgs(GameObject target, Hashtable args)
    {
        Hashtable table = NormalizeArgs(args);
        table[Keys.Kind] = Kinds.PlayClip;
        Attach(target, table);
    }
}
