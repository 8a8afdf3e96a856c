// What tweens of every kind prepare from their host and table, and what their steps write to
// the host, on real objects over frames of the manual clock.
using System;
using System.Collections;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class TargetTests
    {
        [TearDown]
        public void Clear() { TweenFixtures.Clear(); }

        // A table as an entry point hands it to Attach: `more` normalised, then kind and variant.
        static Hashtable Table(string kind, string variant, params object[] more)
        {
            Hashtable table = Tween.NormalizeArgs(Tween.MakeArgs(more));
            table[Tween.Keys.Kind] = kind;
            if (variant != null) table[Tween.Keys.Variant] = variant;
            return table;
        }

        // Attached and begun (the first frame runs Start and the first step).
        static Tween Begin(GameObject host, Hashtable table)
        {
            Tween tween = TweenFixtures.Start(host, table);
            EngineHost.StepFrames(1);
            return tween;
        }

        static void RunToTheEnd(Tween tween)
        {
            for (int frames = 0; tween != null && tween.isRunning && frames < 200; ++frames) EngineHost.StepFrames(1);
        }

        static AudioClip Clip(float seconds)
        {
            AudioClip clip = AudioClip.Create("tone", (int)(seconds * 22050), 1, 22050, false, false);
            float[] samples = new float[(int)(seconds * 22050)];
            for (int i = 0; i < samples.Length; ++i) samples[i] = Mathf.Sin(i * 0.1f) * 0.5f;
            clip.SetData(samples, 0);
            return clip;
        }

        [Test]
        public void EveryKindAndVariantInstallsItsApplyFunction()
        {
            Vector3 one = new Vector3(1, 1, 1);
            var rows = new[] {
                new { kind = "value", variant = "float", keys = new object[] { "from", 0f, "to", 1f },
                      apply = "DriveValueFloat" },
                new { kind = "value", variant = "vector2",
                      keys = new object[] { "from", Vector2.zero, "to", new Vector2(1, 1) },
                      apply = "DriveValueVector2" },
                new { kind = "value", variant = "vector3", keys = new object[] { "from", Vector3.zero, "to", one },
                      apply = "DriveValueVector3" },
                new { kind = "value", variant = "color", keys = new object[] { "from", Color.black, "to", Color.white },
                      apply = "DriveValueColor" },
                new { kind = "value", variant = "rect",
                      keys = new object[] { "from", new Rect(0, 0, 1, 1), "to", new Rect(1, 1, 2, 2) },
                      apply = "DriveValueRect" },
                new { kind = "color", variant = "to", keys = new object[] { "color", Color.red },
                      apply = "DriveColor" },
                new { kind = "audio", variant = "to", keys = new object[] { "volume", 0.5f }, apply = "DriveAudio" },
                new { kind = "move", variant = "to", keys = new object[] { "path", new[] { Vector3.zero, one } },
                      apply = "DriveMovePath" },
                new { kind = "move", variant = "to", keys = new object[] { "position", one }, apply = "DriveMoveTo" },
                new { kind = "move", variant = "add", keys = new object[] { "amount", one }, apply = "DriveMoveBy" },
                new { kind = "move", variant = "by", keys = new object[] { "amount", one }, apply = "DriveMoveBy" },
                new { kind = "scale", variant = "to", keys = new object[] { "scale", one }, apply = "DriveScale" },
                new { kind = "scale", variant = "by", keys = new object[] { "amount", one }, apply = "DriveScale" },
                new { kind = "scale", variant = "add", keys = new object[] { "amount", one }, apply = "DriveScale" },
                new { kind = "rotate", variant = "to", keys = new object[] { "rotation", one },
                      apply = "DriveRotateTo" },
                new { kind = "rotate", variant = "add", keys = new object[] { "amount", one },
                      apply = "DriveRotateBy" },
                new { kind = "rotate", variant = "by", keys = new object[] { "amount", one }, apply = "DriveRotateBy" },
                new { kind = "shake", variant = "position", keys = new object[] { "amount", one },
                      apply = "DriveShakePosition" },
                new { kind = "shake", variant = "scale", keys = new object[] { "amount", one },
                      apply = "DriveShakeScale" },
                new { kind = "shake", variant = "rotation", keys = new object[] { "amount", one },
                      apply = "DriveShakeRotation" },
                new { kind = "punch", variant = "position", keys = new object[] { "amount", one },
                      apply = "DrivePunchPosition" },
                new { kind = "punch", variant = "rotation", keys = new object[] { "amount", one },
                      apply = "DrivePunchRotation" },
                new { kind = "punch", variant = "scale", keys = new object[] { "amount", one },
                      apply = "DrivePunchScale" },
                new { kind = "look", variant = "to", keys = new object[] { "lookat", new Vector3(0, 0, 5) },
                      apply = "DriveLook" },
                new { kind = "playclip", variant = (string)null, keys = new object[] { "clip", Clip(0.5f) },
                      apply = "DrivePlayClip" },
            };
            foreach (var row in rows)
            {
                string name = row.kind + " " + row.variant + " " + row.keys[0];
                GameObject host = new GameObject(name);
                host.AddComponent<AudioSource>();
                Hashtable table = Table(row.kind, row.variant, row.keys);
                table[Tween.Keys.Duration] = 100f;
                Tween tween = Begin(host, table);
                Assert.IsTrue(tween.isRunning, name);
                Assert.IsNotNull(tween.applyFunc, name);
                Assert.AreEqual(row.apply, tween.applyFunc.Method.Name, name);
                Assert.AreSame(tween, tween.applyFunc.Target, name);
                Tween.Stop(host);
            }
        }

        [Test]
        public void WhatCannotBePreparedLogsItsErrorRetiresAndNeverSteps()
        {
            var cases = new[] {
                new { what = "unknown kind", table = Table("sway", "to"), message = Tween.Messages.UnknownKind,
                      source = false },
                new { what = "unknown variant", table = Table("move", "sideways"), message = Tween.Messages.UnknownKind,
                      source = false },
                new { what = "no variant", table = Table("scale", null), message = Tween.Messages.UnknownKind,
                      source = false },
                new { what = "no audio source", table = Table("audio", "to", "volume", 0f),
                      message = Tween.Messages.NoAudioSource, source = false },
                new { what = "no look target", table = Table("look", "to"), message = Tween.Messages.LookTargetRequired,
                      source = false },
                new { what = "one-point path", table = Table("move", "to", "path", new[] { Vector3.one }),
                      message = Tween.Messages.PathTooShort, source = false },
                new { what = "empty path", table = Table("move", "to", "path", new Vector3[0]),
                      message = Tween.Messages.PathTooShort, source = false },
                new { what = "empty transform path", table = Table("move", "to", "path", new Transform[0]),
                      message = Tween.Messages.PathTooShort, source = false },
            };
            foreach (var c in cases)
            {
                GameObject host = new GameObject(c.what);
                Vector3 before = host.transform.position;
                EngineHost.ClearLog();
                Tween tween = Begin(host, c.table);
                string log = EngineHost.ReadLog();
                StringAssert.Contains(c.message, log, c.what);
                StringAssert.DoesNotContain("Exception", log, c.what);
                Assert.IsFalse(tween == null ? false : tween.isRunning, c.what);
                Assert.AreEqual(0, Tween.Count(), c.what);
                EngineHost.StepFrames(1);
                Assert.AreEqual(0, host.GetComponents<Tween>().Length, c.what);
                Assert.AreEqual(before, host.transform.position, c.what);
            }
        }

        [Test]
        public void PreparationsReadTheHostAndTheTable()
        {
            GameObject host = new GameObject("prepared");
            host.transform.eulerAngles = new Vector3(0, 350, 0);
            Assert.AreEqual(370f, Begin(host, Table("rotate", "to", "y", 10, "duration", 100)).vectors3[1].y, 1e-3f);
            Tween.Stop(host);
            host.transform.eulerAngles = new Vector3(0, 10, 0);
            Assert.AreEqual(
                -10f,
                Begin(host, Table("rotate", "to", "rotation", new Vector3(0, 350, 0), "duration", 100)).vectors3[1].y,
                1e-3f);
            Tween.Stop(host);
            host.transform.eulerAngles = Vector3.zero;
            Assert.AreEqual(
                180f,
                Begin(host, Table("rotate", "by", "amount", new Vector3(0, 0.5f, 0), "duration", 100)).vectors3[1].y,
                1e-4f);
            Tween.Stop(host);
            Assert.AreEqual(
                0.5f,
                Begin(host, Table("rotate", "add", "amount", new Vector3(0, 0.5f, 0), "duration", 100)).vectors3[1].y,
                1e-4f);
            Tween.Stop(host);

            // a move to a Transform: its world position, even with uselocal; the start is local
            GameObject parent = new GameObject("prepared parent");
            parent.transform.position = new Vector3(10, 0, 0);
            host.transform.parent = parent.transform;
            host.transform.localPosition = new Vector3(1, 0, 0);
            GameObject mark = new GameObject("prepared mark");
            mark.transform.position = new Vector3(0, 5, 0);
            Tween move =
                Begin(host, Table("move", "to", "position", mark.transform, "uselocal", true, "duration", 100));
            Assert.AreEqual(new Vector3(1, 0, 0), move.vectors3[0]);
            Assert.AreEqual(new Vector3(0, 5, 0), move.vectors3[1]);
            Tween.Stop(host);
            host.transform.parent = null;

            // a look about y only keeps the start's x and z
            host.transform.position = Vector3.zero;
            host.transform.eulerAngles = new Vector3(10, 0, 20);
            Tween look = Begin(host, Table("look", "to", "lookat", new Vector3(5, 5, 0), "axis", "y", "duration", 100));
            Assert.AreEqual(10f, look.vectors3[1].x, 1e-3f);
            Assert.AreEqual(20f, look.vectors3[1].z, 1e-3f);
            Assert.AreNotEqual(0f, look.vectors3[1].y);
            Tween.Stop(host);

            // the speed rule: a Vector2 value (0,0) -> (3,4) at speed 2 lasts 2.5 s
            Hashtable value = Table("value", "vector2", "from", Vector2.zero, "to", new Vector2(3, 4), "speed", 2);
            Assert.AreEqual(2.5f, Begin(host, value).duration, 1e-6f);
            Tween.Stop(host);

            // clip playing: a source is added; pitch 2 halves the clip's length
            GameObject player = new GameObject("clip player");
            AudioClip clip = Clip(1.0f);
            Tween play = Begin(player, Table("playclip", null, "clip", clip, "pitch", 2, "volume", 0.5f));
            AudioSource added = player.GetComponent<AudioSource>();
            Assert.IsNotNull(added);
            Assert.AreSame(clip, added.clip);
            Assert.AreEqual(0.5f, added.volume, 1e-6f);
            Assert.AreEqual(clip.length / 2, play.duration, 1e-6f);
        }

        [Test]
        public void ColourTweensStartFromTheMaterialAndAmountSetsTheEndAlpha()
        {
            GameObject cube = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            Material material = new Material(cube.renderer.sharedMaterial.shader);
            material.color = new Color(1, 0, 0, 1);
            cube.renderer.sharedMaterial = material;
            Tween tween = Begin(cube, Table("color", "to", "color", new Color(0, 0, 1, 1), "amount", 0.25f,
                                            "duration", 0.2f, "easing", Tween.EasingKind.Linear));
            Assert.AreEqual(cube.renderer.materials.Length, tween.colors.GetLength(0));
            Assert.AreEqual(new Color(1, 0, 0, 1), tween.colors[0, 0]);
            Assert.AreEqual(new Color(0, 0, 1, 0.25f), tween.colors[0, 1]);
            EngineHost.StepFrames(3);
            Color part = cube.renderer.materials[0].color;
            Assert.Less(part.r, 1f);
            Assert.Greater(part.b, 0f);
            RunToTheEnd(tween);
            Assert.AreEqual(new Color(0, 0, 1, 0.25f), cube.renderer.materials[0].color);

            // a GUI texture before anything else; a GUI text through its material
            GameObject panel = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            GUITexture gui = panel.AddComponent<GUITexture>();
            gui.color = Color.white;
            Color cubeColour = panel.renderer.material.color;
            RunToTheEnd(Begin(panel, Table("color", "to", "color", Color.green, "duration", 0.1f)));
            Assert.AreEqual(Color.green, gui.color);
            Assert.AreEqual(cubeColour, panel.renderer.material.color);
            KorvaEngine.Object.Destroy(panel);
            GameObject label = new GameObject("label");
            GUIText text = label.AddComponent<GUIText>();
            RunToTheEnd(Begin(label, Table("color", "to", "alpha", 0.5f, "duration", 0.1f)));
            Assert.AreEqual(0.5f, text.material.color.a);

            GameObject lamp = new GameObject("lamp");
            Light light = lamp.AddComponent<Light>();
            light.color = Color.white;
            RunToTheEnd(Begin(lamp, Table("color", "to", "channelr", 0, "duration", 0.1f)));
            Assert.AreEqual(new Color(0, 1, 1, 1), light.color);

            GameObject bare = new GameObject("no holder");
            RunToTheEnd(Begin(bare, Table("color", "to", "color", Color.red, "duration", 0.1f)));
            Assert.AreEqual(0, Tween.Count());
        }

        [Test]
        public void ToKindsLandOnTheEndAndRelativeKindsAddOnlyTheirChange()
        {
            // the default curve ends short by c/1024: the end snap puts move-to on the target
            GameObject to = new GameObject("move to");
            GameObject by = new GameObject("move by");
            Tween moveTo = Begin(to, Table("move", "to", "x", 8, "duration", 0.3f));
            Tween moveBy = Begin(by, Table("move", "by", "amount", new Vector3(8, 0, 0), "duration", 0.3f));
            EngineHost.StepFrames(2);
            by.transform.position += new Vector3(0, 5, 0);  // another motion meanwhile stays
            RunToTheEnd(moveTo);
            RunToTheEnd(moveBy);
            Assert.AreEqual(8f, to.transform.position.x);
            Assert.AreEqual(8f * (1 - 1f / 1024), by.transform.position.x, 1e-4f);
            Assert.AreEqual(5f, by.transform.position.y, 1e-5f);

            // rotate-to 350 -> 10 turns 20 degrees through 360
            GameObject turn = new GameObject("turn");
            turn.transform.eulerAngles = new Vector3(0, 350, 0);
            Tween rotate =
                Begin(turn, Table("rotate", "to", "y", 10, "duration", 0.5f, "easing", Tween.EasingKind.Linear));
            float widest = 0;
            while (rotate.isRunning)
            {
                EngineHost.StepFrames(1);
                float y = turn.transform.eulerAngles.y;
                float fromStart = Mathf.Abs(Mathf.DeltaAngle(350, y));
                widest = Mathf.Max(widest, fromStart);
            }
            Assert.AreEqual(10f, turn.transform.eulerAngles.y, 1e-3f);
            Assert.LessOrEqual(widest, 20.01f);

            // scale by multiplies, with the end snap
            GameObject grow = new GameObject("grow");
            grow.transform.localScale = new Vector3(1, 2, 3);
            RunToTheEnd(Begin(grow, Table("scale", "by", "amount", new Vector3(2, 2, 2), "duration", 0.2f)));
            Assert.AreEqual(new Vector3(2, 4, 6), grow.transform.localScale);
        }

        [Test]
        public void ShakesStayInTheirAmplitudeAndPunchesReturnToTheStart()
        {
            EngineHost.Seed(119);
            GameObject shaken = new GameObject("shaken");
            Vector3 start = new Vector3(1, 2, 3);
            shaken.transform.position = start;
            Tween shake = Begin(shaken, Table("shake", "position", "amount", new Vector3(1, 0, 0), "duration", 0.5f));
            bool moved = false;
            while (shake.isRunning)
            {
                Vector3 p = shaken.transform.position;
                Assert.AreEqual(start.y, p.y);
                Assert.AreEqual(start.z, p.z);
                Assert.LessOrEqual(Mathf.Abs(p.x - start.x), 1f);
                moved |= p.x != start.x;
                EngineHost.StepFrames(1);
            }
            Assert.IsTrue(moved);
            Assert.AreEqual(start, shaken.transform.position);

            GameObject punched = new GameObject("punched");
            Tween punch = Begin(punched, Table("punch", "position", "amount", new Vector3(0, -2, 0), "duration", 0.5f));
            float lowest = 0;
            while (punch.isRunning)
            {
                lowest = Mathf.Min(lowest, punched.transform.position.y);
                Assert.AreEqual(0f, punched.transform.position.x);
                EngineHost.StepFrames(1);
            }
            Assert.Less(lowest, -0.5f);  // the negative way
            Assert.AreEqual(0f, punched.transform.position.y, 1e-5f);
        }

        [Test]
        public void ARigidbodyCarriesTheStepToTheNextFixedStep()
        {
            GameObject body = new GameObject("tweened body");
            Rigidbody rigidbody = body.AddComponent<Rigidbody>();
            rigidbody.isKinematic = true;
            rigidbody.useGravity = false;
            Tween tween = Begin(body, Table("move", "to", "x", 4, "duration", 1, "easing", Tween.EasingKind.Linear));
            Assert.IsTrue(tween.usesPhysics);
            for (int i = 0; i < 10; ++i) EngineHost.StepFrames(1);
            // the transform shows the pose before the last step; the body moves on to the step's end
            Assert.AreEqual(tween.stepStart.x, body.transform.position.x, 0.3f);
            Assert.Greater(tween.stepEnd.x, tween.stepStart.x);
            RunToTheEnd(tween);
            EngineHost.StepFrames(2);
            Assert.AreEqual(4f, body.transform.position.x, 1e-3f);

            // rotations hand over the same way, through the body's move-rotation
            GameObject turning = new GameObject("turning body");
            Rigidbody turner = turning.AddComponent<Rigidbody>();
            turner.isKinematic = true;
            turner.useGravity = false;
            Tween turn =
                Begin(turning, Table("rotate", "to", "y", 90, "duration", 1, "easing", Tween.EasingKind.Linear));
            for (int i = 0; i < 10; ++i) EngineHost.StepFrames(1);
            Assert.AreEqual(turn.stepStart.y, turning.transform.eulerAngles.y, 3f);
            Assert.Greater(turn.stepEnd.y, turn.stepStart.y);
            RunToTheEnd(turn);
            EngineHost.StepFrames(2);
            Assert.AreEqual(90f, turning.transform.eulerAngles.y, 1e-2f);
        }

        [Test]
        public void AudioTweensDriveVolumeAndPitch()
        {
            GameObject speaker = new GameObject("speaker");
            AudioSource source = speaker.AddComponent<AudioSource>();
            source.volume = 1;
            source.pitch = 1;
            Tween tween = Begin(speaker, Table("audio", "to", "volume", 0.25f, "pitch", 2, "duration", 0.3f));
            Assert.AreEqual(new Vector2(1, 1), tween.vectors2[0]);
            EngineHost.StepFrames(3);
            Assert.Less(source.volume, 1f);
            Assert.Greater(source.pitch, 1f);
            RunToTheEnd(tween);
            Assert.AreEqual(0.25f, source.volume);
            Assert.AreEqual(2f, source.pitch);
        }

        [Test]
        public void PathMovesPrependTheCurrentPositionExtrapolateAndCloseLoops()
        {
            Vector3[] line = { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(2, 0, 0) };
            GameObject mover = new GameObject("path mover");
            mover.transform.position = new Vector3(5, 0, 0);
            Tween tween = Begin(mover, Table("move", "to", "path", line, "duration", 100));
            Assert.AreEqual(
                new[] { new Vector3(10, 0, 0), new Vector3(5, 0, 0), line[0], line[1], line[2], new Vector3(3, 0, 0) },
                tween.vectors3);
            Assert.AreNotSame(tween.vectors3, tween.path.controlPoints);
            Tween.Stop(mover);

            mover.transform.position = new Vector3(5, 0, 0);
            tween = Begin(mover, Table("move", "to", "path", line, "fromcurrent", false, "duration", 100));
            Assert.AreEqual(5, tween.vectors3.Length);
            Assert.AreEqual(line[0], tween.vectors3[1]);
            Assert.AreEqual(line[0], mover.transform.position);  // the first step jumps to the first point
            Tween.Stop(mover);

            // a loop from where the object stands: the ends wrap
            Vector3[] loop = { Vector3.zero, new Vector3(1, 0, 0), new Vector3(1, 1, 0), Vector3.zero };
            mover.transform.position = Vector3.zero;
            tween = Begin(mover, Table("move", "to", "path", loop, "speed", 2));
            Assert.AreEqual(6, tween.vectors3.Length);
            Assert.AreEqual(loop[2], tween.vectors3[0]);
            Assert.AreEqual(loop[1], tween.vectors3[5]);
            Assert.AreEqual(Tween.CurveLength(tween.vectors3) / 2, tween.duration, 1e-6f);
            Tween.Stop(mover);

            // facing along the path: the look point runs ahead by the lead
            mover.transform.position = Vector3.zero;
            tween = Begin(mover, Table("move", "to", "path", line, "facepath", true, "facelead", 0.25f,
                                       "duration", 10, "easing", Tween.EasingKind.Linear));
            EngineHost.StepFrames(3);
            Vector3 look = (Vector3)tween.args[Tween.Keys.LookAt];
            Assert.AreEqual(tween.path.PointAt(Mathf.Min(1, tween.progress - (1f / 30) / 10 + 0.25f)).x, look.x, 1e-3f);
            Assert.Greater(look.x, mover.transform.position.x + 0.4f);
        }

        [Test]
        public void RelativeMovesWithALookTargetTranslateInTheOrientationTheyBeganWith()
        {
            GameObject turned = new GameObject("turned");
            turned.transform.eulerAngles = new Vector3(0, 90, 0);
            Tween tween =
                Begin(turned, Table("move", "by", "x", 2, "lookat", new Vector3(0, 0, 100), "duration", 0.3f));
            while (tween.isRunning)
            {
                turned.transform.eulerAngles = Vector3.zero;  // as a look would turn it
                EngineHost.StepFrames(1);
            }
            // self space of the start: +x turned 90 degrees about y is -z
            Assert.AreEqual(0f, turned.transform.position.x, 1e-4f);
            Assert.AreEqual(-2f * (1 - 1f / 1024), turned.transform.position.z, 1e-3f);
        }
    }
}
