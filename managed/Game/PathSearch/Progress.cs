// The progress of a long graph operation (start-up, scan): the completed fraction and a text.
namespace Pathfinding
{
    public struct Progress
    {
        public float progress;
        public string description;

        public Progress(float progress, string description)
        {
            this.progress = progress;
            this.description = description;
        }
    }
}
