// How long a sliding panel waits on real time for its sprites to get ready before it is laid out
// without them: a sprite that never becomes ready would otherwise keep the panel, and the paused
// game under it, waiting for good.
using KorvaEngine;

public class ReadinessWait
{
    public const float Limit = 1f;

    float start = -1f;
    bool warned;

    // True while the caller should go on waiting; past the limit the warning (formatted with the
    // subject, when there is one) is logged once and the caller goes on without the sprites.
    public bool KeepWaiting(bool ready, string warning, string subject = null)
    {
        if (ready) return false;
        float now = Time.realtimeSinceStartup;
        if (start < 0f) start = now;
        if (now - start < Limit) return true;
        if (!warned)
        {
            warned = true;
            Debug.LogWarning(subject == null ? warning : string.Format(warning, subject));
        }
        return false;
    }
}
