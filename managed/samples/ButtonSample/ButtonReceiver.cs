// The button sample's receiver: the push button invokes Pressed by name, which prints one line
// with the time it ran at.
using KorvaEngine;

namespace ButtonSample
{
    public class ButtonReceiver : MonoBehaviour
    {
        // The line Pressed prints, before the time.
        public const string Line = "The button fired at ";

        public int times;

        public void Pressed()
        {
            ++times;
            Debug.Log(Line + Time.time.ToString("0.000", System.Globalization.CultureInfo.InvariantCulture));
        }
    }
}
