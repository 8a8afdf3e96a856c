// The tap-to-move input on the controller object. Only the flag that keeps a button's tap from
// also ordering a move is here yet.
using KorvaEngine;

public class TouchCommandInput : MonoBehaviour
{
    public bool touchConsumed;
}
