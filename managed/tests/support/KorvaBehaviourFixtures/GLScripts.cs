// Scripts that draw in immediate mode through the GL API; the native test records what reached
// the graphics device.
using System;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class GLApi
    {
        static string Try(Api.Call call) { return Api.Try(call); }

        public static string Quad()
        {
            GL.Begin(GL.QUADS);
            GL.TexCoord2(0, 1);
            GL.MultiTexCoord2(1, 0.5f, 0.25f);
            GL.MultiTexCoord2(-1, 9, 9);
            GL.MultiTexCoord2(8, 9, 9);
            GL.Vertex3(1, 2, 3);
            GL.End();
            return Try(() =>
                       {
                           GL.Begin(6);
                           return "began";
                       }) +
                   " " +
                   Try(() =>
                       {
                           GL.Begin(GL.LINES);
                           return "began";
                       });
        }

        public static void Matrices()
        {
            Matrix4x4 projection = Matrix4x4.identity;
            projection.m00 = 2;
            GL.LoadProjectionMatrix(projection);
            GL.PushMatrix();
            GL.LoadOrtho();
            GL.LoadIdentity();
            GL.PopMatrix();
        }

        public static void Clears()
        {
            GL.Clear(true, false, new Color(1, 0, 0, 1));
            GL.Clear(false, true, new Color(0, 1, 0, 1));
            GL.SetRevertBackfacing(true);
        }
    }
}
