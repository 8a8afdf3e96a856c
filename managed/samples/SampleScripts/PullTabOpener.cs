// The game's side of the player-services pull tab for player runs: opens it through the native
// entry point at frame openAt, closes it at frame closeAt, and logs what the game sees of it: the
// touches that reach the game, and the frame at which the SDK first answers that the pull tab is
// gone (after the close, or earlier when the SDK ended it itself).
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
        bool m_Open;

        void Update()
        {
            ++m_Frame;
            if (m_Frame == openAt)
            {
                activateLantrelUI();
                m_Open = true;
                Debug.Log("Pull tab opener: opened at frame " + m_Frame + ", active " + isLantrelUIActive());
            }
            if (m_Frame == closeAt)
            {
                deactivateLantrelUI();
                Debug.Log("Pull tab opener: closing at frame " + m_Frame + ", active " + isLantrelUIActive());
            }
            // Gone after the close asked for, or by the SDK's own decision (a first page that
            // cannot be had).
            if (m_Open && isLantrelUIActive() == 0)
            {
                m_Open = false;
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
