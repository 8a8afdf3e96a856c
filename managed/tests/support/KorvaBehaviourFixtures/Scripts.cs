// Script classes the behaviour tests load. Callbacks write what ran into Trace.log, which the
// native tests read through Trace.Take.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class Trace
    {
        public static List<string> log = new List<string>();

        public static void Add(string entry) { log.Add(entry); }

        // The entries so far, joined with spaces; the log starts again empty.
        public static string Take()
        {
            string text = string.Join(" ", log.ToArray());
            log.Clear();
            return text;
        }

        // Destroys the object at once (a test-only internal call).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyNow(KorvaEngine.Object target);

        // Queues a call for a scene object as native code does (a test-only internal call).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void QueueNative(string objectName, string method, string message);

        // The behaviour's native InvokeDelayed (a test-only internal call).
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void InvokeNative(MonoBehaviour target, string name, float delay, float rate);

        // "" when the call went through, else the exception's type and message.
        public static string TryInvoke(MonoBehaviour target, float delay, float rate)
        {
            try
            {
                InvokeNative(target, "Ping", delay, rate);
                return "";
            }
            catch (Exception e)
            {
                return e.GetType().Name + ": " + e.Message;
            }
        }
    }

    public class Lifecycle : MonoBehaviour
    {
        public Lifecycle() { Trace.Add("ctor"); }
        void Awake() { Trace.Add("Awake"); }
        void OnEnable() { Trace.Add("OnEnable"); }
        void Start() { Trace.Add("Start"); }
        void Update() { Trace.Add("Update"); }
        void FixedUpdate() { Trace.Add("FixedUpdate"); }
        void LateUpdate() { Trace.Add("LateUpdate"); }
        void OnDisable() { Trace.Add("OnDisable"); }
        void OnDestroy() { Trace.Add("OnDestroy"); }
    }

    public class Throwing : MonoBehaviour
    {
        void Update() { throw new InvalidOperationException("update failed"); }
        void LateUpdate() { Trace.Add("LateUpdate"); }
    }

    public class DestroysInOnEnable : MonoBehaviour
    {
        void OnEnable() { Trace.Add("OnEnable"); Trace.DestroyNow(this); }
        void OnGUI() { }
        void Update() { Trace.Add("Update"); }
    }

    public class CoroutineStart : MonoBehaviour
    {
        IEnumerator Start()
        {
            Trace.Add("Start 1");
            yield return null;
            Trace.Add("Start 2");
        }
    }

    public class Signatures : MonoBehaviour
    {
        void Update(int ignored) { }
        IEnumerator OnGUI() { yield break; }
        void OnAudioFilterRead(float[] data) { }
        void OnCollisionEnter(int value) { }
        void OnCollisionExit(object collision) { }
        void OnTriggerEnter(int a, int b) { }
        void OnBecameVisible(int value) { }
        void OnApplicationPause(bool paused) { }
    }

    public class GoodFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels) { }
        void Start() { }
    }

    public class ScriptBase : MonoBehaviour
    {
        protected void Update() { Trace.Add("ScriptBase.Update"); }
        public virtual void Named() { Trace.Add("ScriptBase.Named"); }
    }

    public class ScriptDerived : ScriptBase
    {
        public override void Named() { Trace.Add("ScriptDerived.Named"); }
    }

    public abstract class AbstractScript : MonoBehaviour
    {
    }

    public class NotAScript
    {
    }

    public class GenericBase<T> : MonoBehaviour
    {
        public T value;
        void Update() { Trace.Add("GenericBase.Update"); }
    }

    public class FromGeneric : GenericBase<int>
    {
    }

    public class FreeObject : ScriptableObject
    {
        void OnEnable() { Trace.Add("OnEnable"); }
        void Awake() { Trace.Add("Awake"); }
    }

    public class Messages : MonoBehaviour
    {
        void OnCollisionEnter(object collision)
        {
            Trace.Add("OnCollisionEnter " + (collision == null ? "null" : "object"));
        }
        void OnWillRenderObject() { Trace.Add("OnWillRenderObject"); }
        void OnApplicationPause(bool paused) { Trace.Add("OnApplicationPause " + paused); }
        void OnApplicationFocus(object focused) { Trace.Add("OnApplicationFocus " + focused); }
        IEnumerator OnLevelWasLoaded(int level)
        {
            Trace.Add("OnLevelWasLoaded " + level);
            yield return null;
            Trace.Add("OnLevelWasLoaded resumed");
        }
    }

    public class Invoked : MonoBehaviour
    {
        void Ping() { Trace.Add("Ping"); }
    }

    public class EmptyUpdate : MonoBehaviour
    {
        void Update() { }
    }

    // Each frame call names the behaviour by its instance id.
    public class CountedUpdate : MonoBehaviour
    {
        void Update() { Trace.Add("U" + GetInstanceID()); }
        void LateUpdate() { Trace.Add("L" + GetInstanceID()); }
    }

    [ComponentRequirement(typeof(Transform))]
    public class RequiresOne : MonoBehaviour
    {
    }

    public class RequiresLevelBase : MonoBehaviour
    {
    }

    [ComponentRequirement(typeof(Transform))]
    public class RequiresTwoLevelsDown : RequiresLevelBase
    {
    }

    [ComponentRequirement(typeof(Transform))]
    [ComponentRequirement(typeof(Behaviour), typeof(Component))]
    public class RequiresMany : MonoBehaviour
    {
    }

    [RunInEditMode]
    public class EditModeBase : MonoBehaviour
    {
    }

    public class EditModeDerived : EditModeBase
    {
    }

    public class NetworkScript : MonoBehaviour
    {
        [RPC] void Hit(int damage) { }
        [RPC] void Heal() { }
        void NotRemote() { }
    }

    public static class Enumerators
    {
        // An IEnumerator<int>: mcs lists its generic getter, which returns an int, first.
        public static IEnumerator<int> Counting()
        {
            Trace.Add("count 1");
            yield return 1;
            Trace.Add("count 2");
            yield return 2;
            Trace.Add("count done");
        }

        public static IEnumerator Immediate()
        {
            Trace.Add("immediate");
            yield break;
        }
    }

    // Animation event functions of every parameter kind.
    public class EventReceiver : MonoBehaviour
    {
        void Ping() { Trace.Add("Ping"); }
        void OnFloat(float value) { Trace.Add("float " + value); }
        void OnInt(int value) { Trace.Add("int " + value); }
        void OnString(string value) { Trace.Add("string " + value); }
        void OnEnum(WrapMode mode) { Trace.Add("enum " + mode); }
        void OnEvent(AnimationEvent e) { Trace.Add("event " + (e != null)); }
        void OnObject(KorvaEngine.Object o) { Trace.Add("object " + (o == null ? "null" : "set")); }
        void OnBool(bool value) { Trace.Add("bool"); }
        void Throws() { Trace.Add("throws"); throw new InvalidOperationException("boom"); }
        IEnumerator Routine()
        {
            Trace.Add("routine 1");
            yield return null;
            Trace.Add("routine 2");
        }
    }

    // A second script with one of the same functions: both are called, in component order.
    public class SecondReceiver : MonoBehaviour
    {
        void Ping() { Trace.Add("second Ping"); }
    }
}

