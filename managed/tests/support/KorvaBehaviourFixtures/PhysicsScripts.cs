// Scripts of the physics API tests: scene queries, the component members and the reports the
// physics world sends to scripts. The report types have no public members besides
// Collision.collider; the tests read their fields by reflection.
using System;
using System.Reflection;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class PhysicsApi
    {
        public static object Field(object record, string name)
        {
            return record.GetType().GetField(name, BindingFlags.NonPublic | BindingFlags.Instance).GetValue(record);
        }

        static string Name(Collider collider) { return collider == null ? "null" : collider.gameObject.name; }

        static BoxCollider Box(string name, Vector3 position, int layer)
        {
            GameObject box = new GameObject(name);
            box.layer = layer;
            box.transform.position = position;
            return box.AddComponent<BoxCollider>();
        }

        // A box at z = 5 and one at z = 10 on layer 2 ("Ignore Raycast").
        public static string Queries()
        {
            Box("Near", new Vector3(0, 0, 5), 0);
            Box("Hidden", new Vector3(0, 0, 10), 2);
            Vector3 forward = new Vector3(0, 0, 1);
            RaycastHit hit;
            string result = "";
            result += Physics.Raycast(Vector3.zero, forward, out hit, float.PositiveInfinity) + ":" +
                      Name(hit.collider) + ":" + hit.distance + ":" + hit.point.z + ":" + hit.normal.z;
            result += "|" + Physics.Raycast(Vector3.zero, forward * 10, out hit, 100) + ":" + hit.distance;
            result += "|" + Physics.Raycast(new Ray(Vector3.zero, forward), out hit) + ":" + hit.distance;
            // Degenerate directions end the query and clear the collider.
            result += "|" + Physics.Raycast(Vector3.zero, Vector3.zero, out hit, 100) + ":" + Name(hit.collider);
            result += "|" + Physics.Raycast(Vector3.zero, forward * 1e-6f, 100);
            result += "|" + Physics.RaycastAll(Vector3.zero, Vector3.zero, 100, -1).Length;
            result += "|" + Physics.Linecast(Vector3.one, Vector3.one, out hit, -1);
            // The default mask skips layer 2.
            Vector3 behind = new Vector3(0, 0, 7);
            result += "|" + Physics.Raycast(behind, forward, 100) + ":" + Physics.Raycast(behind, forward, 100, -1);
            RaycastHit[] all = Physics.RaycastAll(new Vector3(0, 0, -1), forward, 100, -1);
            GC.Collect();
            string names = "";
            foreach (RaycastHit h in all)
                names += Name(h.collider);
            result += "|" + all.Length + ":" + (names == "NearHidden" || names == "HiddenNear");
            // Sweeps: an infinite sweep is a million units long and its distance is measured on it.
            result += "|" +
                      Physics.SphereCast(new Vector3(0, 0, -1), 0.25f, forward, out hit, float.PositiveInfinity, -5) +
                      ":" + Name(hit.collider) + ":" + hit.distance;
            result += "|" + Physics.SphereCast(new Ray(new Vector3(0, 0, -1), forward), 0.25f, 100, -5);
            result += "|" + Physics.SphereCastAll(new Ray(new Vector3(0, 0, -1), forward), 0.25f, 100, -1).Length;
            result += "|" + Physics.CheckSphere(new Vector3(0, 0, 4), 0.6f, -1) + ":" +
                      Physics.CheckSphere(new Vector3(0, 0, 3), 0.6f, -1) + ":" +
                      Physics.CheckCapsule(new Vector3(0, 0, 2), new Vector3(0, 0, 4), 0.2f, -1);
            result += "|" + Physics.gravity.y;
            return result;
        }

        // 130 boxes in a row along x; a sphere swept across all of them.
        public static string ManyHits()
        {
            for (int i = 0; i < 130; ++i)
                Box("B" + i, new Vector3(i * 2, 0, 0), 0);
            RaycastHit[] swept = Physics.CapsuleCastAll(new Vector3(-2, 0, 0), new Vector3(-2, 0, 0), 0.1f,
                                                        new Vector3(1, 0, 0), 1000, -1);
            GC.Collect();
            int named = 0;
            foreach (RaycastHit h in swept)
                if (h.collider != null && h.collider.gameObject.name.StartsWith("B"))
                    ++named;
            return swept.Length + ":" + named;
        }

        public static string ColliderMembers()
        {
            BoxCollider box = Box("Box", new Vector3(1, 2, 3), 0);
            box.size = new Vector3(2, 4, 6);
            box.center = new Vector3(0, 1, 0);
            Bounds bounds = box.bounds;
            string result = bounds.center.y + ":" + bounds.extents.z;
            result += "|" + box.ClosestPointOnBounds(new Vector3(1, 100, 3)).y;
            RaycastHit hit;
            // The collider's own ray test keeps the direction as given and names itself.
            Ray ray = new Ray(new Vector3(1, 3, -10), new Vector3(0, 0, 1));
            result +=
                "|" + box.Raycast(ray, out hit, float.PositiveInfinity) + ":" + Name(hit.collider) + ":" + hit.distance;
            box.isTrigger = true;
            result += "|" + box.isTrigger + ":" + (box.attachedRigidbody == null);
            box.enabled = false;
            result += "|" + box.Raycast(ray, out hit, 100) + ":" + Name(hit.collider) + ":" + box.bounds.extents.x;
            SphereCollider sphere = box.gameObject.AddComponent<SphereCollider>();
            sphere.radius = 2;
            CapsuleCollider capsule = box.gameObject.AddComponent<CapsuleCollider>();
            capsule.height = 3;
            capsule.direction = 2;
            result += "|" + sphere.radius + ":" + capsule.height + ":" + capsule.direction;
            Rigidbody body = box.gameObject.AddComponent<Rigidbody>();
            result += "|" + (sphere.attachedRigidbody == body);
            return result;
        }

        public static string RigidbodyMembers()
        {
            GameObject o = new GameObject("Body");
            Rigidbody body = o.AddComponent<Rigidbody>();
            o.AddComponent<SphereCollider>();
            body.drag = 0.5f;
            body.angularDrag = 0.25f;
            body.velocity = new Vector3(1, 0, 0);
            string result = body.drag + ":" + body.angularDrag + ":" + body.velocity.x;
            body.isKinematic = true;
            body.AddForce(new Vector3(0, 1000, 0));
            body.AddRelativeForce(new Vector3(0, 1000, 0));
            result += "|" + body.isKinematic + ":" + body.velocity.y;
            body.isKinematic = false;
            body.MovePosition(new Vector3(5, 0, 0));
            result += "|" + body.centerOfMass.x;
            body.Sleep();
            result += "|" + body.IsSleeping();
            body.WakeUp();
            result += ":" + body.IsSleeping();
            body.freezeRotation = true;
            body.useGravity = false;
            return result;
        }

        // A unit quad in the xz plane under a mesh collider, hit from above at (0.25, 0.75).
        public static string TextureCoordinates()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] {
                new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(1, 0, 1), new Vector3(0, 0, 1)
            };
            mesh.triangles = new int[] { 0, 2, 1, 0, 3, 2 };
            GameObject o = new GameObject("Quad");
            MeshCollider collider = o.AddComponent<MeshCollider>();
            collider.sharedMesh = mesh;
            RaycastHit hit;
            Ray down = new Ray(new Vector3(0.25f, 5, 0.75f), new Vector3(0, -1, 0));
            string result = Physics.Raycast(down, out hit) + ":" + (collider.sharedMesh == mesh) + ":" +
                            hit.textureCoord.x + ":" + hit.textureCoord.y;
            mesh.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
            Vector2 uv = hit.textureCoord;
            result += "|" + Math.Round(uv.x, 4) + ":" + Math.Round(uv.y, 4);
            collider.convex = true;
            result +=
                "|" + collider.convex + ":" + collider.smoothSphereCollisions + ":" + (hit.transform == o.transform);
            return result;
        }

        public static string JointMembers()
        {
            GameObject a = new GameObject("A");
            a.AddComponent<Rigidbody>();
            SpringJoint joint = a.AddComponent<SpringJoint>();
            GameObject b = new GameObject("B");
            b.transform.position = new Vector3(0, 0, 2);
            Rigidbody other = b.AddComponent<Rigidbody>();
            string result = (joint.connectedBody == null) + "";
            joint.connectedBody = other;
            result += ":" + (joint.connectedBody == other);
            joint.spring = 5;
            joint.damper = 1;
            joint.maxDistance = 2;
            joint.anchor = new Vector3(0, 1, 0);
            return result;
        }

        public static string Destroyed(Rigidbody body)
        {
            try
            {
                body.AddForce(Vector3.one);
                return "no exception";
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }
    }

    // Writes what each collision report holds, as the receiver sees it.
    public class CollisionProbe : MonoBehaviour
    {
        void OnCollisionEnter(Collision collision)
        {
            Vector3 velocity = (Vector3)PhysicsApi.Field(collision, "m_RelativeVelocity");
            Rigidbody body = (Rigidbody)PhysicsApi.Field(collision, "m_Rigidbody");
            ContactPoint[] contacts = (ContactPoint[])PhysicsApi.Field(collision, "m_Contacts");
            GC.Collect();
            string entry = gameObject.name + ">" + collision.collider.gameObject.name + ":" +
                           (body != null ? body.gameObject.name : "null") + ":" + velocity.y.ToString("R") + ":" +
                           contacts.Length;
            if (contacts.Length > 0)
            {
                object contact = contacts[0];
                Vector3 normal = (Vector3)PhysicsApi.Field(contact, "m_Normal");
                Collider self = (Collider)PhysicsApi.Field(contact, "m_ThisCollider");
                Collider other = (Collider)PhysicsApi.Field(contact, "m_OtherCollider");
                entry += ":" + Math.Sign(normal.y) + ":" + self.gameObject.name + ":" + other.gameObject.name;
            }
            Trace.Add(entry);
        }
    }

    public class ControllerProbe : MonoBehaviour
    {
        void OnControllerColliderHit(ControllerColliderHit hit)
        {
            CharacterController controller = (CharacterController)PhysicsApi.Field(hit, "m_Controller");
            Collider collider = (Collider)PhysicsApi.Field(hit, "m_Collider");
            Vector3 normal = (Vector3)PhysicsApi.Field(hit, "m_Normal");
            Trace.Add("hit:" + (controller == GetComponent<CharacterController>()) + ":" + collider.gameObject.name +
                      ":" + Math.Round(normal.y));
        }

        public string Fall()
        {
            CharacterController controller = GetComponent<CharacterController>();
            CollisionFlags flags = controller.Move(new Vector3(0, -5, 0));
            return flags + ":" + controller.isGrounded + ":" + (controller.velocity.y < 0);
        }

        // On the ground the speed's x and z are taken; its y never.
        public string Walk()
        {
            CharacterController controller = GetComponent<CharacterController>();
            bool grounded = controller.SimpleMove(new Vector3(1, 100, 0));
            return grounded + ":" + Math.Round(controller.velocity.x, 3) + ":" + (controller.velocity.y <= 0);
        }
    }
}
