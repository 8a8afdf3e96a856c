using System;
using KorvaEngine;
using NUnit.Framework;

namespace KorvaEngineTests
{
    [TestFixture]
    public class ExceptionTests
    {
        const int kResult = unchecked((int)0x80004003);

        [Test]
        public void KorvaExceptionCarriesItsResultCode()
        {
            KorvaException plain = new KorvaException();
            Assert.AreEqual(kResult, plain.HResult);
            Assert.IsNotEmpty(plain.Message);
            KorvaException withMessage = new KorvaException("bad tag");
            Assert.AreEqual(kResult, withMessage.HResult);
            Assert.AreEqual("bad tag", withMessage.Message);
            Assert.IsInstanceOf<SystemException>(withMessage);
        }

        [Test]
        public void NativeRaisesArriveAsManagedExceptions()
        {
            NullReferenceException nullException = Assert.Throws<NullReferenceException>(() => NativeProbe.RaiseNull());
            Assert.AreEqual("", nullException.Message);

            KorvaException korva = Assert.Throws<KorvaException>(
                () => NativeProbe.RaiseKorva("The component is not attached to any game object!"));
            Assert.AreEqual("The component is not attached to any game object!", korva.Message);
            Assert.AreEqual(kResult, korva.HResult);

            IndexOutOfRangeException range =
                Assert.Throws<IndexOutOfRangeException>(() => NativeProbe.RaiseOutOfRange(7));
            Assert.AreEqual("Index 7 is out of range", range.Message);
        }

        [TestCase(10, 10)]
        [TestCase(5119, 5119)]
        [TestCase(5120, 5119)]
        [TestCase(9000, 5119)]
        public void RaisedMessagesAreCutToTheBuffer(int length, int expected)
        {
            KorvaException korva = Assert.Throws<KorvaException>(() => NativeProbe.RaiseKorvaOfLength(length));
            Assert.AreEqual(expected, korva.Message.Length);
        }

        [Test]
        public void ReflectiveCallsFindInstanceAndStaticMethods()
        {
            Target target = new Target();
            SetupCoroutine.InvokeMember(target, "NoArgument", null);
            Assert.AreEqual("none", target.last);
            SetupCoroutine.InvokeMember(target, "OneArgument", 5);
            Assert.AreEqual("5", target.last);
            Assert.AreEqual(9, SetupCoroutine.InvokeStatic(typeof(Target), "Square", 3));
        }

        class Target
        {
            public string last = "";

            void NoArgument() { last = "none"; }
            void OneArgument(long value) { last = value.ToString(); }
            static int Square(int value) { return value * value; }
        }
    }
}