namespace KorvaBehaviourFixtures
{
    // Managed loops for the internal-call benchmarks.
    public static class Loops
    {
        public static float ReadPositions(Transform transform, int count)
        {
            float sum = 0.0f;
            for (int i = 0; i < count; ++i)
                sum += transform.position.x;
            return sum;
        }

        // An internal call that resolves nothing: the floor of a call into native code.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Plain(KorvaEngine.Object target);

        public static int PlainCalls(KorvaEngine.Object target, int count)
        {
            int sum = 0;
            for (int i = 0; i < count; ++i)
                sum += Plain(target);
            return sum;
        }
    }
}

namespace KorvaBehaviourFixtures
{
    public class Receiver : MonoBehaviour
    {
        void Ping() { Trace.Add("Ping " + name); }
        void Take(int value) { Trace.Add("Take " + value); }
        IEnumerator Later()
        {
            Trace.Add("Later 1");
            yield return null;
            Trace.Add("Later 2");
        }
    }

    public class DerivedReceiver : Receiver
    {
    }

    public interface IProbed
    {
    }

    public class ProbedReceiver : DerivedReceiver, IProbed
    {
    }

    public class Bystander : MonoBehaviour, IProbed
    {
    }

    // Calls of the object API as scripts make them; failures come back as "Type: message".
    public static class Api
    {
        public delegate string Call();

