// Scripts that set up, query and render cameras through the Camera API; each returns what it
// saw as text for the native test to compare.
using System;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public class CurrentCameraProbe : MonoBehaviour
    {
        void OnPreRender()
        {
            Trace.Add("current:" + (Camera.current == GetComponent(typeof(Camera))));
        }
    }

    public static class CameraApi
    {
        static string F(float value) { return value.ToString("F3"); }
        static string V(Vector3 v) { return "(" + F(v.x) + "," + F(v.y) + "," + F(v.z) + ")"; }
        static string Try(Api.Call call) { return Api.Try(call); }

        public static Camera Make(string name, string tag)
        {
            GameObject gameObject = new GameObject(name);
            if (tag != null) gameObject.tag = tag;
            return (Camera)gameObject.AddComponent(typeof(Camera));
        }

        // Parameters read back; a projection or view set by the script stays as set.
        public static string Parameters(Camera camera)
        {
            camera.fieldOfView = 40;
            camera.nearClipPlane = 0.5f;
            camera.farClipPlane = 50;
            camera.orthographicSize = 3;
            camera.clearFlags = 2;
            camera.depthTextureMode = 1;
            camera.backgroundColor = new Color(0.25f, 0.5f, 0.75f, 1);
            string read = F(camera.fieldOfViewAlias) + " " + F(camera.nearClipPlane) + " " + F(camera.farClipPlane) +
                          " " + F(camera.orthographicSize) + " " + camera.clearFlags + " " + camera.depthTextureMode +
                          " " + F(camera.backgroundColor.b) + " " + camera.orthographic;
            float computed = camera.projectionMatrix.m11;
            camera.fieldOfView = 80;
            string follows = (camera.projectionMatrix.m11 != computed).ToString();
            Matrix4x4 fixedProjection = camera.projectionMatrix;
            fixedProjection.m11 = 7;
            camera.projectionMatrix = fixedProjection;
            camera.fieldOfView = 20;
            string kept = F(camera.projectionMatrix.m11);
            Matrix4x4 view = camera.worldToCameraMatrix;
            camera.transform.position = new Vector3(0, 0, 5);
            string viewFollows = (camera.worldToCameraMatrix.m23 != view.m23).ToString();
            Matrix4x4 fixedView = camera.worldToCameraMatrix;
            camera.worldToCameraMatrix = fixedView;
            camera.transform.position = new Vector3(0, 0, 9);
            string viewKept = (camera.worldToCameraMatrix.m23 == fixedView.m23).ToString();
            return read + " | " + follows + " " + kept + " " + viewFollows + " " + viewKept;
        }

        public static string Aspect(Camera camera)
        {
            return F(camera.aspect) + " " + F(camera.pixelWidth) + " " + F(camera.pixelHeight);
        }

        public static void SetAspect(Camera camera, float aspect)
        {
            camera.aspect = aspect;
        }

        public static string Conversions(Camera camera)
        {
            camera.transform.position = Vector3.zero;
            camera.transform.rotation = Quaternion.identity;
            Vector3 lowerLeft = camera.ScreenToWorldPoint(new Vector3(0, 0, 10));
            Vector3 upperRight = camera.ScreenToWorldPoint(new Vector3(camera.pixelWidth, camera.pixelHeight, 10));
            Ray near = camera.ScreenPointToRay(new Vector3(30, 40, 0));
            Ray far = camera.ScreenPointToRay(new Vector3(30, 40, 100));
            return V(camera.WorldToViewportPoint(lowerLeft)) + " " + V(camera.WorldToViewportPoint(upperRight)) + " " +
                   V(camera.WorldToScreenPoint(new Vector3(0, 0, 10))) + " " +
                   (V(near.origin) == V(far.origin) && V(near.direction) == V(far.direction)) + " " +
                   V(camera.ScreenPointToRay(new Vector3(camera.pixelWidth / 2, camera.pixelHeight / 2, 0)).direction);
        }

        public static string CullDistances(Camera camera)
        {
            return Try(() => { camera.layerCullDistances = null; return "set"; }) + " | " +
                   Try(() => { camera.layerCullDistances = new float[31]; return "set"; }) + " | " +
                   Try(() => { camera.layerCullDistances = new float[33]; return "set"; }) + " | " +
                   Try(() => { camera.layerCullDistances = new float[32]; return "set"; });
        }

        public static string MainCamera()
        {
            Camera disabled = Make("disabled", "MainCamera");
            disabled.enabled = false;
            Camera first = Make("first", "MainCamera");
            Make("second", "MainCamera");
            Make("untagged", null);
            string found = Camera.main.name + " " + Camera.mainAlias.name;
            first.enabled = false;
            string next = Camera.main.name;
            return found + " " + next;
        }

        public static string NoMainCamera()
        {
            return (Camera.main == null).ToString();
        }

        // The camera is current while it renders; afterwards the one before it is again.
        public static string Render(Camera camera)
        {
            camera.gameObject.AddComponent(typeof(CurrentCameraProbe));
            camera.Render();
            return Trace.Take() + " " + (Camera.current == null);
        }

        public static string Target(Camera camera, RenderTexture texture)
        {
            camera.targetTexture = texture;
            string set = (camera.targetTexture == texture).ToString();
            camera.targetTexture = texture;
            camera.targetTexture = null;
            return set + " " + (camera.targetTexture == null);
        }

        public static string Destroyed(Camera camera)
        {
            return Try(() => F(camera.fieldOfView)) + " " + Try(() => { camera.aspect = 2; return "set"; });
        }
    }
}
