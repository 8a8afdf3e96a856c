// A UI object that keeps every pointer record the UI manager delivers to it, with the host frame
// it came in, and answers the manager's questions from settable fields.
using System.Collections.Generic;
using System.Text;
using KorvaEngine;
using KorvaTestHost;

namespace SpriteToolkitTests
{
    public class RecordingControl : MonoBehaviour, IUIObject
    {
        public readonly List<POINTER_INFO> received = new List<POINTER_INFO>();
        public readonly List<int> frames = new List<int>();
        // ControlFor answers this object unless stand-in is set (or standsForNothing).
        public IUIObject standIn;
        public bool standsForNothing;
        bool isEnabled = true;

        public bool IsEnabled
        {
            get { return isEnabled; }
            set { isEnabled = value; }
        }

        public bool ReleaseOnDisable { get; set; }

        public IControlContainer Container { get; set; }

        public IUIObject ControlFor(ref POINTER_INFO ptr)
        {
            if (standsForNothing) return null;
            return standIn ?? this;
        }

        public bool AcceptContainer(IControlContainer container)
        {
            return false;
        }

        public virtual bool TakesFocus()
        {
            return false;
        }

        public virtual void ReceivePointer(POINTER_INFO ptr)
        {
            received.Add(ptr);
            frames.Add(EngineHost.frameCount);
        }

        public void SetInputHandler(InputHandler handler) {}
        public void AddInputHandler(InputHandler handler) {}
        public void RemoveInputHandler(InputHandler handler) {}
        public void SetChangeHandler(ChangeHandler handler) {}
        public void AddChangeHandler(ChangeHandler handler) {}
        public void RemoveChangeHandler(ChangeHandler handler) {}

        // How many records came through the camera.
        public int CountThrough(Camera camera)
        {
            int count = 0;
            foreach (POINTER_INFO ptr in received)
                if (ptr.camera == camera) ++count;
            return count;
        }

        public void Clear()
        {
            received.Clear();
            frames.Clear();
        }

        // The records as runs of one kind on consecutive frames, counted from firstFrame:
        // "0:Press 1-3:Idle 4:Tap"; "" for none.
        public string Runs(int firstFrame)
        {
            StringBuilder text = new StringBuilder();
            int i = 0;
            while (i < received.Count)
            {
                PointerEventKind kind = received[i].eventKind;
                int start = frames[i], end = frames[i];
                int j = i + 1;
                while (j < received.Count && received[j].eventKind == kind && frames[j] == end + 1)
                    end = frames[j++];
                if (text.Length > 0) text.Append(' ');
                text.Append(start - firstFrame);
                if (end != start) text.Append('-').Append(end - firstFrame);
                text.Append(':').Append(kind);
                i = j;
            }
            return text.ToString();
        }
    }
}