        public static string Try(Call call)
        {
            try
            {
                return call();
            }
            catch (Exception e)
            {
                return e.GetType().Name + ": " + e.Message;
            }
        }

        public static string NewObjects()
        {
            GameObject unnamed = new GameObject();
            GameObject empty = new GameObject("");
            string result = unnamed.name + "|" + unnamed.GetComponents(typeof(Component)).Length + "|" +
                            (unnamed.GetComponent(typeof(Transform)) == unnamed.transform) + "|[" + empty.name + "]";
            empty.name = null;
            return result + "|[" + empty.name + "]|" + unnamed.transform.gameObject.name;
        }

        public static string Messages(GameObject target, string method)
        {
            target.SendMessage(method);
            return Trace.Take();
        }

        public static string MessageWithValue(GameObject target, string method, int value)
        {
            target.SendMessage(method, value);
            return Trace.Take();
        }

        public static string Upwards(GameObject target, string method)
        {
            target.SendMessageUpwards(method);
            return Trace.Take();
        }

        public static string Broadcast(GameObject target, string method)
        {
            target.BroadcastMessage(method);
            return Trace.Take();
        }

        static string Names(Component[] components)
        {
            string result = "";
            foreach (Component component in components)
                result += (result.Length == 0 ? "" : " ") + component.name + ":" + component.GetType().Name;
            return result;
        }

        public static string Queries(GameObject root)
        {
            Component inChildren = root.GetComponentInChildren(typeof(Receiver));
            return Names(root.GetComponents(typeof(Receiver))) + "|" +
                   Names(root.GetComponentsInChildren(typeof(Receiver))) + "|" +
                   Names(root.GetComponentsInChildren(typeof(Receiver), true)) + "|" +
                   (inChildren == null ? "null" : inChildren.name) + "|" + (root.GetComponent("Receiver") != null) +
                   "|" + (root.GetComponent("Transform") == root.transform) + "|" +
                   root.GetComponents<Transform>().Length;
        }

        // Scene objects with generated mixes of engine and script components (some destroyed),
        // each asked for every class by GetComponent; the answer must be the first component
        // that is an instance of the class, as the full component list shows it. Asked twice, so
        // remembered answers are checked as well as first ones. The mismatches, or "".
        public static string QueriesMatchAFullSearch(int seed)
        {
            System.Random random = new System.Random(seed);
            Type[] added = { typeof(Receiver), typeof(DerivedReceiver), typeof(ProbedReceiver), typeof(Bystander),
                             typeof(Light), typeof(Camera), typeof(BoxCollider), typeof(Rigidbody) };
            Type[] asked = { typeof(Component), typeof(Behaviour), typeof(MonoBehaviour), typeof(Transform),
                             typeof(Receiver), typeof(DerivedReceiver), typeof(ProbedReceiver), typeof(Bystander),
                             typeof(IProbed), typeof(Light), typeof(Camera), typeof(Collider), typeof(BoxCollider),
                             typeof(Rigidbody), typeof(Api) };
            string mismatches = "";
            for (int n = 0; n < 20; ++n)
            {
                GameObject target = new GameObject("probe" + n);
                int count = random.Next(0, 6);
                for (int i = 0; i < count; ++i)
                {
                    Component component = target.AddComponent(added[random.Next(added.Length)]);
                    if (component != null && random.Next(4) == 0)
                        KorvaEngine.Object.DestroyImmediate(component);
                }
                Component[] all = target.GetComponents(typeof(Component));
                for (int round = 0; round < 2; ++round)
                    foreach (Type type in asked)
                    {
                        Component expected = null;
                        foreach (Component component in all)
                            if ((object)component != null && type.IsInstanceOfType(component))
                            {
                                expected = component;
                                break;
                            }
                        Component found = target.GetComponent(type);
                        if (!ReferenceEquals(found, expected))
                            mismatches += " " + target.name + "/" + type.Name;
                    }
            }
            return mismatches;
        }

