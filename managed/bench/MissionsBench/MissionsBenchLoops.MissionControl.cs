// Loops of the mission's per-frame and per-check paths: the tag searches of the mission checks
// over a scene of a given size (5 % tagged) against reading a kept list of the same objects; 50
// shown health bars' frame step against setting their 150 elements' positions alone; one repaint
// pass of the tactical map with 100 icons and 10 rings against as many plain texture draws. Each
// returns the managed bytes it allocated.
using System;
using System.Collections.Generic;
using System.Reflection;
using KorvaEngine;

public static partial class MissionsBenchLoops
{
    const string Tag = "EnemySoldier";
    const int Bars = 50;

    static readonly List<GameObject> population = new List<GameObject>();
    static readonly List<GameObject> tagged = new List<GameObject>();
    static readonly List<Action> barSteps = new List<Action>();
    static readonly List<Transform> barElements = new List<Transform>();
    static readonly List<HealthBar> bars = new List<HealthBar>();
    static TacticalMap map;
    static Action mapPass;
    static Texture icon;

    static Action Message(MonoBehaviour behaviour, string name)
    {
        MethodInfo method =
            behaviour.GetType().GetMethod(name, BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.Public);
        return (Action)Delegate.CreateDelegate(typeof(Action), behaviour, method);
    }

    // Grows the scene to n objects, every twentieth with the enemy tag.
    public static long Populate(int n)
    {
        while (population.Count < n)
        {
            GameObject o = new GameObject("Filler");
            if (population.Count % 20 == 0)
            {
                o.tag = Tag;
                tagged.Add(o);
            }
            population.Add(o);
        }
        return 0;
    }

    public static long TagSearch(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
            sink += GameObject.FindGameObjectsWithTag(Tag).Length;
        return Allocated() - before;
    }

    public static long KeptList(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
        {
            int count = 0;
            for (int k = 0; k < tagged.Count; k++)
                if (tagged[k] != null) count++;
            sink += count;
        }
        return Allocated() - before;
    }

    static Transform Element(string name)
    {
        GameObject o = new GameObject(name);
        o.AddComponent<GUITexture>().color = new Color(1f, 0f, 0f, 1f);
        barElements.Add(o.transform);
        return o.transform;
    }

    public static long SetUpBars(int n)
    {
        if (Camera.main == null)
        {
            GameObject eye = new GameObject("Eye");
            eye.transform.position = new Vector3(0, 0, -10);
            eye.AddComponent<Camera>();
            eye.tag = "MainCamera";
        }
        for (int i = 0; i < Bars; i++)
        {
            GameObject owner = new GameObject("Bar Owner");
            owner.transform.position = new Vector3(i % 10 - 5, i / 10 - 2, 0);
            HealthBar bar = owner.AddComponent<HealthBar>();
            bar.Back = Element("Back");
            bar.Fill = Element("Fill");
            bar.Frame = Element("Frame");
            bar.AlwaysVisible = true;
            bars.Add(bar);
            barSteps.Add(Message(bar, "Update"));
        }
        KorvaTestHost.EngineHost.StepFrames(2);
        foreach (HealthBar bar in bars)
            bar.Show();
        return 0;
    }

    // n frames of the 50 bars' step.
    public static long BarFrames(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
            for (int k = 0; k < barSteps.Count; k++)
                barSteps[k]();
        return Allocated() - before;
    }

    public static long PositionsAlone(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
            for (int k = 0; k < barElements.Count; k++)
                barElements[k].position = new Vector3(0.01f * k, 0.1f * (i & 7), 2000f);
        return Allocated() - before;
    }

