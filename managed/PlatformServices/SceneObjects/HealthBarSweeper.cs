// Writes the number of health bars of the scene to the log at start and ten seconds later.
using System.Collections;
using KorvaEngine;

public class HealthBarSweeper : MonoBehaviour
{
    const float kSecondCount = 10.0f;  // seconds of game time

    void Start()
    {
        LogCount();
        StartCoroutine(LogCountLater());
    }

    IEnumerator LogCountLater()
    {
        yield return new WaitForSeconds(kSecondCount);
        LogCount();
    }

    static void LogCount()
    {
        Debug.Log(GameLiterals.HealthBarCountText + Object.FindObjectsOfType(typeof(HealthBar)).Length);
    }
}
