// No behaviour of its own: its presence on an object is what it contributes.
using KorvaEngine;

public class PlaceholderBehaviour : MonoBehaviour
{
}
