// One cache of downloaded bundles as the caching manager lists it: its folder name, the bytes it
// holds and when it expires.
namespace KorvaEngine
{
    public struct CacheIndex
    {
        public string name;
        public int bytesUsed;
        public int expires;
    }
}
