// A screen resolution record: size in pixels and refresh rate. No API member produces one yet;
// the script host looks the type up among its well-known classes.
namespace KorvaEngine
{
    public struct Resolution
    {
#pragma warning disable 169, 649
        int m_Width;
        int m_Height;
        int m_RefreshRate;
        int m_Reserved;
#pragma warning restore 169, 649
    }
}
