// The in-game message on the object with the in-game message tag. Only its dismissal is here
// yet: the game resumes and the message object goes.
using KorvaEngine;

public class InGameMessageSpawner : MonoBehaviour
{
    public GameObject message;
    public int dismissCount;

    public void DismissMessage()
    {
        dismissCount++;
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        if (controller != null)
        {
            TouchCommandInput input = controller.GetComponent<TouchCommandInput>();
            if (input != null) input.touchConsumed = true;
        }
        PauseController.Resume();
        if (message != null) Destroy(message);
        message = null;
    }
}
