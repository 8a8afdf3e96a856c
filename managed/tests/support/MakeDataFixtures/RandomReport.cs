// Logs the first draws of the scripts' random generator, to show what --seed gave it.
using KorvaEngine;

namespace MakeDataFixtures
{
    public class RandomReport : MonoBehaviour
    {
        void Start()
        {
            Debug.Log(string.Format("RandomReport: {0} {1}", Random.value.ToString("R"),
                                    Random.Range(0, 1000000)));
        }
    }
}