        // Every pair of a set of live, destroyed and null objects compared by ==, !=, Equals and
        // as bool, against the engine's own comparison. The mismatches, or "".
        public static string EqualityMatchesTheEngine()
        {
            GameObject kept = new GameObject("kept");
            GameObject gone = new GameObject("gone");
            GameObject goneLater = new GameObject("goneLater");
            Receiver receiver = (Receiver)kept.AddComponent(typeof(Receiver));
            Receiver goneReceiver = (Receiver)goneLater.AddComponent(typeof(Receiver));
            KorvaEngine.Object[] set = { null, kept, kept.transform, receiver, gone, gone.transform, goneLater,
                                         goneReceiver, new GameObject("other") };
            KorvaEngine.Object.DestroyImmediate(gone);
            KorvaEngine.Object.DestroyImmediate(goneLater);
            System.Reflection.MethodInfo engine = typeof(KorvaEngine.Object).GetMethod(
                "CompareBaseObjects", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            string mismatches = "";
            for (int i = 0; i < set.Length; ++i)
            {
                bool alive = !(bool)engine.Invoke(null, new object[] { set[i], null });
                if ((object)set[i] != null && (bool)set[i] != alive)
                    mismatches += " bool" + i;
                for (int j = 0; j < set.Length; ++j)
                {
                    bool same = (bool)engine.Invoke(null, new object[] { set[i], set[j] });
                    if ((set[i] == set[j]) != same || (set[i] != set[j]) == same)
                        mismatches += " " + i + "=" + j;
                    if ((object)set[i] != null && set[i].Equals(set[j]) != same)
                        mismatches += " " + i + ".Equals" + j;
                }
            }
            return mismatches;
        }

        public static string Tags()
        {
            GameObject tagged = new GameObject("tagged");
            tagged.tag = "Player";
            return tagged.tag + "|" + tagged.CompareTag("Player") + "|" + (GameObject.FindWithTag("Player") == tagged) +
                   "|" + GameObject.FindGameObjectsWithTag("Player").Length + "|" +
                   (GameObject.FindWithTag("Untagged") == null) + "|" + Try(delegate {
                       tagged.tag = "NoSuchTag";
                       return "set";
                   }) +
                   "|" + Try(delegate { return GameObject.FindWithTag("NoSuchTag") == null ? "null" : "found"; });
        }

        // For each name: the tag read back after setting it, whether it compares equal to itself
        // and to the next name, or the exception a set raises.
        public static string TagRoundTrips(string names, string other)
        {
            string result = "";
            GameObject tagged = new GameObject("tagged");
            foreach (string name in names.Split('\n'))
            {
                string n = name;
                result += Try(delegate {
                    tagged.tag = n;
                    return tagged.tag + "," + tagged.CompareTag(n) + "," + tagged.CompareTag(other);
                }) + "\n";
            }
            KorvaEngine.Object.DestroyImmediate(tagged);
            return result;
        }

        public static string DestroyWithoutDelay(GameObject target)
        {
            KorvaEngine.Object.Destroy(target);
            return target.name;  // still there until the delayed calls run
        }

        public static bool IsNull(KorvaEngine.Object target)
        {
            return target == null;
        }

        public static string Destroyed(GameObject target)
        {
            return Try(delegate { return target.name; });
        }

        public static string Finds()
        {
            KorvaEngine.Object[] receivers = KorvaEngine.Object.FindObjectsOfType(typeof(Receiver));
            KorvaEngine.Object[] bad = KorvaEngine.Object.FindObjectsOfType(typeof(NotAScript));
            return receivers.Length + "|" + (bad == null) + "|" +
                   (KorvaEngine.Object.FindObjectOfType(typeof(Transform)) != null);
        }

        public static string Clones(GameObject original)
        {
            GameObject copy = (GameObject)KorvaEngine.Object.Instantiate(original);
            Transform placed =
                ((GameObject)KorvaEngine.Object.Instantiate(original, new Vector3(1, 2, 3), Quaternion.identity))
                    .transform;
            return copy.name + "|" + copy.GetComponents(typeof(Receiver)).Length + "|" + placed.position.y + "|" +
                   Try(delegate {
                       KorvaEngine.Object.Instantiate(null);
                       return "cloned";
                   }) +
                   "|" + copy.ToString() + "|" + copy.GetComponent<Receiver>().ToString() + "|" +
                   (GameObject.CreatePrimitive((PrimitiveShape)5) == null);
        }

        public static string Shortcuts(GameObject target)
        {
            Receiver receiver = target.GetComponent<Receiver>();
            return (receiver.transform == target.transform) + "|" + (receiver.gameObject == target) + "|" +
                   receiver.GetComponent(typeof(Transform)).GetType().Name + "|" +
                   receiver.GetComponents(typeof(Component)).Length;
        }
    }
}

namespace KorvaBehaviourFixtures
{
    public class QueueReceiver : MonoBehaviour
    {
        void Say(string text) { Trace.Add("Say[" + (text == null ? "null" : text) + "] " + name); }
        void Again(string text)
        {
            Trace.Add("Again");
            Trace.QueueNative(name, "Again", text);
        }
        void Chain(string text)
        {
            Trace.Add("Chain");
            Trace.QueueNative(name, "Say", "after");
        }
    }
}

namespace KorvaBehaviourFixtures
{
    public class Coroutines : MonoBehaviour
    {
        public WaitForSeconds wait = new WaitForSeconds(0.5f);
        public Coroutine last;

