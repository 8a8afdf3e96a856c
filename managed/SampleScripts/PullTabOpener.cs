// The game's side of the player-services pull tab for player runs: opens it through the native
// entry point at frame openAt, closes it at frame closeAt, and logs what the game sees of it: the
// touches that reach the game, and the frame at which the SDK first answers that the pull tab is
// gone.
using System.Runtime.InteropServices;
using KorvaEngine;

namespace Sample
{
    public class PullTabOpener : MonoBehaviour
    {
        public int openAt = 10;
        public int closeAt = 200;

        [DllImport("__Internal")] static extern void activateLantrelUI();
        [DllImport("__Internal")] static extern void deactivateLantrelUI();
        [DllImport("__Internal")] static extern int isLantrelUIActive();

        int m_Frame;
        bool m_Closing;

        void Update()
        {
            ++m_Frame;
            if (m_Frame == openAt)
            {
                activateLantrelUI();
                Debug.Log("Pull tab opener: opened at frame " + m_Frame + ", active " + isLantrelUIActive());
            }
            if (m_Frame == closeAt)
            {
                deactivateLantrelUI();
                m_Closing = true;
                Debug.Log("Pull tab opener: closing at frame " + m_Frame + ", active " + isLantrelUIActive());
            }
            if (m_Closing && isLantrelUIActive() == 0)
            {
                m_Closing = false;
                Debug.Log("Pull tab opener: inactive at frame " + m_Frame);
            }
            for (int i = 0; i < Input.touchCount; ++i)
            {
                Touch touch = Input.GetTouch(i);
                if (touch.phase == TouchPhase.Began)
                    Debug.Log("Pull tab opener: game touch at " + (int)touch.position.x + "," +
                              (int)touch.position.y + " frame " + m_Frame);
            }
        }
    }
}
