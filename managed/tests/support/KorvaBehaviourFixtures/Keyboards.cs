// Scripts that open the on-screen keyboard; the native test plays the player's part.
using System.Reflection;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class Keyboards
    {
        static iPhoneKeyboard keyboard;
        static TouchScreenKeyboard touchKeyboard;

        public static void Open(string text, bool multiline)
        {
            keyboard = iPhoneKeyboard.Open(text, iPhoneKeyboardType.NumberPad, false, multiline, true, false, "hint");
        }

        public static void OpenTouch(string text)
        {
            touchKeyboard = TouchScreenKeyboard.Open(text, TouchScreenKeyboardType.URL, true, false, false);
        }

        public static string State()
        {
            return keyboard.text + "|" + keyboard.active + "|" + keyboard.done;
        }

        public static string TouchState()
        {
            return touchKeyboard.text + "|" + touchKeyboard.done;
        }

        public static void Set(string text, bool active)
        {
            keyboard.text = text;
            keyboard.active = active;
        }

        public static void HideInput(bool hide)
        {
            iPhoneKeyboard.hideInput = hide;
            iPhoneKeyboard.autorotateToPortrait = false;
        }

        // The finaliser's call, made now: the object no longer has a request.
        public static string Destroyed()
        {
            typeof(iPhoneKeyboard).GetMethod("Destroy", BindingFlags.NonPublic | BindingFlags.Instance)
                .Invoke(keyboard, null);
            keyboard.text = "ignored";
            keyboard.active = true;
            return State();
        }
    }
}