        IEnumerator Inner()
        {
            Trace.Add("inner 1");
            yield return null;
            Trace.Add("inner 2");
        }

        IEnumerator Outer()
        {
            Trace.Add("outer 1");
            yield return StartCoroutine("Inner");
            Trace.Add("outer 2");
        }

        IEnumerator Waits()
        {
            Trace.Add("wait 1");
            yield return wait;
            Trace.Add("wait 2");
        }

        IEnumerator Throws()
        {
            Trace.Add("throw 1");
            yield return null;
            throw new InvalidOperationException("coroutine failed");
        }

        IEnumerator Forever()
        {
            while (true)
            {
                Trace.Add("tick");
                yield return null;
            }
        }

        IEnumerator EndOfFrame()
        {
            yield return new WaitForEndOfFrame();
            Trace.Add("end of frame");
            yield return new WaitForFixedUpdate();
            Trace.Add("fixed");
        }

        void NotYielding() { Trace.Add("plain"); }

        public string Run(string method)
        {
            last = StartCoroutine(method);
            return last == null ? "null" : "running";
        }

        public string RunForeverFromEnumerator()
        {
            last = StartCoroutine(Forever());
            return last == null ? "null" : "running";
        }

        public string StartNull()
        {
            return Api.Try(delegate { StartCoroutine((IEnumerator)null); return "started"; });
        }

        public void Stop(string method) { StopCoroutine(method); }

        public void StopAll() { StopAllCoroutines(); }

        public void DropHandle() { last = null; }

        public static void CollectGarbage()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }
    }
}

namespace KorvaBehaviourFixtures
{
    // Coroutines that yield null forever, for the coroutine-step benchmark.
    public class Spinner : MonoBehaviour
    {
        public IEnumerator Spin()
        {
            while (true)
                yield return null;
        }

        public static IEnumerator SpinAlone()
        {
            while (true)
                yield return null;
        }
    }

