// A menu of buttons. Only its opening and closing are here yet.
using KorvaEngine;

public class MenuController : MonoBehaviour
{
    public bool isOpen;

    public void OpenMenu()
    {
        isOpen = true;
    }

    public void CloseMenu()
    {
        isOpen = false;
    }
}
