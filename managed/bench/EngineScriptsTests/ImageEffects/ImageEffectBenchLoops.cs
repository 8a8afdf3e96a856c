// The loops of the image effects' benchmark (bench/imageeffects), on this assembly's bundle: the
// scene camera rendering into a target of 480 x 320 or 960 x 640 through one effect with its real
// shaders, through a plain copy (the unit every effect is measured in) or through nothing; and
// the bokeh sprites' quad meshes built anew or taken from the cache.
using System;
using KorvaEngine;
using KorvaTestHost;

namespace GameTests.ImageEffects
{
    // The reference filter: one full-size Graphics.Blit copy.
    public class PlainCopyFilter : MonoBehaviour
    {
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Graphics.Blit(source, destination);
        }
    }

    public static class ImageEffectBenchLoops
    {
        // Setup's effect numbers: 0 none, 1 the plain copy, then the effects in this order.
        static readonly Type[] kEffects = {
            null, typeof(PlainCopyFilter), typeof(MultiModeFilterEffect), typeof(BlurCompositeEffect),
            typeof(DepthMaskBlurEffect), typeof(DepthNormalsEdgeEffect), typeof(AspectStrengthEffect),
            typeof(FrustumFogEffect), typeof(ThresholdGlowEffect), typeof(FlareGlowEffect),
            typeof(CurveColourEffect), typeof(LightShaftEffect), typeof(FocusBlurEffect), typeof(BokehFocusEffect),
        };
        public static readonly int EffectCount = kEffects.Length;

        static EffectRig rig;

        // value = effect * 10 + size (0: 480 x 320, 1: 960 x 640, 2: the bokeh effect with sprites).
        public static int Setup(int value)
        {
            Teardown(0);
            int effect = value / 10, size = value % 10;
            rig = EffectRig.Scene(size == 0 ? 480 : 960, size == 0 ? 320 : 640);
            Type type = kEffects[effect];
            if (type != null)
            {
                Component added = rig.Add<Component>(type);
                PostEffectBase real = added as PostEffectBase;
                if (real != null)
                    RealShaders.Assign(real, rig.shelf);
                CurveColourEffect curves = added as CurveColourEffect;
                if (curves != null)
                {
                    curves.redCurve = AnimationCurve.Linear(0, 0, 1, 1);
                    curves.greenCurve = AnimationCurve.Linear(0, 0.1f, 1, 0.9f);
                    curves.blueCurve = AnimationCurve.Linear(0, 0, 1, 1);
                }
                BokehFocusEffect bokeh = added as BokehFocusEffect;
                if (bokeh != null)
                    bokeh.spritesOn = size == 2;
            }
            EngineHost.StepFrames(2);
            return 0;
        }

        static Func<long> allocated;

        static long Allocated()
        {
            if (allocated == null)
                allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                    typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
            return allocated();
        }

        // The frames' script allocations in bytes.
        public static int Frames(int count)
        {
            long before = Allocated();
            EngineHost.StepFrames(count);
            return (int)(Allocated() - before);
        }

        public static int Teardown(int unused)
        {
            if (rig != null)
                rig.Dispose();
            rig = null;
            QuadMeshCache.Release();
            return 0;
        }

        // The sprite meshes of a 240 x 160 target: built from nothing each time, or the cached set.
        public static int BuildQuads(int count)
        {
            int meshes = 0;
            for (int i = 0; i < count; i++)
            {
                QuadMeshCache.Release();
                meshes += QuadMeshCache.GetMeshes(240, 160).Length;
            }
            return meshes;
        }

        public static int CachedQuads(int count)
        {
            int meshes = 0;
            for (int i = 0; i < count; i++)
                meshes += QuadMeshCache.GetMeshes(240, 160).Length;
            return meshes;
        }
    }
}
