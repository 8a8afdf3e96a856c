// What a game test asks of the whole-engine host that it runs in (korva-testhost --bundle DIR or
// --no-bundle): the real player loop stepped on the manual clock, level loads, finger, sensor and
// keyboard input through the platform's input path, frame captures, the engine log, the time
// scale and the random seeds. The calls exist only inside korva-testhost; anywhere else they
// throw MissingMethodException.
using System.Runtime.CompilerServices;
using KorvaEngine;

namespace KorvaTestHost
{
    public static class EngineHost
    {
        // Whether the host booted a bundle (false: the empty level of --no-bundle).
        public static extern bool hasBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Frames the host has run since it started (the player's first frames included).
        public static extern int frameCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Runs count frames of the player loop, each after moving the manual clock on by one
        // frame of the target frame rate (1/30 s by default): touches, time, fixed steps,
        // behaviours, coroutines, rendering and the present, as korva-player runs them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StepFrames(int count);

        // Loads the level (not additively) and waits until the loading thread and its main-thread
        // steps are done; the loaded level's Start calls come with the next frame. False when the
        // build holds no such level.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool LoadLevel(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool LoadLevelAt(int index);

        // A finger event, delivered before the next frame's touch step as the platform delivers
        // one: position in screen pixels from the bottom left, as Input.touches reports them.
        // A finger's events begin with Began and end with Ended or Canceled; anything else is
        // refused with an ArgumentException.
        // A GUI event (keys from Event.FromKeyDescription, mouse events in GUI pixels from the
        // top left) handed to OnGUI in the next frame's event pass.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void QueueGUIEvent(Event evt);

        public static void Touch(int fingerId, TouchPhase phase, Vector2 position, int tapCount)
        {
            string error = Internal_Touch(fingerId, (int)phase, position.x, position.y, tapCount);
            if (error != null) throw new System.ArgumentException(error);
        }

        public static void Touch(int fingerId, TouchPhase phase, Vector2 position)
        {
            Touch(fingerId, phase, position, 1);
        }

        // A finger on the device's glass, in pixels of the captured frame from its bottom left: the
        // same as Touch where the glass shows the view as it is, else mapped back through the
        // quarter turn the frames show (glassTurn).
        public static void TouchGlass(int fingerId, TouchPhase phase, Vector2 position)
        {
            string error = Internal_TouchGlass(fingerId, (int)phase, position.x, position.y, 1);
            if (error != null) throw new System.ArgumentException(error);
        }

        // How the device's glass, and so every captured frame, shows the game view: 0 as it is;
        // 1 a quarter turn clockwise (a game locked to landscape on a screen taller than wide: the
        // view's top runs down the frame's right edge); -1 a quarter the other way.
        public static extern int glassTurn
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Plays the finger events of a touch script (the text korva-player --touch-script reads:
        // "frame finger phase x y [taps]" lines, x and y in points from the top left), its frame
        // 0 being the next frame. A malformed script is refused with an ArgumentException.
        public static void PlayTouchScript(string text)
        {
            string error = Internal_PlayTouchScript(text);
            if (error != null) throw new System.ArgumentException(error);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_PlayTouchScript(string text);

        // An input manager key (KeyCode; mouse button n is 323 + n) held from now on, or released.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetKey(int key, bool down);

        // The mouse position from now on, in screen pixels from the bottom left.
        public static void MoveMouse(Vector2 position)
        {
            Internal_MoveMouse(position.x, position.y);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_MoveMouse(float x, float y);

        // The mouse wheel's movement in the next frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ScrollWheel(float amount);

        // The characters typed in the next frame (Input.inputString).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void TypeString(string text);

        // The platform hiding the open keyboard without Done (its active flag drops).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void HideKeyboard();

        // Whether a script's on-screen keyboard is open (shown and not hidden or done).
        public static extern bool keyboardActive
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // What Application.isEditor and Application.isPlaying answer from now on (the player
        // answers false and true; the editor's edit mode is true and false). A test that changes
        // them puts the player's answers back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetEditor(bool isEditor, bool isPlaying);

        // What Application.internetReachability answers from now on; negative: the machine's own.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetReachability(int reachability);

        // A sample of the accelerometer, in g, delivered now through the sensor's delegate.
        public static void Accelerate(Vector3 acceleration)
        {
            Internal_Accelerate(acceleration.x, acceleration.y, acceleration.z);
        }

        // The player's typing: the open on-screen keyboard's text becomes text (nothing happens
        // while no keyboard is open).
        // The player pressing the open keyboard's Done button.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PressKeyboardDone();

        // The control the keyboard types into as it was shown: "type=N autocorrection=0|1
        // multiline=0|1 secure=0|1 alert=0|1 placeholder=... text=...".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string KeyboardControlState();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void TypeKeyboardText(string text);

        // An input method's pending composition, as Input.compositionString reports it (this
        // machine has no input method); "" for none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetCompositionString(string text);

        // Where scripts last put the input method's candidate window (Input.compositionCursorPos).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float[] CompositionCursor();

        // Writes the last presented frame as a PNG file as the device's glass shows it (the
        // surface's pixel size, turned where glassTurn says so); false when no frame was presented
        // yet or the file cannot be written.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CaptureFrame(string path);

        // The pixel of a captured frame under a place of the screen (pixels from the bottom left, as
        // scripts see them): PixelOfPng's where the glass shows the view as it is, else the pixel the
        // glass's quarter turn puts there.
        public static Color32 PixelOfScreen(string path, int x, int y)
        {
            switch (glassTurn)
            {
                case 1: return PixelOfPng(path, y, Screen.width - 1 - x);
                case -1: return PixelOfPng(path, Screen.height - 1 - y, x);
                default: return PixelOfPng(path, x, y);
            }
        }

        // A pixel of a PNG file, x and y from the bottom left like screen positions; throws
        // ArgumentException when the file is no readable PNG or the pixel is outside it.
        public static Color32 PixelOfPng(string path, int x, int y)
        {
            long rgba = Internal_PixelOfPng(path, x, y);
            if (rgba < 0) throw new System.ArgumentException("no pixel (" + x + ", " + y + ") in " + path);
            return new Color32((byte)(rgba & 0xff), (byte)((rgba >> 8) & 0xff),
                               (byte)((rgba >> 16) & 0xff), (byte)((rgba >> 24) & 0xff));
        }

        // What the engine printed since the start or the last ClearLog: its log messages, each with
        // its source line, and its console lines (level loads, assembly loads, ...).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string ReadLog();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearLog();

        // The addresses scripts opened with Application.OpenURL (the player's opener only records
        // them), oldest first.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] OpenedURLs();

        // The texts the immediate-mode GUI drew since the last call, recording from the first:
        // "x y width height boxX boxY boxWidth boxHeight pixelSize|text" in screen pixels from the
        // top left after the GUI matrix: the laid-out text, the rectangle of the control it was
        // drawn in and the font's size as drawn.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] GUITextsDrawn();

        // The GUI's cached laid-out texts (each with its hidden mesh) alive now.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GUITextEntryCount();

        // The native records behind managed GUI styles alive now (a finalised style's record goes
        // on the main thread, at the next frame).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GUIStyleRecordCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTimeScale(float scale);

        // The gizmo lines scripts drew since the start or the last ClearGizmoLines (the player
        // shows none), each with the gizmo colour of its call.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GizmoLineCount();

        public static void GizmoLine(int index, out Vector3 from, out Vector3 to, out Color color)
        {
            if (!Internal_GizmoLine(index, out from, out to, out color))
                throw new System.ArgumentOutOfRangeException("index", "no gizmo line " + index);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearGizmoLines();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Internal_GizmoLine(int index, out Vector3 from, out Vector3 to, out Color color);

        // The Debug.DrawLine and DrawRay calls scripts made since the start or the last
        // ClearDebugLines (the player draws none), with their colour, duration and depth test.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int DebugLineCount();

        public static void DebugLine(int index, out Vector3 from, out Vector3 to, out Color color,
                                     out float duration, out bool depthTest)
        {
            if (!Internal_DebugLine(index, out from, out to, out color, out duration, out depthTest))
                throw new System.ArgumentOutOfRangeException("index", "no debug line " + index);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearDebugLines();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Internal_DebugLine(int index, out Vector3 from, out Vector3 to, out Color color,
                                              out float duration, out bool depthTest);

        // Seeds as korva-player --seed does: the scripts' generator (Random) with seed and the
        // engine's shared generators with seed + 1 ... seed + 5, also at every later level load.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Seed(int seed);

        // The device profile's machine ("iPhone4,1" by default): iPhone.generation and the device
        // model follow it. A test that changes it puts the default back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDeviceMachine(string machine);

        // The platform Application.platform reports from now on (the player reports IPhonePlayer),
        // so that the off-device paths of platform bindings can run here.
        public static void SetReportedPlatform(RuntimePlatform platform)
        {
            Internal_SetReportedPlatform((int)platform);
        }

        // The player's pause state: 0 running, 1 paused, 2 paused and inactive.
        public static extern int playerPause
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetReportedPlatform(int platform);

        // The device's interruption through the player's pause path: the application resigns
        // being active (scripts hear OnApplicationPause(true)), the clock moves on by the seconds
        // without a frame, and it becomes active again (OnApplicationPause(false)).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Interrupt(float seconds);

        // The view's multi-touch input (on by default). Off, Input.multiTouchEnabled is false and
        // scripts read the mouse emulated from the first finger.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetMultiTouch(bool enabled);

        // The device orientation as the accelerometer reports it (Portrait by default).
        public static void SetDeviceOrientation(DeviceOrientation orientation)
        {
            Internal_SetDeviceOrientation((int)orientation);
        }

        // The system language number Application.systemLanguage answers (10 English, 14 French,
        // ...); a negative number goes back to the one the environment names.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetSystemLanguage(int language);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetDeviceOrientation(int orientation);

        // How often scripts wrote each part of a mesh since it was made: vertices, normals, uv,
        // uv2, colours, triangles, bone weights, bind poses, clears, bounds and normals
        // recalculated (in this order).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] MeshWrites(Mesh mesh);

        // What scripts can only set on the animation's state of the name: layer, wrap mode, weight,
        // blend mode, speed, and 1 when the state drives the probe transform (0 when it does not);
        // null without such a state.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float[] AnimationStateOf(Animation animation, string name, Transform probe);

        // What scripts cannot read back of a rigidbody: mass, gravity on (1 or 0), kinematic (1 or
        // 0), all rotation frozen (1 or 0), and the angular velocity's x, y and z.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float[] BodyStateOf(Rigidbody body);

        // Detour's moveAlongSurface over a nav mesh of the given triangles: vertices as x, y, z in
        // centimetres (0 to 65535), triangles as three vertex indices and then the triangle across
        // each edge (corner i to i + 1; -1 for none), from the start triangle. The point reached.
        public static Vector3 DetourMoveAlongSurface(int[] vertices, int[] triangles, int startTriangle, Vector3 start,
                                                     Vector3 end)
        {
            float[] p = Internal_DetourMoveAlongSurface(vertices, triangles, startTriangle, start.x, start.y, start.z,
                                                        end.x, end.y, end.z);
            if (p == null)
                throw new System.ArgumentException("Detour refused the triangles");
            return new Vector3(p[0], p[1], p[2]);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float[] Internal_DetourMoveAlongSurface(int[] vertices, int[] triangles, int startTriangle,
                                                              float sx, float sy, float sz, float ex, float ey,
                                                              float ez);

        // Recast's front end (rasterisation with its ledge and head-room filters, the compact field,
        // erosion and the distance field) over triangles in world units. settings: min x, y, z of
        // the grid, cell size, cell height, columns along x and z, walkable slope in world
        // degrees, walkable height and climb in cells, erosion radius in cells. The result: open
        // span count, the distance field's maximum, then per column (rows of z, then x) 1 for an
        // open span before erosion plus 2 for a walkable one after it.
        public static float[] RecastFrontEnd(float[] vertices, int[] triangles, float[] settings)
        {
            float[] result = Internal_RecastFrontEnd(vertices, triangles, settings);
            if (result == null)
                throw new System.ArgumentException("Recast refused the triangles or the settings");
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float[] Internal_RecastFrontEnd(float[] vertices, int[] triangles, float[] settings);

        // Recast's whole build (no detail mesh) over triangles in world units: settings as for
        // RecastFrontEnd, then the contour error and the longest wall edge, both in cells. The
        // result: the polygon mesh's triangles as x and z of their three corners, six values each.
        public static float[] RecastNavMesh(float[] vertices, int[] triangles, float[] settings)
        {
            float[] result = Internal_RecastNavMesh(vertices, triangles, settings);
            if (result == null)
                throw new System.ArgumentException("Recast refused the triangles or the settings");
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float[] Internal_RecastNavMesh(float[] vertices, int[] triangles, float[] settings);

        // How many one-shot sounds the source plays now: PlayOneShot adds one until its clip ends.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int OneShotsOf(AudioSource source);

        // The render-texture pool between frames: the taken and free counts, then the width and
        // height of every free temporary in the order they were given back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] TemporaryPool();

        // Destroys the pool's buffers so that the next frame's temporaries are all new; false
        // while one is taken.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool EmptyTemporaryPool();

        // A render texture's pixels, RGBA bytes with rows from the bottom (null when unreadable).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] TargetPixels(RenderTexture texture);

        // What scripts can only set on an object: its hide flags (-1 for none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int HideFlagsOf(Object obj);

        // What scripts can only switch on a component: a collider's enabled switch, a legacy
        // particle animator's autodestruct (1 or 0; -1 for another component or none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SwitchOf(Component component);

        // What scripts can only set on a GUI text or a text mesh: the text it shows (null for
        // another component or none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TextOf(Component text);

        // The capability record's support of a render-texture format (1: depth), for a device that
        // lacks one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetRenderTextureFormatSupport(int format, bool supported);

        // The capability record's non-power-of-two level (0 none, 1 restricted, 2 full; image
        // effects need one); answers the level it had.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SetNonPowerOfTwoLevel(int level);

        // Whether a render texture's rows count from the bottom (its texel height positive); false
        // stages an image stored upside down.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTexelHeightSign(RenderTexture texture, bool positive);

        // What scripts can only set on a render texture: width, height, depth format and whether
        // it is a power of two (1 or 0); null for none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] RenderTextureFacts(RenderTexture texture);

        // The layers a camera draws (scripts can only set them).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CullingMaskOf(Camera camera);

        // What scripts can only set on a shader: its maximum level of detail.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ShaderLodOf(Shader shader);

        // Whether a global shader keyword is on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GlobalKeywordOn(string keyword);

        // A material's matrix property, its sixteen values column by column (null for none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float[] MaterialMatrix(Material material, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_Touch(int fingerId, int phase, float x, float y, int tapCount);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_TouchGlass(int fingerId, int phase, float x, float y, int tapCount);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Accelerate(float x, float y, float z);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern long Internal_PixelOfPng(string path, int x, int y);
    }
}
