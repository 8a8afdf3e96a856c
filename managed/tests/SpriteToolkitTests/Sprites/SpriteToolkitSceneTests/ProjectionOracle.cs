// An independent projection in numpy: view and projection matrices built from a camera's
// settings (position, rotation, orthographic size or field of view, clip planes, pixel size), a
// world point to screen pixels and its distance in front of the camera, and back.
using KorvaTestHost;
using System.Globalization;
using System.Text;
using KorvaEngine;

namespace SpriteToolkitSceneTests
{
    public class ProjectionOracle
    {
        const string kScript = @"
import sys
import numpy as np
for line in sys.stdin:
    v = [float(t) for t in line.split()]
    ortho, size, fov, near, far, w, h = v[0:7]
    pos = np.array(v[7:10]); qx, qy, qz, qw = v[10:14]
    mode = v[14]; p = np.array(v[15:18])
    r = np.array([[1 - 2*(qy*qy + qz*qz), 2*(qx*qy - qz*qw), 2*(qx*qz + qy*qw)],
                  [2*(qx*qy + qz*qw), 1 - 2*(qx*qx + qz*qz), 2*(qy*qz - qx*qw)],
                  [2*(qx*qz - qy*qw), 2*(qy*qz + qx*qw), 1 - 2*(qx*qx + qy*qy)]])
    # camera space looks down -z (the camera's forward is its local +z)
    view = np.eye(4); view[:3, :3] = r.T; view[:3, 3] = -r.T @ pos; view[2, :] *= -1
    aspect = w / h
    proj = np.zeros((4, 4))
    if ortho:
        proj[0, 0] = 1 / (size * aspect); proj[1, 1] = 1 / size
        proj[2, 2] = -2 / (far - near); proj[2, 3] = -(far + near) / (far - near); proj[3, 3] = 1
    else:
        f = 1 / np.tan(np.radians(fov) / 2)
        proj[0, 0] = f / aspect; proj[1, 1] = f
        proj[2, 2] = -(far + near) / (far - near); proj[2, 3] = -2 * far * near / (far - near); proj[3, 2] = -1
    if mode == 0:
        eye = view @ np.append(p, 1)
        clip = proj @ eye
        ndc = clip[:3] / clip[3]
        print('%.6f %.6f %.6f' % ((ndc[0] + 1) / 2 * w, (ndc[1] + 1) / 2 * h, -eye[2]))
    else:
        d = p[2]
        # the eye-space point at distance d whose projection is the pixel
        ndc = np.array([p[0] / w * 2 - 1, p[1] / h * 2 - 1])
        if ortho:
            eye = np.array([ndc[0] * size * aspect, ndc[1] * size, -d])
        else:
            eye = np.array([ndc[0] * d * aspect / f, ndc[1] * d / f, -d])
        world = np.linalg.inv(view) @ np.append(eye, 1)
        print('%.6f %.6f %.6f' % tuple(world[:3]))
";

        readonly StringBuilder input = new StringBuilder();
        int count;

        static string Camera(Camera c)
        {
            Transform t = c.transform;
            Quaternion q = t.rotation;
            return string.Format(
                CultureInfo.InvariantCulture,
                "{0} {1:R} {2:R} {3:R} {4:R} {5:R} {6:R} {7:R} {8:R} {9:R} {10:R} {11:R} {12:R} {13:R}",
                c.orthographic ? 1 : 0, c.orthographicSize, c.fieldOfView, c.nearClipPlane, c.farClipPlane,
                c.pixelWidth, c.pixelHeight, t.position.x, t.position.y, t.position.z, q.x, q.y, q.z, q.w);
        }

        static string Point(Vector3 p)
        {
            return string.Format(CultureInfo.InvariantCulture, "{0:R} {1:R} {2:R}", p.x, p.y, p.z);
        }

        // Queues a question; its answer has the returned index.
        public int Project(Camera c, Vector3 world)
        {
            input.Append(Camera(c)).Append(" 0 ").Append(Point(world)).Append('\n');
            return count++;
        }

        // A screen point (pixels, distance in z) to the world.
        public int Unproject(Camera c, Vector3 screen)
        {
            input.Append(Camera(c)).Append(" 1 ").Append(Point(screen)).Append('\n');
            return count++;
        }

        public Vector3[] Answers()
        {
            string[] lines = PythonOracle.Run(kScript, input.ToString());
            Vector3[] answers = new Vector3[lines.Length];
            for (int i = 0; i < lines.Length; ++i)
            {
                string[] parts = lines[i].Split(' ');
                answers[i] = new Vector3(float.Parse(parts[0], CultureInfo.InvariantCulture),
                                         float.Parse(parts[1], CultureInfo.InvariantCulture),
                                         float.Parse(parts[2], CultureInfo.InvariantCulture));
            }
            input.Length = 0;
            count = 0;
            return answers;
        }
    }
}
