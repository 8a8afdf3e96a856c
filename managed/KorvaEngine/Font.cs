// A bitmap font asset, passed to and returned by the GUI calls.
namespace KorvaEngine
{
    public sealed class Font : Object
    {
    }
}
