// Keeps its object turned toward the main camera, level: it turns about the vertical axis only.
// A panel shown again after a retry can also ask for one turn on the next frame.
using System.Collections;
using KorvaEngine;

public class FaceCamera : MonoBehaviour
{
    public Vector3 lookTarget;

    void Update()
    {
        Turn();
    }

    public void Face()
    {
        StartCoroutine(FaceNextFrame());
    }

    IEnumerator FaceNextFrame()
    {
        yield return null;
        Turn();
    }

    void Turn()
    {
        Camera main = Camera.main;
        if (main == null) return;
        Transform own = transform;
        lookTarget = main.transform.position;
        lookTarget.y = own.position.y;
        own.LookAt(lookTarget);
    }
}
