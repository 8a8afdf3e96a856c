// A tween in flight: one component on the object it animates, described completely by its
// argument table, which also sits in the class-wide registry. This file holds the component's
// fields, its nested types, the defaults and the stored texts of keys, kinds and messages.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

public partial class Tween : MonoBehaviour
{
    public delegate float EasingDelegate(float start, float end, float value);
    public delegate void ApplyDelegate();

    public enum EasingKind
    {
        QuadraticIn = 0,
        QuadraticOut = 1,
        QuadraticInOut = 2,
        CubicIn = 3,
        CubicOut = 4,
        CubicInOut = 5,
        QuarticIn = 6,
        QuarticOut = 7,
        QuarticInOut = 8,
        QuinticIn = 9,
        QuinticOut = 10,
        QuinticInOut = 11,
        SineIn = 12,
        SineOut = 13,
        SineInOut = 14,
        ExponentialIn = 15,
        ExponentialOut = 16,
        ExponentialInOut = 17,
        CircularIn = 18,
        CircularOut = 19,
        CircularInOut = 20,
        Linear = 21,
        Spring = 22,
        BounceIn = 23,
        BounceOut = 24,
        BounceInOut = 25,
        BackIn = 26,
        BackOut = 27,
        BackInOut = 28,
        ElasticIn = 29,
        ElasticOut = 30,
        ElasticInOut = 31,
        Punch = 32
    }

    public enum RepeatMode
    {
        Once = 0,
        Restart = 1,
        Alternate = 2
    }

    // The material colour properties colour tweens drive, named as the project's shaders declare
    // them: the main colour, and the tint of the particle shaders.
    public enum ColorProperty
    {
        _Color = 0,
        _TintColor = 1
    }

    public static class DefaultSettings
    {
        public static float duration = 1.0f;
        public static float delay = 0.0f;
        public static ColorProperty colorProperty = (ColorProperty)0;
        public static EasingKind easing = EasingKind.ExponentialOut;
        public static bool useLocal = false;
        public static TransformSpace coordSpace = TransformSpace.Self;
        public static Color drawColor = new Color(1, 1, 1, 1);
        public static float immediateFraction = 0.05f;
        public static float immediateTime = 1.0f * immediateFraction;
        public static int screenFadeDepth = 999999;
        public static float faceLead = 0.05f;
        public static bool realTimeDefault = false;
        public static Vector3 upVector = new Vector3(0, 1, 0);
    }

    // The keys of argument tables as stored; game scripts build their tables with these.
    public static class Keys
    {
        public const string TweenId = "tweenid";
        public const string Host = "host";
        public const string Kind = "kind";
        public const string Variant = "variant";
        public const string Label = "label";
        public const string Duration = "duration";
        public const string Delay = "delay";
        public const string Easing = "easing";
        public const string Repeat = "repeat";
        public const string ColorProperty = "colorproperty";
        public const string CoordSpace = "coordspace";
        public const string UseLocal = "uselocal";
        public const string RealTime = "realtime";
        public const string OnBegin = "onbegin";
        public const string OnStep = "onstep";
        public const string OnFinish = "onfinish";
        public const string OnBeginHost = OnBegin + Host;
        public const string OnStepHost = OnStep + Host;
        public const string OnFinishHost = OnFinish + Host;
        public const string Arg = "arg";
        public const string OnBeginArg = OnBegin + Arg;
        public const string OnStepArg = OnStep + Arg;
        public const string OnFinishArg = OnFinish + Arg;
        public const string ChildCopy = "childcopy";
        public const string LookAt = "lookat";
        public const string From = "from";
        public const string To = "to";
        public const string Speed = "speed";
        public const string Color = "color";
        public const string ChannelR = "channelr";
        public const string ChannelG = "channelg";
        public const string ChannelB = "channelb";
        public const string ChannelA = "channela";
        public const string Amount = "amount";
        public const string Alpha = "alpha";
        public const string SoundSource = "soundsource";
        public const string Volume = "volume";
        public const string Pitch = "pitch";
        public const string Clip = "clip";
        public const string Position = "position";
        public const string Scale = "scale";
        public const string Rotation = "rotation";
        public const string X = "x";
        public const string Y = "y";
        public const string Z = "z";
        public const string Path = "path";
        public const string FromCurrent = "fromcurrent";
        public const string FacePath = "facepath";
        public const string FaceLead = "facelead";
        public const string UpVector = "upvector";
        public const string Axis = "axis";
        public const string WithChildren = "withchildren";
        public const string LookDuration = "lookduration";
    }

