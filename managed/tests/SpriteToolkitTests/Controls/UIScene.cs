// Small scenes for the UI manager's tests: orthographic UI cameras, controls on trigger boxes,
// world objects on solid boxes, a manager set up before it wakes, and the steps that play
// scripted input through the engine's touch tracker and input manager.
using System.Collections.Generic;
using System.Globalization;
using KorvaEngine;
using KorvaTestHost;

namespace SpriteToolkitTests
{
    public static class UIScene
    {
        // An orthographic camera looking along +z from z = -10 at (x, y), 10 units high: on the
        // default 320 x 480 point screen one unit is 48 points.
        public static Camera MakeCamera(string name, float x, float y)
        {
            GameObject holder = new GameObject(name);
            holder.transform.position = new Vector3(x, y, -10);
            Camera camera = holder.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 5;
            camera.nearClipPlane = 0.3f;
            camera.farClipPlane = 100;
            return camera;
        }

        // A control of type T on a 2 x 2 x 1 trigger box.
        public static T Control<T>(string name, float x, float y) where T : RecordingControl
        {
            GameObject holder = new GameObject(name);
            holder.transform.position = new Vector3(x, y, 0);
            BoxCollider box = holder.AddComponent<BoxCollider>();
            box.size = new Vector3(2, 2, 1);
            box.isTrigger = true;
            return holder.AddComponent<T>();
        }

        public static RecordingControl Control(string name, float x, float y)
        {
            return Control<RecordingControl>(name, x, y);
        }

        // A scene object that is no UI object, on a solid 2 x 2 x 1 box at depth z.
        public static GameObject World(string name, float x, float y, float z)
        {
            GameObject holder = new GameObject(name);
            holder.transform.position = new Vector3(x, y, z);
            holder.AddComponent<BoxCollider>().size = new Vector3(2, 2, 1);
            return holder;
        }

        // A manager in the mode with these cameras, set before its awake; the scene must have
        // none yet (one left over by an earlier test would dispatch as well).
        public static UIManager Manager(PointerInputMode mode, params Camera[] cameras)
        {
            if (UIManager.Exists) throw new System.InvalidOperationException("a UI manager is left over");
            return SecondManager(mode, cameras);
        }

        // The same beside an existing manager.
        public static UIManager SecondManager(PointerInputMode mode, params Camera[] cameras)
        {
            GameObject holder = new GameObject("UI Manager");
            holder.active = false;
            UIManager manager = holder.AddComponent<UIManager>();
            manager.inputMode = mode;
            manager.pointerCameras = new UIRayCamera[cameras.Length];
            for (int i = 0; i < cameras.Length; ++i)
            {
                manager.pointerCameras[i] = new UIRayCamera();
                manager.pointerCameras[i].camera = cameras[i];
            }
            holder.active = true;
            return manager;
        }

        // Destroys the objects and runs the frame that removes them.
        public static void Destroy(params Object[] objects)
        {
            foreach (Object o in objects)
            {
                if (o == null) continue;
                Component component = o as Component;
                Object.Destroy(component != null ? (Object)component.gameObject : o);
            }
            EngineHost.StepFrames(1);
        }

        // Plays a scenario: lines "FRAME FINGER PHASE X Y [TAPS]" of the player's touch scripts
        // (points from the top left) go to the touch tracker; "FRAME mouse X Y" moves the mouse,
        // "FRAME button down|up" holds or releases mouse button 0 and "FRAME wheel V" turns the
        // wheel, each just before that frame. Runs until frames frames have passed and answers
        // the host frame of the scenario's frame 0.
        public static int Play(string scenario, int frames)
        {
            return Play(scenario, frames, null);
        }

        // The same, calling beforeFrame with the scenario's frame number before each frame.
        public static int Play(string scenario, int frames, System.Action<int> beforeFrame)
        {
            List<string> touches = new List<string>();
            List<string[]> others = new List<string[]>();
            List<string> lines = new List<string>();
            foreach (string fileLine in scenario.Split('\n'))
                if (!fileLine.TrimStart().StartsWith("#")) lines.AddRange(fileLine.Split(';'));
            foreach (string raw in lines)
            {
                string line = raw.Trim();
                if (line.Length == 0 || line[0] == '#') continue;
                string[] words = line.Split(new[] { ' ' }, System.StringSplitOptions.RemoveEmptyEntries);
                if (words[1] == "mouse" || words[1] == "button" || words[1] == "wheel")
                    others.Add(words);
                else
                    touches.Add(line);
            }
            int first = EngineHost.frameCount;
            EngineHost.PlayTouchScript(string.Join("\n", touches.ToArray()));
            for (int f = 0; f < frames; ++f)
            {
                if (beforeFrame != null) beforeFrame(f);
                foreach (string[] words in others)
                {
                    if (int.Parse(words[0], CultureInfo.InvariantCulture) != f) continue;
                    switch (words[1])
                    {
                        case "mouse":
                            EngineHost.MoveMouse(new Vector2(Number(words[2]) * 2, 960 - Number(words[3]) * 2));
                            break;
                        case "button":
                            EngineHost.SetKey(323, words[2] == "down");
                            break;
                        case "wheel":
                            EngineHost.ScrollWheel(Number(words[2]));
                            break;
                    }
                }
                EngineHost.StepFrames(1);
            }
            return first;
        }

        static float Number(string text)
        {
            return float.Parse(text, CultureInfo.InvariantCulture);
        }
    }
}
