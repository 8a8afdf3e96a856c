// Logs what a player run of the controls level did to its character, once each: walked (moved
// a unit on the ground), jumped (rose half a unit above where it stood) and turned (its heading
// changed by 20 degrees).
using KorvaEngine;

namespace GameTests.Controls
{
    public class ControlsProbe : MonoBehaviour
    {
        public const string Walked = "Controls: walked";
        public const string Jumped = "Controls: jumped";
        public const string Turned = "Controls: turned";

        public Transform character;
        Vector3 m_Start;
        float m_Ground = float.NaN, m_Heading;
        bool m_Walked, m_Jumped, m_Turned;

        void Update()
        {
            if (Time.frameCount == 5)
            {
                m_Start = character.position;
                m_Heading = character.eulerAngles.y;
            }
            if (Time.frameCount < 5)
                return;
            CharacterController controller = (CharacterController)character.GetComponent(typeof(CharacterController));
            Vector3 at = character.position;
            if (controller.isGrounded)
                m_Ground = at.y;
            Once(ref m_Walked, new Vector2(at.x - m_Start.x, at.z - m_Start.z).magnitude > 1, Walked);
            Once(ref m_Jumped, !float.IsNaN(m_Ground) && at.y > m_Ground + 0.5f, Jumped);
            Once(ref m_Turned, Mathf.Abs(Mathf.DeltaAngle(m_Heading, character.eulerAngles.y)) > 20, Turned);
        }

        static void Once(ref bool done, bool now, string line)
        {
            if (done || !now)
                return;
            done = true;
            Debug.Log(line);
        }
    }
}
