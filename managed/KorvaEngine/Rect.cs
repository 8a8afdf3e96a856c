// Screen and GUI rectangle: minimum corner x, y and size width, height.
using System;

namespace KorvaEngine
{
    public struct Rect
    {
        float m_XMin;
        float m_YMin;
        float m_Width;
        float m_Height;

        public Rect(float left, float top, float width, float height)
        {
            m_XMin = left;
            m_YMin = top;
            m_Width = width;
            m_Height = height;
        }

        public static Rect FromMinMax(float left, float top, float right, float bottom)
        {
            return new Rect(left, top, right - left, bottom - top);
        }

        public void Set(float left, float top, float width, float height)
        {
            m_XMin = left;
            m_YMin = top;
            m_Width = width;
            m_Height = height;
        }

        public float x { get { return m_XMin; } set { m_XMin = value; } }
        public float y { get { return m_YMin; } set { m_YMin = value; } }
        public float width { get { return m_Width; } set { m_Width = value; } }
        public float height { get { return m_Height; } set { m_Height = value; } }

        // Moving the minimum edge keeps the maximum edge.
        public float xMin
        {
            get { return m_XMin; }
            set
            {
                float max = xMax;
                m_XMin = value;
                m_Width = max - m_XMin;
            }
        }

        public float yMin
        {
            get { return m_YMin; }
            set
            {
                float max = yMax;
                m_YMin = value;
                m_Height = max - m_YMin;
            }
        }

        // Moving the maximum edge keeps the minimum corner.
        public float xMax
        {
            get { return m_Width + m_XMin; }
            set { m_Width = value - m_XMin; }
        }

        public float yMax
        {
            get { return m_Height + m_YMin; }
            set { m_Height = value - m_YMin; }
        }

        // Half-open: the minimum edges are inside, the maximum edges outside.
        public bool Contains(Vector2 point)
        {
            return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax;
        }

        public bool Contains(Vector3 point)
        {
            return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax;
        }

        public static bool operator !=(Rect a, Rect b)
        {
            return a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height;
        }

        // The language requires an == beside !=; scripts cannot call it.
        [Obsolete("Rect has no equality operator", true)]
        public static bool operator ==(Rect a, Rect b)
        {
            return !(a != b);
        }

        public override bool Equals(object other)
        {
            if (!(other is Rect))
                return false;
            Rect r = (Rect)other;
            return x.Equals(r.x) && y.Equals(r.y) && width.Equals(r.width) && height.Equals(r.height);
        }

        public override int GetHashCode()
        {
            return FloatBits.Of(x) ^ (FloatBits.Of(width) << 2) ^ (FloatBits.Of(y) >> 2) ^ (FloatBits.Of(height) >> 1);
        }

        public override string ToString()
        {
            return String.Format("(left:{0:F2}, top:{1:F2}, width:{2:F2}, height:{3:F2})",
                                 new object[] { x, y, width, height });
        }
    }
}
