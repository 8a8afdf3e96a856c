// Quits through the script call at a given frame, and on the quit keeps what a game saves then (a
// preference and a file in the documents folder), so a run shows whether the quit ended it and
// wrote them.
using System.IO;
using KorvaEngine;

namespace MakeDataFixtures
{
    public class QuitReport : MonoBehaviour
    {
        public int frame = 5;

        void Update()
        {
            if (Time.frameCount != frame) return;
            Debug.Log("QuitReport: quitting at frame " + frame);
            Application.Quit();
        }

        void OnApplicationQuit()
        {
            PlayerPrefs.SetInt("QuitReport", frame);
            string file = Path.Combine(Application.persistentDataPath, "quit-report.txt");
            File.WriteAllText(file, "quit at frame " + frame);
            Debug.Log("QuitReport: saved");
        }
    }
}