    // A map of 10 ringed objective targets and 90 revealed enemies, opened once.
    public static long SetUpMap(int n)
    {
        Texture2D white = new Texture2D(4, 4, TextureFormat.RGBA32, false);
        white.Apply();
        icon = white;
        GameObject zone = new GameObject(GameLiterals.MissionObjectName);
        zone.AddComponent<MissionController>().Objectives = new[] { ObjectiveType.DestroyAllTargets };
        GameObject area = new GameObject("Map Area");
        BoxCollider box = area.AddComponent<BoxCollider>();
        box.size = new Vector3(400, 10, 400);
        box.center = new Vector3(200, 0, -200);
        map = area.AddComponent<TacticalMap>();
        map.TargetIcon = map.EnemyIcon = map.RingIcon = map.OtherIcon = map.StructureIcon = icon;
        for (int i = 0; i < 100; i++)
        {
            GameObject unit = new GameObject("Map Unit");
            unit.tag = i < 10 ? GameLiterals.ObjectiveTag : GameLiterals.EnemySoldierTag;
            unit.transform.position = new Vector3(4 * i, 0, -2 * i);
        }
        KorvaTestHost.EngineHost.StepFrames(1);
        map.Open(0, 0, 320, 320);
        map.ShowEnemies();
        mapPass = Message(map, "OnGUI");
        return 0;
    }

    static IDList List()
    {
        return (IDList)GUIUtility.GetInGameWindowsIDList();
    }

    static void Repaint(Action draw)
    {
        Event evt = new Event();
        evt.type = EventType.Repaint;
        GUIUtility.SetBeginGUIArguments(evt, 0, 4300, false, List());
        GUIUtility.BeginGUI();
        draw();
        GUIUtility.EndGUI(false, false, List());
    }

    // As many draws of the map's sizes: 100 icons and 10 rings 1.5 times as large.
    static readonly Action plainDraws = () => {
        float w = map.IconWidth, h = map.IconHeight;
        for (int i = 0; i < 100; i++)
            GUI.DrawTexture(new Rect(4 * i, 2 * i, w, h), icon);
        for (int i = 0; i < 10; i++)
            GUI.DrawTexture(new Rect(4 * i, 2 * i, 1.5f * w, 1.5f * h), icon);
    };

    // The map's pass: 10 targets with a ring each, then the 90 enemies (110 textures; the targets
    // are not drawn again, their objective draws them).
    public static long MapPasses(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
            Repaint(mapPass);
        return Allocated() - before;
    }

    public static long PlainDrawPasses(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
            Repaint(plainDraws);
        return Allocated() - before;
    }

    static readonly List<Action> popupSteps = new List<Action>();
    static readonly List<Action> emptySteps = new List<Action>();
    static readonly Vector3[] popupPoints = new Vector3[50];

    // 50 picture and 50 text popups following world points (mode 1), held long enough to outlive
    // the run, and 50 behaviours with an empty update.
    public static long SetUpPopups(int n)
    {
        // The benchmark library calls a benchmark's function more than once (to size its run):
        // the popups are made once, or each call would add another hundred.
        if (popupSteps.Count > 0) return 0;
        Camera main = Camera.main;
        for (int i = 0; i < 50; i++)
        {
            popupPoints[i] = new Vector3(i % 10 - 5, i / 10 - 2, 0);
            GameObject picture = new GameObject("Picture Popup");
            picture.AddComponent<GUITexture>().pixelInset = new Rect(-20, -10, 40, 20);
            GuiTextureTracker tracker = picture.AddComponent<GuiTextureTracker>();
            tracker.mode = 1;
            tracker.worldPosition = popupPoints[i];
            tracker.holdTime = 1e6f;
            popupSteps.Add(Message(tracker, "Update"));
            GameObject text = new GameObject("Text Popup");
            text.AddComponent<SpriteText>().ViewCamera = main;
            WorldToScreenFollower follower = text.AddComponent<WorldToScreenFollower>();
            follower.mode = 1;
            follower.worldPosition = popupPoints[i];
            follower.holdTime = 1e6f;
            popupSteps.Add(Message(follower, "Update"));
            emptySteps.Add(Message(new GameObject("Idle").AddComponent<IdleBehaviour>(), "Update"));
        }
        KorvaTestHost.EngineHost.StepFrames(2);
        return 0;
    }

    public static long PopupFrames(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
            for (int k = 0; k < popupSteps.Count; k++)
                popupSteps[k]();
        return Allocated() - before;
    }

    // The same frames split by class.
    public static long PictureFrames(int n)
    {
        for (int i = 0; i < n; i++)
            for (int k = 0; k < popupSteps.Count; k += 2)
                popupSteps[k]();
        return 0;
    }

