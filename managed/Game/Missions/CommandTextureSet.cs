// The special-command button's images: no command selected, then each of the first two command
// types alone and with further types available.
using KorvaEngine;

public class CommandTextureSet : MonoBehaviour
{
    public Texture noType;
    public Texture typeZero;
    public Texture typeZeroOfSeveral;
    public Texture typeOne;
    public Texture typeOneOfSeveral;
}
