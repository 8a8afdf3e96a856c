// Scripts that read and set a light's type and colour through the Light API.
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class LightApi
    {
        public static string Colour(Light light)
        {
            string before = light.type + " " + light.color.r.ToString("F2");
            light.color = new Color(0.25f, 0.5f, 0.75f, 1);
            return before + " " + light.color.g.ToString("F2");
        }

        public static string Destroyed(Light light)
        {
            return Api.Try(() => light.type.ToString());
        }
    }
}
