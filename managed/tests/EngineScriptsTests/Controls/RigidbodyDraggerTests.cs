// The dragger under the mouse the first touch emulates: a body within reach is hooked with the
// dragger's spring and drags, a kinematic body, a bare collider or nothing is left alone.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Controls
{
    [TestFixture]
    public class RigidbodyDraggerTests
    {
        GameObject m_Eye, m_Crate, m_Kinematic, m_Bare;
        RigidbodyDragger m_Dragger;
        Camera m_Camera;

        [TestFixtureSetUp]
        public void MakeScene()
        {
            m_Eye = new GameObject("Dragger camera");
            m_Eye.transform.position = new Vector3(300, 1, -10);
            m_Camera = m_Eye.AddComponent<Camera>();
            m_Dragger = m_Eye.AddComponent<RigidbodyDragger>();
            m_Crate = Box("Crate", new Vector3(300, 1, 0), true, false);
            Rigidbody body = m_Crate.GetComponent<Rigidbody>();
            body.useGravity = false;
            body.drag = 0.5f;
            body.angularDrag = 0.05f;
            m_Kinematic = Box("Kinematic crate", new Vector3(303, 1, 0), true, true);
            m_Bare = Box("Bare crate", new Vector3(297, 1, 0), false, false);
            EngineHost.StepFrames(2);
        }

        static GameObject Box(string name, Vector3 at, bool body, bool kinematic)
        {
            GameObject box = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            box.name = name;
            box.transform.position = at;
            if (body)
                box.AddComponent<Rigidbody>().isKinematic = kinematic;
            return box;
        }

        [TestFixtureTearDown]
        public void DropScene()
        {
            foreach (GameObject go in new[] { m_Eye, m_Crate, m_Kinematic, m_Bare })
                Object.Destroy(go);
            EngineHost.StepFrames(1);
        }

        void Tap(Vector3 world)
        {
            Vector3 screen = m_Camera.WorldToScreenPoint(world);
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(screen.x, screen.y));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(screen.x, screen.y));
            EngineHost.StepFrames(2);
        }

        [Test]
        public void A_PressesOnAKinematicBodyABareColliderOrNothingHookNothing()
        {
            Tap(m_Kinematic.transform.position);
            Tap(m_Bare.transform.position);
            Tap(new Vector3(300, 40, 0));
            Assert.IsNull(m_Dragger.joint);
            Assert.IsNull(GameObject.Find(RigidbodyDragger.AnchorName));
        }

        [Test]
        public void B_ADraggedBodyDragsWithTheDraggersValuesAndGetsItsOwnBack()
        {
            Rigidbody body = m_Crate.GetComponent<Rigidbody>();
            Vector3 screen = m_Camera.WorldToScreenPoint(m_Crate.transform.position);
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(screen.x, screen.y));
            EngineHost.StepFrames(2);
            Assert.IsNotNull(m_Dragger.joint);
            Assert.AreSame(body, m_Dragger.joint.connectedBody);
            Assert.AreEqual(10, body.drag, 1e-6);
            Assert.AreEqual(5, body.angularDrag, 1e-6);
            EngineHost.Touch(0, TouchPhase.Moved, new Vector2(screen.x + 60, screen.y));
            EngineHost.StepFrames(10);
            Assert.Greater(m_Crate.transform.position.x, 300.05f, "the spring pulls the crate after the pointer");
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(screen.x + 60, screen.y));
            EngineHost.StepFrames(2);
            Assert.AreEqual(0.5f, body.drag, 1e-6);
            Assert.AreEqual(0.05f, body.angularDrag, 1e-6);
            Assert.IsNull(m_Dragger.joint.connectedBody);
        }

        // The spring holds the hit point, or with the option the body's centre of mass: pulled
        // up by a point off to the side of the crate's front, the crate turns in the first case
        // and rises without turning in the second.
        [Test]
        public void C_TheSpringPullsAtTheHitPointOrAtTheCentreOfMass()
        {
            foreach (bool centre in new[] { false, true })
            {
                m_Crate.transform.position = new Vector3(300, 1, 0);
                m_Crate.transform.rotation = Quaternion.identity;
                EngineHost.StepFrames(2);
                m_Dragger.attachToCenterOfMass = centre;
                Vector3 screen = m_Camera.WorldToScreenPoint(m_Crate.transform.position + new Vector3(0.35f, 0, -0.5f));
                Quaternion before = m_Crate.transform.rotation;
                EngineHost.Touch(0, TouchPhase.Began, new Vector2(screen.x, screen.y));
                EngineHost.StepFrames(1);
                Assert.AreSame(m_Crate.GetComponent<Rigidbody>(), m_Dragger.joint.connectedBody);
                EngineHost.Touch(0, TouchPhase.Moved, new Vector2(screen.x, screen.y + 80));
                EngineHost.StepFrames(10);
                float turned = Quaternion.Angle(before, m_Crate.transform.rotation);
                Assert.Greater(m_Crate.transform.position.y, 1.05f, "pulled up");
                if (centre)
                    Assert.Less(turned, 1, "pulled at its centre of mass");
                else
                    Assert.Greater(turned, 3, "pulled off its centre");
                EngineHost.Touch(0, TouchPhase.Ended, new Vector2(screen.x, screen.y + 80));
                EngineHost.StepFrames(2);
            }
        }
    }
}
