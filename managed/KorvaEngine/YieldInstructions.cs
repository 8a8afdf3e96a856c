// What a coroutine yields to say when it resumes: after a delay of scaled game time, at the end
// of a fixed step, or after the frame has rendered.
namespace KorvaEngine
{
    public class WaitForSeconds
    {
#pragma warning disable 414
        float m_Seconds;
#pragma warning restore 414

        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }

    public sealed class WaitForFixedUpdate
    {
    }

    public sealed class WaitForEndOfFrame
    {
    }
}