    public static class Kinds
    {
        public const string Value = "value";
        public const string Color = "color";
        public const string Audio = "audio";
        public const string Move = "move";
        public const string Scale = "scale";
        public const string Rotate = "rotate";
        public const string Shake = "shake";
        public const string Punch = "punch";
        public const string Look = "look";
        public const string PlayClip = "playclip";
    }

    public static class Variants
    {
        public const string Float = "float";
        public const string Vector2 = "vector2";
        public const string Vector3 = "vector3";
        public const string Color = "color";
        public const string Rect = "rect";
        public const string To = "to";
        public const string Add = "add";
        public const string By = "by";
        public const string Position = "position";
        public const string Rotation = "rotation";
        public const string Scale = "scale";
    }

    public static class Messages
    {
        public const string OddArgumentCount = "Tween.MakeArgs needs an even number of arguments (keys and values)";
        public const string UnknownColorProperty = "Tween: unknown colour property, using the default";
        public const string UnknownRepeat = "Tween: unknown repeat mode, using Once";
        public const string UnknownEasing = "Tween: unknown easing, using the default";
        public const string UnknownCoordSpace = "Tween: unknown coordinate space, using the default";
        public const string CallbackNotText = "Tween: a message key must hold the name of a method";
        public const string NoAudioSource = "Tween: the object has no audio source to tween";
        public const string LookTargetRequired = "Tween: a look tween needs a look target (lookat)";
        public const string PathTooShort = "Tween: a path needs at least two points";
        public const string UnknownKind = "Tween: no tween of this kind and variant";
        public const string NoScreenFade = "Tween: no screen-fade object; create one with Tween.ScreenFadeCreate";
        public const string ValueArgumentMissing = "Tween.ValueFromToArgs needs onstep, from and to";
        public const string ValueWrongType =
            "Tween.ValueFromToArgs: from must be a float, Vector2, Vector3, Color or Rect";
        public const string SoundFromNoSource = "Tween.SoundFrom: the object has no audio source";
        public const string FacingFromNoLookAt = "Tween.FacingFromArgs needs a look target (lookat)";
        public const string PositionFromEmptyPath = "Tween.PositionFromArgs: the path has no points";
        public const string FollowNoAudioSource = "Tween.FollowAudio: the object has no audio source";
        public const string FollowNoLookAt = "Tween.FollowLook needs a look target (lookat)";
        public const string PolylineHandlesUnavailable =
            "Tween.DrawPolylineHandles: editor handles are not available in the game";
        public const string CurveHandlesUnavailable =
            "Tween.DrawCurveHandles: editor handles are not available in the game";
    }

    // Every live tween's table exactly once, newest first.
    public static TableRegistry registry = new TableRegistry();
    // The full-screen object that screen fades colour, or none.
    public static GameObject screenFadeObject;

    public string tweenId;
    public string kind;
    public string variant;
    public string label;
    public Hashtable args;
    public EasingDelegate easeFunc;
    public ApplyDelegate applyFunc;
    public AudioSource audioSource;
    public Vector3[] vectors3;
    public Vector2[] vectors2;
    public Color[,] colors;
    public float[] floats;
    public Rect[] rects;
    public CatmullRomPath path;
    public EasingKind easing;
    public float duration;
    public float delay;
    public RepeatMode repeat;
    public bool isRunning;
    public bool isPaused;
    public float elapsed;
    public float progress;
    public float delayStartedAt;
    public bool useLocal;
    public bool isRepeatPass;
    public bool isReversed;
    public bool resumedFromPause;
    public bool usesPhysics;
    public TransformSpace coordSpace;
    public Vector3 stepStart, stepEnd;
    public ColorProperty colorProperty;
    public float lastRealTime;
    public bool realTimeDefault;

    // The table this component was attached with, handed over right after AddComponent: an
    // inactive host wakes its components only later, when newer tables may name it too.
    public Hashtable attachedArgs;
    // The wait still ahead of the current delay; `delay` stays the per-pass setting.
    public float delayLeft;
    // A delay wait is under way (so a pause keeps the remainder and a resume waits it out).
    public bool isWaiting;
    // ReadArgs ran to its end; a table it could not read leaves the component inert.
    public bool argsRead;

    // What the step message and the look follow last read of `args`, with the table's change
    // count then: kept while the count stands, since each read hashes a key text and a value
    // tween's step made six.
    ArgumentTable keysReadFrom;
    int keysReadAt;
    bool stepSends;  // an onstep key, and not a child's silent copy
    object stepMethod;
    bool stepHasHost;
    object stepHost;
    object stepArg;
    bool hasLookAt;
}
