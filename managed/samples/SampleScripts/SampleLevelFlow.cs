// The sample's level flow: the object it sits on stays across level loads; frame 100 loads
// level 1 by name, frame 200 adds it again, and each load reports what it left once it is done.
using KorvaEngine;

namespace Sample
{
    public class SampleLevelFlow : MonoBehaviour
    {
        public string levelName = "Level1";
        public int loadFrame = 100;
        public int addFrame = 200;

        AsyncOperation pending;
        bool pendingAdditive;

        void Awake()
        {
            DontDestroyOnLoad(gameObject);
        }

        void Update()
        {
            if (pending != null && pending.isDone)
            {
                int objects = FindObjectsOfType(typeof(GameObject)).Length;
                Debug.Log(string.Format("{0} {1}: loaded level {2}, {3} scene objects, kept object alive",
                                        pendingAdditive ? "Added" : "Loaded", levelName,
                                        Application.loadedLevel, objects));
                pending = null;
            }
            if (Time.frameCount == loadFrame || Time.frameCount == addFrame)
            {
                pendingAdditive = Time.frameCount == addFrame;
                pending = pendingAdditive ? Application.LoadLevelAdditiveAsync(levelName)
                                          : Application.LoadLevelAsync(levelName);
            }
        }
    }
}
