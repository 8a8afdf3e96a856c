// A gate of up to two moving parts, each with its animation and collider, that blocks the units'
// way until the game opens it. The path graph follows the colliders: the place a part leaves is
// re-scanned on the next frame, the place it comes to rest when its clip has run; a reset puts
// the parts back and re-scans both places 0.2 seconds later.
using System.Collections;
using KorvaEngine;

public class AnimatedBarrier : MonoBehaviour
{
    const float kResetRescanDelay = 0.2f;  // seconds

    public Transform partA;
    public Transform partB;
    public bool isOpen;
    public float speedA = 1.0f;
    public float speedB = 1.0f;
    public Bounds boundsA;
    public Bounds boundsB;
    public Vector3 startPositionA;
    public Vector3 startPositionB;
    public Quaternion startRotationA;
    public Quaternion startRotationB;

    void Start()
    {
        if (partA != null)
        {
            startPositionA = partA.position;
            startRotationA = partA.rotation;
        }
        if (partB != null)
        {
            startPositionB = partB.position;
            startRotationB = partB.rotation;
        }
    }

    public void Open()
    {
        if (isOpen) return;
        isOpen = true;
        AudioSource sound = audio;
        if (sound != null) sound.Play();
        if (partA != null) OpenPart(true, partA, speedA, GameLiterals.BarrierStateA);
        if (partB != null) OpenPart(false, partB, speedB, GameLiterals.BarrierStateB);
    }

    void OpenPart(bool isA, Transform part, float speedFactor, string stateName)
    {
        Collider body = part.collider;
        if (body != null)
        {
            body.enabled = true;
            StoreBounds(isA, body.bounds);
        }
        Animation clips = part.animation;
        AnimationClip clip = null;
        if (clips != null)
        {
            AnimationState state = clips[stateName];
            if (state != null) state.speed *= speedFactor;
            clips.Play();
            clip = clips.clip;
        }
        StartCoroutine(ColliderRoutine(isA, 0f, true));
        // The clip's own length: a faster state still re-blocks only when the clip would end.
        StartCoroutine(ColliderRoutine(isA, clip != null ? clip.length : 0f, false));
    }

    public void Reset()
    {
        if (!isOpen) return;
        isOpen = false;
        if (partA != null) ResetPart(true, partA, startPositionA, startRotationA);
        if (partB != null) ResetPart(false, partB, startPositionB, startRotationB);
    }

    void ResetPart(bool isA, Transform part, Vector3 position, Quaternion rotation)
    {
        Collider body = part.collider;
        if (body != null)
        {
            body.enabled = true;
            StoreBounds(isA, body.bounds);
        }
        Animation clips = part.animation;
        if (clips != null) clips.Stop();
        part.position = position;
        part.rotation = rotation;
        StartCoroutine(ColliderRoutine(isA, kResetRescanDelay, false));
    }

    void StoreBounds(bool isA, Bounds bounds)
    {
        if (isA) boundsA = bounds;
        else boundsB = bounds;
    }

    // A wait of 0 resumes on the next frame.
    IEnumerator ColliderRoutine(bool isA, float delay, bool disable)
    {
        yield return new WaitForSeconds(delay);
        Transform part = isA ? partA : partB;
        Collider body = part != null ? part.collider : null;
        if (body == null) yield break;
        if (disable)
        {
            body.enabled = false;
        }
        else
        {
            body.enabled = true;
            PropSceneObjects.RequestGraphUpdate(body.bounds, this);
        }
        PropSceneObjects.RequestGraphUpdate(isA ? boundsA : boundsB, this);
    }
}
