using System;
using KorvaEngine;
using NUnit.Framework;

namespace KorvaEngineTests
{
    // The input internal calls without a player running: no input manager and no touches.
    [TestFixture]
    public class InputTests
    {
        [TestCase(570)]
        [TestCase(-1)]
        [TestCase(int.MaxValue)]
        public void KeyCodesOutsideTheTableRaise(int key)
        {
            KorvaException e = Assert.Throws<KorvaException>(() => Input.GetKeyDown(key));
            Assert.AreEqual("Invalid KeyCode enum.", e.Message);
        }

        [Test]
        public void KeyZeroAndValidKeysAnswerWithoutRaising()
        {
            Assert.IsFalse(Input.GetKeyDown(0));
            Assert.IsFalse(Input.GetKeyDown(569));
            Assert.IsFalse(Input.GetKeyDown(1));
        }

        [Test]
        public void KeyCodesAreTheInputManagerCodes()
        {
            Assert.AreEqual(13, (int)KeyCode.Return);
            Assert.AreEqual(97, (int)KeyCode.A);
            Assert.AreEqual(273, (int)KeyCode.UpArrow);
            Assert.AreEqual(323, (int)KeyCode.Mouse0);
            Assert.AreEqual(350, (int)KeyCode.Joystick1Button0);
            Assert.AreEqual(569, (int)KeyCode.Joystick11Button19);
            Assert.IsFalse(Input.GetKeyDown(KeyCode.Joystick11Button19));
            Assert.IsFalse(Input.GetKeyDown(KeyCode.None));
            Assert.Throws<KorvaException>(() => Input.GetKeyDown((KeyCode)570));
        }

        [TestCase(0)]
        [TestCase(2)]
        [TestCase(246)]
        [TestCase(247)]
        [TestCase(-1)]
        [TestCase(int.MaxValue)]
        [TestCase(int.MinValue)]
        public void MouseButtonsOutsideTheKeyTableAreNotHeld(int button)
        {
            Assert.IsFalse(Input.GetMouseButton(button));
            Assert.IsFalse(Input.GetMouseButtonDown(button));
            Assert.IsFalse(Input.GetMouseButtonUp(button));
        }

        [Test]
        public void NoTouchesMeansAnEmptyArrayAndIndexErrors()
        {
            Assert.AreEqual(0, Input.touchCount);
            Assert.AreEqual(0, Input.touches.Length);
            KorvaException e = Assert.Throws<KorvaException>(() => Input.GetTouch(0));
            Assert.AreEqual("Index out of bounds.", e.Message);
            Assert.Throws<KorvaException>(() => Input.GetTouch(-1));
        }

        [Test]
        public void DeviceStateAndTheMouseStartAtRest()
        {
            Assert.AreEqual(DeviceOrientation.Portrait, Input.deviceOrientation);
            Assert.IsTrue(Vector3.zero.Equals(Input.acceleration));
            Assert.IsTrue(Vector3.zero.Equals(Input.mousePosition));
            Assert.AreEqual(0f, Input.GetAxis("Horizontal"));
            Assert.IsFalse(Input.GetButton("Fire1"));
            Assert.AreEqual("", Input.inputString);
            Assert.IsFalse(Input.anyKey);
            Assert.IsFalse(Input.multiTouchEnabled);
            Assert.AreEqual(32, System.Runtime.InteropServices.Marshal.SizeOf(typeof(Touch)));
            // The test host runs with the default device profile, an "iPhone4,1".
            Assert.AreEqual(11, iPhone.generation);
        }
    }
}
