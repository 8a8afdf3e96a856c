// A bundle of assets loaded from its own file. Scripts receive bundles from the calls that
// load them; the class itself has no engine calls.
namespace KorvaEngine
{
    public sealed class AssetBundle : Object
    {
    }
}