    public static long TextFrames(int n)
    {
        for (int i = 0; i < n; i++)
            for (int k = 1; k < popupSteps.Count; k += 2)
                popupSteps[k]();
        return 0;
    }

    // The popups' frame step in plain code, on the same objects: per picture the main camera's
    // conversion of its point, the placed position, the grown inset and the look at its colour;
    // per text the pause test, the conversion, the placing through the UI camera, the risen world
    // point, the grown scale and the look at its colour. Held long, every fade is over.
    static GuiTextureTracker[] plainTrackers;
    static WorldToScreenFollower[] plainFollowers;
    static Transform[] plainPictureSelves, plainTextSelves;
    static GUITexture[] plainPictures;
    static SpriteText[] plainLabels;
    static float[] plainScales, plainYOffsets, plainDepths, plainRises;
    static Rect[] plainBaseInsets;
    static Vector3[] plainWorldPoints;
    static bool[] plainConfirmed;
    static string[] plainTexts, plainShown;
    static float plainColourSink;

    static void PlainPopupStep()
    {
        float dt = Time.deltaTime;
        for (int k = 0; k < plainPictures.Length; k++)
        {
            Camera main = Camera.main;
            if (main != null)
            {
                Vector3 point = main.WorldToScreenPoint(popupPoints[k]);
                plainPictureSelves[k].position =
                    new Vector3(point.x / Screen.width, (point.y + plainYOffsets[k]) / Screen.height, 0f);
            }
            float scale = plainScales[k] += dt * GuiTextureTracker.FollowGrowth;
            Rect b = plainBaseInsets[k];
            plainPictures[k].pixelInset = new Rect(b.x * scale, b.y * -scale, b.width * scale, b.height * scale);
            plainColourSink += plainPictures[k].color.a;
        }
        for (int k = 0; k < plainLabels.Length; k++)
        {
            if (PauseController.IsPaused()) continue;
            SpriteText label = plainLabels[k];
            // A text without its font never takes: it is set again every frame.
            if (!plainConfirmed[k])
            {
                string shown = label.Text;
                if (!ReferenceEquals(shown, plainShown[k]))
                {
                    plainShown[k] = shown;
                    plainConfirmed[k] = string.Compare(shown, plainTexts[k], StringComparison.CurrentCulture) == 0;
                }
                if (!plainConfirmed[k]) label.SetText(plainTexts[k]);
            }
            Camera ui = label.ViewCamera;
            Camera main = Camera.main;
            if (main != null && ui != null)
            {
                Vector3 screen = main.WorldToScreenPoint(plainWorldPoints[k]);
                Vector3 at = ui.ScreenToWorldPoint(screen);
                at.z = plainDepths[k];
                plainTextSelves[k].position = at;
                plainWorldPoints[k] = main.ScreenToWorldPoint(screen + new Vector3(0, dt * plainRises[k], 0));
            }
            plainTextSelves[k].localScale +=
                new Vector3(dt * WorldToScreenFollower.FollowGrowth, dt * WorldToScreenFollower.FollowGrowth, 0);
            plainColourSink += label.Color.a;
        }
    }

    // The plain step's state taken from the popups as they stand.
    static void TakePlainPopupState()
    {
        int count = popupSteps.Count / 2;
        if (plainTrackers == null)
        {
            plainTrackers = new GuiTextureTracker[count];
            plainFollowers = new WorldToScreenFollower[count];
            plainPictureSelves = new Transform[count];
            plainTextSelves = new Transform[count];
            plainPictures = new GUITexture[count];
            plainLabels = new SpriteText[count];
            plainScales = new float[count];
            plainYOffsets = new float[count];
            plainDepths = new float[count];
            plainRises = new float[count];
            plainBaseInsets = new Rect[count];
            plainWorldPoints = new Vector3[count];
            plainConfirmed = new bool[count];
            plainTexts = new string[count];
            plainShown = new string[count];
            for (int k = 0; k < count; k++)
            {
                plainTrackers[k] = (GuiTextureTracker)popupSteps[2 * k].Target;
                plainFollowers[k] = (WorldToScreenFollower)popupSteps[2 * k + 1].Target;
                plainPictureSelves[k] = plainTrackers[k].transform;
                plainTextSelves[k] = plainFollowers[k].transform;
                plainPictures[k] = plainTrackers[k].guiTexture;
                plainLabels[k] = plainFollowers[k].GetComponent<SpriteText>();
            }
        }
        for (int k = 0; k < count; k++)
        {
            GuiTextureTracker tracker = plainTrackers[k];
            WorldToScreenFollower follower = plainFollowers[k];
            if (tracker.mode != 1 || follower.mode != 1 || tracker.fadingIn || tracker.fadingOut ||
                follower.fadingIn || follower.fadingOut || tracker.worldPosition != popupPoints[k])
                throw new Exception("a popup is not following at rest: the plain step would do other work");
            plainScales[k] = tracker.scale;
            plainYOffsets[k] = tracker.screenYOffset;
            plainBaseInsets[k] = tracker.baseInset;
            plainWorldPoints[k] = follower.worldPosition;
            plainDepths[k] = (float)typeof(WorldToScreenFollower)
                                 .GetField("depth", BindingFlags.Instance | BindingFlags.NonPublic)
                                 .GetValue(follower);
            plainRises[k] = follower.riseSpeed;
            plainConfirmed[k] = follower.textConfirmed;
            plainTexts[k] = follower.text;
        }
    }

