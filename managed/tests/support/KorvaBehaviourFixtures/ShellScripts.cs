// Time, Screen, PlayerPrefs and Application as scripts use them, reported as texts.
using System;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class ShellApi
    {
        public static string TimeScales()
        {
            string result = "";
            foreach (float scale in new float[] { 0.0f, 150.0f, -1.0f, 2.5f })
            {
                Time.timeScale = scale;
                result += Time.timeScale + " ";
            }
            foreach (float step in new float[] { 0.0f, 20.0f, 0.02f })
            {
                Time.fixedDeltaTime = step;
                result += Time.fixedDeltaTime + " ";
            }
            return result.Trim();
        }

        public static string Orientation(int requested)
        {
            int before = (int)Screen.orientation;
            Screen.orientation = (ScreenOrientation)requested;
            return before + "->" + (int)Screen.orientation + " " + Screen.width + "x" + Screen.height;
        }

        public static string Prefs()
        {
            PlayerPrefs.SetInt("lives", 5);
            PlayerPrefs.SetFloat("volume", 0.25f);
            PlayerPrefs.SetString("name", "");
            return PlayerPrefs.GetInt("lives") + "|" + PlayerPrefs.GetFloat("lives", 1.5f) + "|" +
                   PlayerPrefs.GetInt("volume", 7) + "|[" + PlayerPrefs.GetString("lives") + "]|" +
                   PlayerPrefs.HasKey("name") + "|[" + PlayerPrefs.GetString("name", "x") + "]|" +
                   Api.Try(() => { PlayerPrefs.DeleteKey("lives"); return PlayerPrefs.HasKey("lives").ToString(); });
        }

        public static string Save()
        {
            return Api.Try(() => { PlayerPrefs.Save(); return "saved"; });
        }

        public static string Facts()
        {
            return (int)Application.platform + "|" + Application.korvaVersion + "|" + Application.dataPath + "|" +
                   Application.streamingAssetsPath + "|" + Application.isPlaying + "|" + Application.isEditor + "|" +
                   Application.CanStreamedLevelBeLoaded(-1) + "|" + Application.GetStreamProgressForLevel(-1) + "|" +
                   Application.GetStreamProgressForLevel("any") + "|" +
                   (Application.GetNumericKorvaVersion("3.5.1f2") > Application.GetNumericKorvaVersion("3.4.0f1"));
        }

        public static string Folders()
        {
            return Application.persistentDataPath + "|" + Application.temporaryCachePath;
        }

        public static void Open(string url) { Application.OpenURL(url); }

        public static void CallOut()
        {
            Application.ExternalCall("show", "a\"b", 1.5, true);
            Application.ExternalEval("go()");
        }

        public static void Listen(bool on)
        {
            Application.RegisterLogCallback(
                on ? (Application.LogCallback)((text, stack, type) => Trace.Add(type + ":" + text)) : null);
        }

        public static void Say(string text) { Debug.Log(text); }
    }
}