    public static class MeshApi
    {
        static Mesh Quad()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] {
                new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(1, 1, 0), new Vector3(0, 1, 0)
            };
            mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
            return mesh;
        }

        public static string Channels()
        {
            Mesh mesh = Quad();
            mesh.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
            mesh.RecalculateNormals();
            string result = mesh.vertexCount + "|" + mesh.subMeshCount + "|" + mesh.triangles.Length + "|" +
                            mesh.normals[2].z + "|" + mesh.bounds.extents.x + "|" + mesh.uv[2].y + "|" +
                            mesh.uv2.Length;
            mesh.normals = new Vector3[3];
            result += "|" + mesh.normals.Length;
            mesh.colors = new Color[] { new Color(1, 0, 0, 1), new Color(1, 0, 0, 1), new Color(0, 0, 1, 1),
                                        new Color(1, 0, 0, 1) };
            result += "|" + mesh.colors[2].b;
            mesh.normals = null;
            result += "|" + mesh.normals.Length;
            return result;
        }

        // The vertex counts after 65536 positions (refused: the quad stays) and after 65535.
        public static string VertexLimit()
        {
            Mesh mesh = Quad();
            mesh.vertices = new Vector3[65536];
            string result = mesh.vertexCount + "|" + mesh.vertices[2].x + "|" + mesh.triangles.Length;
            mesh.vertices = new Vector3[65535];
            return result + "|" + mesh.vertexCount;
        }

        public static string Submeshes()
        {
            Mesh mesh = Quad();
            mesh.subMeshCount = 2;
            mesh.SetTriangles(new int[] { 0, 2, 3 }, 1);
            string result = mesh.GetTriangles(1)[2] + "|" + mesh.GetTriangleStrip(1).Length;
            // A refused set_triangles keeps every submesh.
            mesh.triangles = new int[] { 0, 1 };
            result += "|" + mesh.subMeshCount + "|" + mesh.GetTriangles(0).Length;
            mesh.SetTriangleStrip(new int[] { 0, 1, 3, 2 }, 1);
            result += "|" + mesh.GetTriangleStrip(1).Length + "|" + mesh.GetTriangles(1).Length;
            mesh.subMeshCount = -1;
            result += "|" + mesh.subMeshCount + "|" + mesh.GetTriangles(5).Length;
            return result;
        }

        public static string Skin()
        {
            Mesh mesh = Quad();
            BoneWeight[] weights = new BoneWeight[4];
            weights[1].weight0 = 1;
            weights[1].boneIndex0 = 2;
            mesh.boneWeights = weights;
            mesh.bindposes = new Matrix4x4[] { Matrix4x4.identity, Matrix4x4.identity };
            string result = mesh.boneWeights[1].boneIndex0 + "|" + mesh.bindposes.Length + "|" +
                            mesh.bindposes[1].m33;
            mesh.Clear();
            return result + "|" + mesh.vertexCount + "|" + mesh.bindposes.Length + "|" + mesh.boneWeights.Length;
        }

        public static string Combine()
        {
            Mesh a = Quad(), b = Quad();
            CombineInstance[] combine = new CombineInstance[2];
            combine[0].mesh = a;
            combine[1].mesh = b;
            combine[1].transform = Matrix4x4.identity;
            combine[0].transform = Matrix4x4.identity;
            Mesh merged = new Mesh();
            merged.CombineMeshes(combine);
            Mesh separate = new Mesh();
            separate.CombineMeshes(combine, false);
            a.CombineMeshes(combine);
            return merged.vertexCount + "|" + merged.triangles.Length + "|" + merged.triangles[6] + "|" +
                   separate.subMeshCount + "|" + a.vertexCount;
        }

        public static string Destroyed(Mesh mesh)
        {
            return Api.Try(() => mesh.vertexCount.ToString());
        }
    }

    public static class ResourcesApi
    {
        static string Describe(KorvaEngine.Object found)
        {
            return found == null ? "null" : found.GetType().Name + ":" + found.name;
        }

        public static string Load(string path)
        {
            return Describe(Resources.Load(path)) + "|" + Describe(Resources.Load(path, typeof(TextAsset))) +
                   "|" + Describe(Resources.Load(path, typeof(Transform))) + "|" +
                   Api.Try(() => Describe(Resources.Load(path, null)));
        }

        public static string Texts(TextAsset asset)
        {
            return "[" + asset.text + "]" + asset.ToString().Length;
        }

        public static string DestroyedText(TextAsset asset)
        {
            return Api.Try(() => asset.text);
        }

        public static string AllOfType()
        {
            return KorvaEngine.Object.FindObjectsOfType(typeof(TextAsset)).Length + "|" +
                   Resources.FindObjectsOfTypeAll(typeof(TextAsset)).Length;
        }

        public static string Bundle(AssetBundleCreateRequest request)
        {
            AssetBundle bundle = request.assetBundle;
            return bundle == null ? "null" : bundle.GetType().Name + ":" + bundle.GetInstanceID();
        }

        public static string IsDone(AsyncOperation operation)
        {
            return operation.isDone + ":" + (operation is AssetBundleRequest);
        }
    }
}

