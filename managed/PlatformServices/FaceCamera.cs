// Turns its object toward the main camera once, a frame after it is asked to: a panel shown
// again after a retry faces the camera wherever the camera has gone.
using System.Collections;
using KorvaEngine;

public class FaceCamera : MonoBehaviour
{
    public int faceCount;

    public void Face()
    {
        StartCoroutine(FaceNextFrame());
    }

    IEnumerator FaceNextFrame()
    {
        yield return null;
        Camera main = Camera.main;
        if (main != null) transform.LookAt(main.transform);
        faceCount++;
    }
}
