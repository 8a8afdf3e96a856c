// The object the device-utilities service answers: alerts, prompts, the photo prompt, full-screen
// pages and the mail and SMS composers each turn their answer into one class-wide event; a
// callback whose event has no subscriber does nothing. TextureFromUrl loads an image (the photo
// prompt's file, as a file URL) as a texture through the engine's web request.
using System;
using System.Collections;
using KorvaEngine;

namespace PlatformServices
{
    public class EtceteraManager : PluginManager
    {
        public const string PromptFieldSeparator = "|||";

        static readonly object s_EventLock = new object();
        static Action s_DismissingViewController;
        static Action s_ImagePickerDidCancel;
        static Action<string> s_ImageSavedToDocuments;
        static Action<string> s_AlertViewClickedButton;
        static Action s_AlertPromptCancelled;
        static Action<string> s_AlertPromptEnteredText;
        static Action<string, string> s_TwoFieldAlertPromptEnteredText;
        static Action<string> s_MailComposerFinishedWithResult;
        static Action<string> s_SmsComposerFinishedWithResult;

        public static event Action dismissingViewControllerEvent
        {
            add { lock (s_EventLock) s_DismissingViewController += value; }
            remove { lock (s_EventLock) s_DismissingViewController -= value; }
        }

        public static event Action imagePickerDidCancelEvent
        {
            add { lock (s_EventLock) s_ImagePickerDidCancel += value; }
            remove { lock (s_EventLock) s_ImagePickerDidCancel -= value; }
        }

        public static event Action<string> imageSavedToDocumentsEvent
        {
            add { lock (s_EventLock) s_ImageSavedToDocuments += value; }
            remove { lock (s_EventLock) s_ImageSavedToDocuments -= value; }
        }

        public static event Action<string> alertViewClickedButtonEvent
        {
            add { AddAlertButtonHandler(value); }
            remove { RemoveAlertButtonHandler(value); }
        }

        public static void AddAlertButtonHandler(Action<string> handler)
        {
            lock (s_EventLock) s_AlertViewClickedButton += handler;
        }

        public static void RemoveAlertButtonHandler(Action<string> handler)
        {
            lock (s_EventLock) s_AlertViewClickedButton -= handler;
        }

        public static event Action alertPromptCancelledEvent
        {
            add { lock (s_EventLock) s_AlertPromptCancelled += value; }
            remove { lock (s_EventLock) s_AlertPromptCancelled -= value; }
        }

        public static event Action<string> alertPromptEnteredTextEvent
        {
            add { lock (s_EventLock) s_AlertPromptEnteredText += value; }
            remove { lock (s_EventLock) s_AlertPromptEnteredText -= value; }
        }

        public static event Action<string, string> twoFieldAlertPromptEnteredTextEvent
        {
            add { lock (s_EventLock) s_TwoFieldAlertPromptEnteredText += value; }
            remove { lock (s_EventLock) s_TwoFieldAlertPromptEnteredText -= value; }
        }

        public static event Action<string> mailComposerFinishedWithResultEvent
        {
            add { lock (s_EventLock) s_MailComposerFinishedWithResult += value; }
            remove { lock (s_EventLock) s_MailComposerFinishedWithResult -= value; }
        }

        public static event Action<string> smsComposerFinishedWithResultEvent
        {
            add { lock (s_EventLock) s_SmsComposerFinishedWithResult += value; }
            remove { lock (s_EventLock) s_SmsComposerFinishedWithResult -= value; }
        }

        public void dismissingViewController(string text)
        {
            PluginEvents.Raise("dismissingViewControllerEvent", s_DismissingViewController);
        }

        public void imagePickerDidCancel(string text)
        {
            PluginEvents.Raise("imagePickerDidCancelEvent", s_ImagePickerDidCancel);
        }

        public void imageSavedToDocuments(string text)
        {
            PluginEvents.Raise("imageSavedToDocumentsEvent", s_ImageSavedToDocuments, text);
        }

        public void alertViewClickedButton(string text)
        {
            PluginEvents.Raise("alertViewClickedButtonEvent", s_AlertViewClickedButton, text);
        }

        public void alertPromptCancelled(string text)
        {
            PluginEvents.Raise("alertPromptCancelledEvent", s_AlertPromptCancelled);
        }

        // One field's text, or two joined by "|||"; any other count of parts raises nothing.
        public void alertPromptEnteredText(string text)
        {
            string[] parts = (text ?? "").Split(new[] { PromptFieldSeparator }, StringSplitOptions.None);
            if (parts.Length == 1)
                PluginEvents.Raise("alertPromptEnteredTextEvent", s_AlertPromptEnteredText, parts[0]);
            else if (parts.Length == 2)
                PluginEvents.Raise("twoFieldAlertPromptEnteredTextEvent", s_TwoFieldAlertPromptEnteredText, parts[0],
                                   parts[1]);
        }

        public void mailComposerFinishedWithResult(string text)
        {
            PluginEvents.Raise("mailComposerFinishedWithResultEvent", s_MailComposerFinishedWithResult, text);
        }

        public void smsComposerFinishedWithResult(string text)
        {
            PluginEvents.Raise("smsComposerFinishedWithResultEvent", s_SmsComposerFinishedWithResult, text);
        }

        // Start as a coroutine. onTexture is called only for a request without an error (a
        // failed request can still hand out a placeholder texture); the request is released when
        // the routine ends and also when it is stopped early.
        public static IEnumerator TextureFromUrl(string url, Action<Texture2D> onTexture, Action<string> onError)
        {
            using (WWW request = new WWW(url))
            {
                yield return request;
                if (!string.IsNullOrEmpty(request.error))
                {
                    if (onError != null) onError(request.error);
                    yield break;
                }
                Texture2D texture = request.texture;
                if (texture != null && onTexture != null) onTexture(texture);
            }
        }

        // How many callbacks each event holds, by event name (for the logger's tests).
        public static int CallbackCount(string eventName)
        {
            Delegate callbacks;
            switch (eventName)
            {
                case "dismissingViewControllerEvent": callbacks = s_DismissingViewController; break;
                case "imagePickerDidCancelEvent": callbacks = s_ImagePickerDidCancel; break;
                case "imageSavedToDocumentsEvent": callbacks = s_ImageSavedToDocuments; break;
                case "alertViewClickedButtonEvent": callbacks = s_AlertViewClickedButton; break;
                case "alertPromptCancelledEvent": callbacks = s_AlertPromptCancelled; break;
                case "alertPromptEnteredTextEvent": callbacks = s_AlertPromptEnteredText; break;
                case "twoFieldAlertPromptEnteredTextEvent": callbacks = s_TwoFieldAlertPromptEnteredText; break;
                case "mailComposerFinishedWithResultEvent": callbacks = s_MailComposerFinishedWithResult; break;
                case "smsComposerFinishedWithResultEvent": callbacks = s_SmsComposerFinishedWithResult; break;
                default: throw new ArgumentException("No event " + eventName);
            }
            return callbacks == null ? 0 : callbacks.GetInvocationList().Length;
        }

        public static readonly string[] EventNames = {
            "dismissingViewControllerEvent",
            "imagePickerDidCancelEvent",
            "imageSavedToDocumentsEvent",
            "alertViewClickedButtonEvent",
            "alertPromptCancelledEvent",
            "alertPromptEnteredTextEvent",
            "twoFieldAlertPromptEnteredTextEvent",
            "mailComposerFinishedWithResultEvent",
            "smsComposerFinishedWithResultEvent",
        };
    }
}
