// The script side of the device-utilities service: alerts and prompts, the web page viewer, the
// mail and SMS composers, activity views, the review prompt, the photo prompt and image files,
// remote notifications and the badge, unzipping, the status-bar orientation and the device
// identifiers, and two routines that take a screenshot first. Answers of the screens arrive at
// EtceteraManager. Off the device every operation calls nothing and answers its default.
using System;
using System.Collections;
using System.Globalization;
using System.IO;
using System.Runtime.InteropServices;
using KorvaEngine;

namespace PlatformServices
{
    public static class EtceteraBinding
    {
        // What the binding answers off the device, and the fixed parts of the screenshot mail.
        public const string OffDeviceLanguage = "en";
        public const string ScreenshotSuffix = "-screenshot.png";
        public const string ScreenshotMimeType = "image/png";
        public const string ScreenshotAttachmentName = "screenshot.png";
        // Frames TakeScreenshot waits for its file after the capture.
        public const int ScreenshotFrames = 300;

        [DllImport("__Internal")] static extern string _etceteraGetCurrentLanguage();
        [DllImport("__Internal")] static extern string _etceteraGetLocalizedString(string key, string defaultValue);
        [DllImport("__Internal")]
        static extern void _etceteraShowAlertWithTitleMessageAndButton(string title, string message,
                                                                       string buttonTitle);
        [DllImport("__Internal")]
        static extern void _etceteraShowAlertWithTitleMessageAndButtons(string title, string message,
                                                                        string cancelButtonTitle,
                                                                        string otherButtonTitle);
        [DllImport("__Internal")]
        static extern void _etceteraSetPromptColors(uint borderColor, uint gradientStopOne, uint gradientStopTwo);
        [DllImport("__Internal")]
        static extern void _etceteraShowPromptWithOneField(string title, string message, string placeHolder,
                                                           bool autocorrect);
        [DllImport("__Internal")]
        static extern void _etceteraShowPromptWithTwoFields(string title, string message, string placeHolder1,
                                                            string placeHolder2, bool autocorrect);
        [DllImport("__Internal")] static extern void _etceteraShowWebPage(string url, bool showControls);
        [DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool _etceteraIsEmailAvailable();
        [DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool _etceteraIsSMSAvailable();
        [DllImport("__Internal")]
        static extern void _etceteraShowMailComposer(string toAddress, string subject, string body, bool isHTML);
        [DllImport("__Internal")]
        static extern void _etceteraShowMailComposerWithAttachment(string filePathToAttachment,
                                                                   string attachmentMimeType, string attachmentFilename,
                                                                   string toAddress, string subject, string body,
                                                                   bool isHTML);
        [DllImport("__Internal")] static extern void _etceteraShowSMSComposer(string body);
        [DllImport("__Internal")] static extern void _etceteraShowActivityView();
        [DllImport("__Internal")] static extern void _etceteraHideActivityView();
        [DllImport("__Internal")] static extern void _etceteraShowBezelActivityViewWithLabel(string label);
        [DllImport("__Internal")]
        static extern void _etceteraShowBezelActivityViewWithImage(string label, string imagePath);
        [DllImport("__Internal")]
        static extern void _etceteraAskForReview(int launchCount, int hoursBetweenPrompts, string title, string message,
                                                 string reviewUrl);
        [DllImport("__Internal")]
        static extern void _etceteraAskForReviewImmediately(string title, string message, string reviewUrl);
        [DllImport("__Internal")] static extern void _etceteraSetPopoverPoint(float x, float y);
        [DllImport("__Internal")] static extern void _etceteraPromptForPhoto(float scaledImageSize);
        [DllImport("__Internal")]
        static extern void _etceteraResizeImageAtPath(string filePath, float width, float height);
        [DllImport("__Internal")] static extern string _etceteraGetImageSize(string filePath);
        [DllImport("__Internal")] static extern void _etceteraSaveImageToPhotoAlbum(string filePath);
        [DllImport("__Internal")]
        static extern void _etceteraSetUrbanAirshipCredentials(string appKey, string appSecret);
        [DllImport("__Internal")] static extern void _etceteraRegisterForRemoteNotifications(int types);
        [DllImport("__Internal")] static extern int _etceteraGetEnabledRemoteNotificationTypes();
        [DllImport("__Internal")] static extern int _etceteraGetBadgeCount();
        [DllImport("__Internal")] static extern void _etceteraSetBadgeCount(int count);
        [DllImport("__Internal")]
        [return:MarshalAs(UnmanagedType.I1)]
        static extern bool _etceteraUnzipFile(string zipFilePath, string destinationFolder);
        [DllImport("__Internal")] static extern int _etceteraGetStatusBarOrientation();
        [DllImport("__Internal")] static extern string _etceteraUniqueDeviceIdentifier();
        [DllImport("__Internal")] static extern string _etceteraUniqueGlobalDeviceIdentifier();

        static bool onDevice
        {
            get { return PluginPlatform.servicesAvailable; }
        }

        // The first preferred language's code; null on the device when there is none.
        public static string GetCurrentLanguage()
        {
            return onDevice ? _etceteraGetCurrentLanguage() : OffDeviceLanguage;
        }

        public static string GetLocalizedString(string key, string defaultValue)
        {
            return onDevice ? _etceteraGetLocalizedString(key, defaultValue) : "";
        }

        public static void ShowAlertWithTitleMessageAndButton(string title, string message, string buttonTitle)
        {
            if (onDevice) _etceteraShowAlertWithTitleMessageAndButton(title, message, buttonTitle);
        }

        public static void ShowAlertWithTitleMessageAndButtons(string title, string message, string cancelButtonTitle,
                                                               string otherButtonTitle)
        {
            if (onDevice)
                _etceteraShowAlertWithTitleMessageAndButtons(title, message, cancelButtonTitle, otherButtonTitle);
        }

        // Each colour packed as 0xRRGGBBAA.
        public static void SetPromptColors(uint borderColor, uint gradientStopOne, uint gradientStopTwo)
        {
            if (onDevice) _etceteraSetPromptColors(borderColor, gradientStopOne, gradientStopTwo);
        }

        public static void ShowPromptWithOneField(string title, string message, string placeHolder, bool autocorrect)
        {
            if (onDevice) _etceteraShowPromptWithOneField(title, message, placeHolder, autocorrect);
        }

        public static void ShowPromptWithTwoFields(string title, string message, string placeHolder1,
                                                   string placeHolder2, bool autocorrect)
        {
            if (onDevice) _etceteraShowPromptWithTwoFields(title, message, placeHolder1, placeHolder2, autocorrect);
        }

        public static void ShowWebPage(string url, bool showControls)
        {
            if (onDevice) _etceteraShowWebPage(url, showControls);
        }

        public static bool IsEmailAvailable() { return onDevice && _etceteraIsEmailAvailable(); }

        public static bool IsSMSAvailable() { return onDevice && _etceteraIsSMSAvailable(); }

        public static void ShowMailComposer(string toAddress, string subject, string body, bool isHTML)
        {
            if (onDevice) _etceteraShowMailComposer(toAddress, subject, body, isHTML);
        }

        public static void ShowMailComposerWithAttachment(string filePathToAttachment, string attachmentMimeType,
                                                          string attachmentFilename, string toAddress, string subject,
                                                          string body, bool isHTML)
        {
            if (onDevice)
                _etceteraShowMailComposerWithAttachment(filePathToAttachment, attachmentMimeType, attachmentFilename,
                                                        toAddress, subject, body, isHTML);
        }

        public static void ShowSMSComposer(string body)
        {
            if (onDevice) _etceteraShowSMSComposer(body);
        }

        public static void ShowActivityView()
        {
            if (onDevice) _etceteraShowActivityView();
        }

        public static void HideActivityView()
        {
            if (onDevice) _etceteraHideActivityView();
        }

        public static void ShowBezelActivityViewWithLabel(string label)
        {
            if (onDevice) _etceteraShowBezelActivityViewWithLabel(label);
        }

        public static void ShowBezelActivityViewWithImage(string label, string imagePath)
        {
            if (onDevice) _etceteraShowBezelActivityViewWithImage(label, imagePath);
        }

        public static void AskForReview(int launchCount, int hoursBetweenPrompts, string title, string message,
                                        string reviewUrl)
        {
            if (onDevice) _etceteraAskForReview(launchCount, hoursBetweenPrompts, title, message, reviewUrl);
        }

        public static void AskForReviewImmediately(string title, string message, string reviewUrl)
        {
            if (onDevice) _etceteraAskForReviewImmediately(title, message, reviewUrl);
        }

        public static void SetPopoverPoint(float x, float y)
        {
            if (onDevice) _etceteraSetPopoverPoint(x, y);
        }

        public static void PromptForPhoto(float scaledImageSize)
        {
            if (onDevice) _etceteraPromptForPhoto(scaledImageSize);
        }

        public static void ResizeImageAtPath(string filePath, float width, float height)
        {
            if (onDevice) _etceteraResizeImageAtPath(filePath, width, height);
        }

        // The image's size in pixels from the service's "W,H" text; (0, 0) for a missing file or a
        // text without exactly two parts. The parts are read in the invariant culture: the
        // service writes plain digits whatever the device's number format.
        public static Vector2 GetImageSize(string filePath)
        {
            if (!onDevice) return Vector2.zero;
            return ParseImageSize(_etceteraGetImageSize(filePath));
        }

        public static Vector2 ParseImageSize(string size)
        {
            string[] parts = (size ?? "").Split(',');
            if (parts.Length != 2) return Vector2.zero;
            const NumberStyles style = NumberStyles.Float | NumberStyles.AllowThousands;
            return new Vector2(float.Parse(parts[0], style, CultureInfo.InvariantCulture),
                               float.Parse(parts[1], style, CultureInfo.InvariantCulture));
        }

        public static void SaveImageToPhotoAlbum(string filePath)
        {
            if (onDevice) _etceteraSaveImageToPhotoAlbum(filePath);
        }

        public static void SetUrbanAirshipCredentials(string appKey, string appSecret)
        {
            if (onDevice) _etceteraSetUrbanAirshipCredentials(appKey, appSecret);
        }

        public static void RegisterForRemoteNotifications(int types)
        {
            if (onDevice) _etceteraRegisterForRemoteNotifications(types);
        }

        public static int GetEnabledRemoteNotificationTypes()
        {
            return onDevice ? _etceteraGetEnabledRemoteNotificationTypes() : 0;
        }

        public static int GetBadgeCount() { return onDevice ? _etceteraGetBadgeCount() : 0; }

        public static void SetBadgeCount(int count)
        {
            if (onDevice) _etceteraSetBadgeCount(count);
        }

        public static bool UnzipFile(string zipFilePath, string destinationFolder)
        {
            return onDevice && _etceteraUnzipFile(zipFilePath, destinationFolder);
        }

        public static int GetStatusBarOrientation() { return onDevice ? _etceteraGetStatusBarOrientation() : 1; }

        public static string UniqueDeviceIdentifier() { return onDevice ? _etceteraUniqueDeviceIdentifier() : ""; }

        public static string UniqueGlobalDeviceIdentifier()
        {
            return onDevice ? _etceteraUniqueGlobalDeviceIdentifier() : "";
        }

        // Captures the screen at the end of this frame into the documents folder and waits, at most
        // ScreenshotFrames frames, until the file is there. The engine writes a screenshot under a
        // temporary name and renames it when complete, so a file that exists is a whole image.
        public static IEnumerator TakeScreenshot(string fileName)
        {
            yield return new WaitForEndOfFrame();
            Application.CaptureScreenshot(fileName);
            string path = Application.persistentDataPath + "/" + fileName;
            for (int frames = 0; !File.Exists(path) && frames < ScreenshotFrames; frames++) yield return null;
        }

        // A file name stamped with the local time in a fixed form: the default text of a date holds
        // "/" and ":", which would name a folder that does not exist.
        public static string ScreenshotFileName(DateTime localTime)
        {
            return localTime.ToString("yyyyMMdd-HHmmss", CultureInfo.InvariantCulture) + ScreenshotSuffix;
        }

        public static IEnumerator ShowMailComposerWithScreenshot(MonoBehaviour host, string toAddress, string subject,
                                                                 string body, bool isHTML)
        {
            if (!onDevice) yield break;
            string fileName = ScreenshotFileName(DateTime.Now);
            yield return host.StartCoroutine(TakeScreenshot(fileName));
            string path = Application.persistentDataPath + "/" + fileName;
            ShowMailComposerWithAttachment(path, ScreenshotMimeType, ScreenshotAttachmentName, toAddress, subject, body,
                                           isHTML);
        }
    }
}
