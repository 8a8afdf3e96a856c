// Small functions the units, props, screens and game flow share: a random index, a clip picked
// for a sound, digits grouped for display, a signed angle about an axis, and array and distance helpers.
using System;
using System.Collections.Generic;
using KorvaEngine;

public static class GameUtility
{
    // Shuffle draws keys from 1 to 999 without repeats, so longer arrays could never finish.
    public const int kMaxShuffleLength = 999;

    // 0 to count - 1; 0 for a count of 0; count + 1 to 0 for a negative count.
    public static int RandomIndex(int count)
    {
        return KorvaEngine.Random.Range(0, count);
    }

    // One of the clips at random, null for none. A single clip is taken without a draw, so that
    // giving a sound its clip does not shift the random numbers the game's play is made of.
    public static AudioClip PickClip(AudioClip[] clips)
    {
        if (clips == null || clips.Length == 0) return null;
        return clips.Length == 1 ? clips[0] : clips[RandomIndex(clips.Length)];
    }

    // A separator between every three digits from the right; a leading minus sign is no digit and
    // stays in front, so a negative amount reads as one ("-1,500", not "-,500").
    public static string GroupThousands(string text)
    {
        if (string.IsNullOrEmpty(text)) return "";
        int first = text[0] == '-' ? 1 : 0;
        System.Text.StringBuilder result = new System.Text.StringBuilder(text.Length + text.Length / 3);
        for (int k = 0, i = text.Length - 1; i >= first; --i, ++k)
        {
            if (k != 0 && k % 3 == 0) result.Insert(0, GameLiterals.ThousandsSeparator);
            result.Insert(0, text[i]);
        }
        if (first == 1) result.Insert(0, '-');
        return result.ToString();
    }

    // Degrees from from to to seen about axis, negative when the turn is against the axis.
    public static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis)
    {
        Vector3 fromOnPlane = from - Vector3.Project(from, axis);
        Vector3 toOnPlane = to - Vector3.Project(to, axis);
        float angle = Vector3.Angle(fromOnPlane, toOnPlane);
        return Vector3.Dot(axis, Vector3.Cross(fromOnPlane, toOnPlane)) < 0 ? -angle : angle;
    }

    // A new array without the element at index, which must lie within the array.
    public static T[] RemoveAt<T>(T[] array, int index)
    {
        if (array == null) throw new ArgumentNullException("array");
        if (index < 0 || index >= array.Length) throw new ArgumentOutOfRangeException("index");
        T[] result = new T[array.Length - 1];
        if (index > 0) Array.Copy(array, 0, result, 0, index);
        if (index < array.Length - 1) Array.Copy(array, index + 1, result, index, array.Length - 1 - index);
        return result;
    }

    // A new array of the same elements in random order. Arrays longer than kMaxShuffleLength are
    // refused: their keys would run out.
    public static T[] Shuffle<T>(T[] array)
    {
        if (array == null) throw new ArgumentNullException("array");
        if (array.Length > kMaxShuffleLength)
            throw new ArgumentException("Shuffle takes at most " + kMaxShuffleLength + " elements, not " + array.Length,
                                        "array");
        return ShuffleByKeys(array, kMaxShuffleLength);
    }

    // The elements ordered by distinct random keys from 1 to maxKey, drawn in element order; a
    // taken key is drawn again, so maxKey must stay well above the element count.
    public static T[] ShuffleByKeys<T>(T[] array, int maxKey)
    {
        SortedDictionary<int, T> byKey = new SortedDictionary<int, T>();
        foreach (T element in array)
        {
            int key;
            do
            {
                key = KorvaEngine.Random.Range(1, maxKey + 1);
            } while (byKey.ContainsKey(key));
            byKey.Add(key, element);
        }
        T[] result = new T[array.Length];
        byKey.Values.CopyTo(result, 0);
        return result;
    }

    // The distance between the points scaled by its range band; 0 when it is not a number.
    public static float ScaledDistance(Vector3 a, Vector3 b)
    {
        float d = Vector3.Distance(a, b);
        if (float.IsNaN(d)) return 0;
        float factor = d <= 20 ? 1.35f
                     : d <= 25 ? 1.25f
                     : d <= 35 ? 1.15f
                     : d <= 45 ? 1.05f
                     : d <= 55 ? 0.95f
                     : d <= 65 ? 0.85f
                     : d <= 75 ? 0.80f
                     : d <= 90 ? 0.70f
                     : 0.65f;
        return d * factor;
    }
}
