using KorvaEngine;
using NUnit.Framework;

namespace KorvaEngineTests
{
    [TestFixture]
    public class ObjectTests
    {
        [Test]
        public void LiveObjectsCompareByIdentityOfTheirNativeObject()
        {
            Object a = NativeProbe.CreateObject();
            Object b = NativeProbe.CreateObject();
            Object sameAsA = a;
            Assert.IsTrue(a == sameAsA);
            Assert.IsFalse(a == b);
            Assert.IsTrue(a != b);
            Assert.IsFalse(a == null);
            Assert.IsTrue((bool)a);
            Assert.IsFalse(a.Equals("a string"));
            Assert.AreEqual(a.GetInstanceID(), a.GetHashCode());
            Assert.AreNotEqual(a.GetInstanceID(), b.GetInstanceID());
        }

        [Test]
        public void DestroyedObjectsEqualNullAndEachOther()
        {
            Object a = NativeProbe.CreateObject();
            Object b = NativeProbe.CreateObject();
            int id = a.GetInstanceID();
            NativeProbe.DestroyObject(a);
            Assert.IsTrue(a == null);
            Assert.IsFalse((bool)a);
            Assert.IsTrue(a.Equals("a string"));
            Assert.IsFalse(a == b);
            Assert.AreEqual(id, a.GetInstanceID());
            NativeProbe.DestroyObject(b);
            Assert.IsTrue(a == b);
            Assert.Throws<System.NullReferenceException>(() => NativeProbe.DestroyObject(a));
        }

        [Test]
        public void NullReferencesAreFalse()
        {
            Object none = null;
            Assert.IsFalse((bool)none);
            Assert.IsTrue(none == null);
        }
    }
}
