// The behaviour of the engine fixture's scene: stored fields of every kind the field serializer
// keeps, and counts of its callbacks and of a coroutine's steps.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

namespace GameTests.Engine
{
    public enum ProbeMode
    {
        Idle = 0,
        Patrol = 3,
        Attack = 7,
    }

    public class SceneProbe : MonoBehaviour
    {
        public int count;
        public float speed;
        public bool armed;
        public string title;
        public ProbeMode mode;
        public Vector3 offset;
        public Color tint;
        public GameObject target;
        public BoxCollider targetCollider;
        public Material targetMaterial;
        public int[] levels;
        public string[] names;
        public Vector3[] path;
        public GameObject[] group;
        public List<float> weights;
        public List<Color> palette;
        public List<Material> materials;
        public List<ProbeMode> modes;

        // This probe's calls, not stored.
        [System.NonSerialized] public int awakeCalls, startCalls, updateCalls, fixedUpdateCalls,
            coroutineSteps;

        void Awake() { ++awakeCalls; }

        IEnumerator Start()
        {
            ++startCalls;
            while (true)
            {
                ++coroutineSteps;
                yield return null;
            }
        }

        void Update() { ++updateCalls; }

        void FixedUpdate() { ++fixedUpdateCalls; }
    }
}