namespace KorvaBehaviourFixtures
{
    using KorvaEngine.SocialPlatforms;
    using KorvaEngine.SocialPlatforms.GameCenter;

    // The social platform as a game drives it; every callback writes to the trace.
    public static class SocialApi
    {
        static GameCenterPlatform platform = new GameCenterPlatform();
        static Leaderboard board;

        static string Picture(Texture2D image)
        {
            return image == null ? "null" : image.width + "x" + image.height;
        }

        static string Profiles(IUserProfile[] profiles)
        {
            string text = profiles.Length.ToString();
            foreach (IUserProfile p in profiles)
                text += p == null ? " null"
                                  : " " + p.userName + ":" + p.id + ":" + p.isFriend + ":" +
                                        Picture(((UserProfile)p).image);
            return text;
        }

        public static void Authenticate()
        {
            platform.Authenticate(platform.localUser, ok => Trace.Add("auth " + ok));
        }

        public static string LocalUser()
        {
            LocalUser user = (LocalUser)platform.localUser;
            return user.authenticated + "|" + user.userName + "|" + user.id + "|" + user.underage +
                   "|" + Picture(user.image) + "|" + (platform.localUser == platform.localUser);
        }

        public static void LoadFriends()
        {
            platform.LoadFriends(platform.localUser, ok => Trace.Add(
                "friends " + ok + " " + Profiles(((LocalUser)platform.localUser).friends)));
        }

        public static void LoadUsers(string[] ids)
        {
            platform.LoadUsers(ids, users => Trace.Add("users " + Profiles(users)));
        }

        public static void LoadAchievements(string tag)
        {
            platform.LoadAchievements(list => {
                string text = tag + " " + list.Length;
                foreach (IAchievement a in list)
                    text += " " + a.id + ":" + a.percentCompleted + ":" + a.completed + ":" +
                            a.lastReportedDate.Year;
                Trace.Add(text);
            });
        }

        public static void ReportProgress(string id, double percent)
        {
            platform.ReportProgress(id, percent, ok => Trace.Add("progress " + ok));
        }

        // Reports again from inside the answer: the bridge must not hold its queue meanwhile.
        public static void ReportProgressTwice(string id, double percent)
        {
            platform.ReportProgress(id, percent, ok => {
                Trace.Add("progress " + ok);
                platform.ReportProgress(id, percent, again => Trace.Add("again " + again));
            });
        }

        public static void LoadDescriptions()
        {
            platform.LoadAchievementDescriptions(list => {
                string text = "descriptions " + list.Length;
                foreach (IAchievementDescription d in list)
                    text += " " + d.title + ":" + d.points + ":" +
                            Picture(((AchievementDescription)d).image);
                Trace.Add(text);
            });
        }

        public static void ReportScore(long value, string category)
        {
            platform.ReportScore(value, category, ok => Trace.Add("score " + ok));
        }

        public static void LoadScores(string category)
        {
            platform.LoadScores(category, scores => {
                string text = "scores " + scores.Length;
                foreach (IScore s in scores)
                    text += " " + s.value + ":" + ((Score)s).userID + ":" + ((Score)s).date.Year;
                Trace.Add(text);
            });
        }

        public static void LoadBoard(string id)
        {
            if (board == null)
                board = (Leaderboard)platform.CreateLeaderboard();
            board.id = id;
            platform.LoadScores(board, ok => Trace.Add(
                "board " + ok + " " + board.scores.Length + " " + board.title + " " +
                board.maxRange + " " + board.localUserScore.value));
        }

        public static string Loading()
        {
            return platform.GetLoading(board) + "|" + platform.GetLoading(platform.CreateLeaderboard());
        }

        public static string NativeBoards()
        {
            System.Reflection.FieldInfo field = typeof(GameCenterPlatform).GetField(
                "m_GcBoards", System.Reflection.BindingFlags.NonPublic |
                                  System.Reflection.BindingFlags.Static);
            return ((System.Collections.ICollection)field.GetValue(null)).Count.ToString();
        }

        public static void ResetAchievements()
        {
            GameCenterPlatform.ResetAllAchievements(ok => Trace.Add("reset " + ok));
        }
    }
}
