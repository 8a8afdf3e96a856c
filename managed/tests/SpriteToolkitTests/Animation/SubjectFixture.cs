// The fixtures that animate one subject object of their own on the running scheduler loop: the
// subject is made once before the fixture's tests and destroyed, with whatever is left running,
// after them.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteAnimationTests
{
    public abstract class SubjectFixture
    {
        readonly string subjectName;
        protected AnimationScheduler scheduler;
        protected GameObject subject;

        protected SubjectFixture(string subjectName)
        {
            this.subjectName = subjectName;
        }

        [TestFixtureSetUp]
        public void Open()
        {
            Scenes.RunLoop();
            scheduler = AnimationScheduler.Instance;
            subject = new GameObject(subjectName);
        }

        [TestFixtureTearDown]
        public void Close()
        {
            Scenes.Clear();
            Object.Destroy(subject);
            EngineHost.StepFrames(1);
        }
    }
}
