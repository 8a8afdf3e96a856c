// The engine fixture's scene: a perspective camera looking along +z at a lit orange cube (box
// collider, kinematic rigidbody), an orthographic camera drawn over it, a lamp, a GUIText, an audio
// source and the "Probe" object with its SceneProbe. Find takes it from a loaded bundle (the
// fixture's scene.txt); Build makes the same through the script API on an empty level.
using System.Collections.Generic;
using KorvaEngine;

namespace GameTests.Engine
{
    public class EngineScene
    {
        public Camera mainCamera;
        public Camera overlayCamera;
        public GameObject cube;
        public SceneProbe probe;

        public static EngineScene Find()
        {
            var scene = new EngineScene();
            scene.mainCamera = GameObject.Find("Main Camera").GetComponent<Camera>();
            scene.overlayCamera = GameObject.Find("Overlay Camera").GetComponent<Camera>();
            scene.cube = GameObject.Find("Lit Cube");
            scene.probe = GameObject.Find("Probe").GetComponent<SceneProbe>();
            return scene;
        }

        public static EngineScene Build()
        {
            var scene = new EngineScene();
            var eye = new GameObject("Main Camera");
            eye.transform.position = new Vector3(0, 0, -6);
            scene.mainCamera = eye.AddComponent<Camera>();
            scene.mainCamera.backgroundColor = new Color(0.1f, 0.15f, 0.3f, 1);
            var overlay = new GameObject("Overlay Camera");
            scene.overlayCamera = overlay.AddComponent<Camera>();
            scene.overlayCamera.orthographic = true;
            scene.overlayCamera.orthographicSize = 5;
            scene.overlayCamera.clearFlags = 3;  // depth only: the scene stays under it
            scene.overlayCamera.cullingMask = 0;

            var lamp = new GameObject("Lamp");
            lamp.transform.position = new Vector3(0.5f, 1, -2.5f);
            lamp.AddComponent<Light>().color = Color.white;  // a point light

            scene.cube = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            scene.cube.name = "Lit Cube";
            scene.cube.transform.rotation = Quaternion.Euler(30, 45, 0);
            scene.cube.transform.localScale = new Vector3(1.5f, 1.5f, 1.5f);
            var material = new Material(scene.cube.renderer.sharedMaterial.shader);
            material.color = new Color(1, 0.5f, 0, 1);
            material.mainTexture = (Texture2D)Resources.Load("korva-testhost/White", typeof(Texture2D));
            scene.cube.renderer.sharedMaterial = material;
            Rigidbody body = scene.cube.AddComponent<Rigidbody>();
            body.isKinematic = true;

            var score = new GameObject("Score");
            score.AddComponent<GUIText>().text = "Score 0";
            new GameObject("Speaker").AddComponent<AudioSource>();

            // The probe's fields go through the field serializer: a template is filled and the
            // probe is its copy.
            var template = new GameObject("Probe");
            SceneProbe values = template.AddComponent<SceneProbe>();
            values.count = 42;
            values.speed = 2.5f;
            values.armed = true;
            values.title = "Squad Leader";
            values.mode = ProbeMode.Attack;
            values.offset = new Vector3(1, -2, 3.5f);
            values.tint = new Color(1, 0.5f, 0.25f, 1);
            values.target = scene.cube;
            values.targetCollider = scene.cube.GetComponent<BoxCollider>();
            values.targetMaterial = material;
            values.levels = new[] { 1, 2, 3 };
            values.names = new[] { "alpha", "", "gamma" };
            values.path = new[] { Vector3.zero, new Vector3(0, 0, 5) };
            values.group = new[] { scene.cube, eye };
            values.weights = new List<float> { 0.25f, 0.75f };
            values.palette = new List<Color> { Color.red, Color.blue };
            values.materials = new List<Material> { material };
            values.modes = new List<ProbeMode> { ProbeMode.Patrol, ProbeMode.Idle };
            var copy = (GameObject)Object.Instantiate(template);
            Object.DestroyImmediate(template, false);
            copy.name = "Probe";
            scene.probe = copy.GetComponent<SceneProbe>();
            return scene;
        }
    }
}