    // What a frame step leaves on the popups' objects, and the growing state.
    static string PopupState(bool plain)
    {
        var text = new System.Text.StringBuilder();
        for (int k = 0; k < plainTrackers.Length; k++)
        {
            Rect inset = plainPictures[k].pixelInset;
            Vector3 p = plainPictureSelves[k].position, q = plainTextSelves[k].position,
                    s = plainTextSelves[k].localScale;
            Vector3 w = plain ? plainWorldPoints[k] : plainFollowers[k].worldPosition;
            float scale = plain ? plainScales[k] : plainTrackers[k].scale;
            text.AppendFormat("{0:R} {1:R} {2:R} {3:R} {4:R} {5:R} {6:R} {7:R} {8:R} {9:R} {10:R} {11:R} " +
                              "{12:R} {13:R} {14:R} {15:R}\n",
                              p.x, p.y, p.z, inset.x, inset.y, inset.width, inset.height, scale, q.x, q.y, q.z,
                              s.x, s.y, w.x, w.y, w.z);
        }
        return text.ToString();
    }

    // Before the plain steps are timed: from the same state, ours and the plain code each step
    // n frames and must leave the same positions, insets, scales and world points (it raises
    // otherwise). The popups are first stepped past their fade in.
    public static long CheckPlainPopupSteps(int n)
    {
        SetUpPopups(0);
        PopupFrames(60);
        TakePlainPopupState();
        var restore = new Vector3[plainTextSelves.Length];
        for (int k = 0; k < restore.Length; k++) restore[k] = plainTextSelves[k].localScale;
        PopupFrames(n);
        string ours = PopupState(false);
        for (int k = 0; k < restore.Length; k++)
        {
            plainTextSelves[k].localScale = restore[k];
            plainTextSelves[k].position = Vector3.zero;
            plainPictureSelves[k].position = Vector3.zero;
            plainPictures[k].pixelInset = new Rect();
        }
        for (int i = 0; i < n; i++) PlainPopupStep();
        string plain = PopupState(true);
        if (ours != plain)
            throw new Exception("the plain popup steps differ from ours:\n" + plain + "against\n" + ours);
        // Ours carries on from where the plain steps left the objects.
        for (int k = 0; k < plainTrackers.Length; k++)
        {
            plainTrackers[k].scale = plainScales[k];
            plainFollowers[k].worldPosition = plainWorldPoints[k];
        }
        return 0;
    }

    public static long PlainPopupFrames(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++) PlainPopupStep();
        return Allocated() - before;
    }

    // The same frames' 50 world-to-screen conversions and 50 empty updates.
    public static long ConversionsAndEmptyUpdates(int n)
    {
        Camera main = Camera.main;
        long before = Allocated();
        for (int i = 0; i < n; i++)
        {
            for (int k = 0; k < popupPoints.Length; k++)
                sink += (int)main.WorldToScreenPoint(popupPoints[k]).x;
            for (int k = 0; k < emptySteps.Count; k++)
                emptySteps[k]();
        }
        return Allocated() - before;
    }
}
