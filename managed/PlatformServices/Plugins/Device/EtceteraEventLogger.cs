// Writes every answer of the device-utilities service to the log while it is enabled: one
// handler on each of the manager's nine events, all removed when it is disabled.
using KorvaEngine;

namespace PlatformServices
{
    public class EtceteraEventLogger : MonoBehaviour
    {
        void OnEnable()
        {
            EtceteraManager.dismissingViewControllerEvent += DismissingViewController;
            EtceteraManager.imagePickerDidCancelEvent += ImagePickerDidCancel;
            EtceteraManager.imageSavedToDocumentsEvent += ImageSavedToDocuments;
            EtceteraManager.AddAlertButtonHandler(AlertViewClickedButton);
            EtceteraManager.alertPromptCancelledEvent += AlertPromptCancelled;
            EtceteraManager.alertPromptEnteredTextEvent += AlertPromptEnteredText;
            EtceteraManager.twoFieldAlertPromptEnteredTextEvent += TwoFieldAlertPromptEnteredText;
            EtceteraManager.mailComposerFinishedWithResultEvent += MailComposerFinishedWithResult;
            EtceteraManager.smsComposerFinishedWithResultEvent += SmsComposerFinishedWithResult;
        }

        void OnDisable()
        {
            EtceteraManager.dismissingViewControllerEvent -= DismissingViewController;
            EtceteraManager.imagePickerDidCancelEvent -= ImagePickerDidCancel;
            EtceteraManager.imageSavedToDocumentsEvent -= ImageSavedToDocuments;
            EtceteraManager.RemoveAlertButtonHandler(AlertViewClickedButton);
            EtceteraManager.alertPromptCancelledEvent -= AlertPromptCancelled;
            EtceteraManager.alertPromptEnteredTextEvent -= AlertPromptEnteredText;
            EtceteraManager.twoFieldAlertPromptEnteredTextEvent -= TwoFieldAlertPromptEnteredText;
            EtceteraManager.mailComposerFinishedWithResultEvent -= MailComposerFinishedWithResult;
            EtceteraManager.smsComposerFinishedWithResultEvent -= SmsComposerFinishedWithResult;
        }

        static void DismissingViewController() { Debug.Log("dismissingViewController"); }
        static void ImagePickerDidCancel() { Debug.Log("imagePickerDidCancel"); }
        static void ImageSavedToDocuments(string path) { Debug.Log("imageSavedToDocuments: " + path); }
        static void AlertViewClickedButton(string title) { Debug.Log("alertViewClickedButton: " + title); }
        static void AlertPromptCancelled() { Debug.Log("alertPromptCancelled"); }
        static void AlertPromptEnteredText(string text) { Debug.Log("alertPromptEnteredText: " + text); }
        static void TwoFieldAlertPromptEnteredText(string first, string second)
        {
            Debug.Log("twoFieldAlertPromptEnteredText: first: " + first + ", second: " + second);
        }
        static void MailComposerFinishedWithResult(string result)
        {
            Debug.Log("mailComposerFinishedWithResult: " + result);
        }
        static void SmsComposerFinishedWithResult(string result)
        {
            Debug.Log("smsComposerFinishedWithResult: " + result);
        }
    }
}
