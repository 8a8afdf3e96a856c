// The ear of the scene: its scene object's position and motion become the listener's.
namespace KorvaEngine
{
    public sealed class AudioListener : Behaviour
    {
    }
}
