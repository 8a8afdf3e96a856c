// The timing both short-lived messages share (the picture message and the text message): the fade
// in to a set alpha, the hold a coroutine waits out, the fade out, and the slide in from the left
// to the middle and its hold. The messages keep their timers in their own fields and pass them in;
// a step answers what the message does next with its look, so no delegate runs per frame.
using KorvaEngine;

public static class MessageFade
{
    public enum Next
    {
        Nothing,
        SetColour,        // the fade changed the colour's alpha: show the colour
        HoldThenFadeOut,  // the fade in is over: start the hold, after which fadingOut is set
        Destroy,          // the fade out is over: the message goes
    }

    // One frame of the fade, from the colour shown now; colour is the one to show on SetColour.
    public static Next Step(float dt, Color shown, ref Color colour, ref bool fadingIn, ref bool fadingOut,
                            ref float fadeInTimer, ref float fadeOutTimer, float fadeInTime, float fadeOutTime,
                            float maxAlpha)
    {
        if (fadingIn)
        {
            if (fadeInTimer > 0)
            {
                fadeInTimer -= dt;
                colour = shown;
                if (colour.a >= maxAlpha) return Next.Nothing;
                colour.a = Mathf.Min(colour.a + dt / fadeInTime, maxAlpha);
                return Next.SetColour;
            }
            fadeInTimer = fadeInTime;
            fadingIn = false;
            return Next.HoldThenFadeOut;
        }
        if (!fadingOut) return Next.Nothing;
        if (fadeOutTimer > 0)
        {
            fadeOutTimer -= dt;
            colour = shown;
            if (colour.a <= 0) return Next.Nothing;
            colour.a = Mathf.Max(colour.a - dt / fadeOutTime, 0f);
            return Next.SetColour;
        }
        fadeOutTimer = fadeOutTime;
        fadingOut = false;
        return Next.Destroy;
    }

    // The slide's clock: the delay runs out first, then the progress grows by the speed.
    public static void AdvanceSlide(float dt, ref float delayTimer, ref float slideProgress, float slideSpeed)
    {
        if (delayTimer > 0)
            delayTimer -= dt;
        else
            slideProgress += dt * slideSpeed;
    }

    // While sliding in: the x between the start and the middle, then the middle while the hold
    // runs; when the hold is over the slide turns to going out, from a progress of 0.
    public static float SlideInAndHold(float dt, float startX, float middleX, ref float slideProgress,
                                       ref float slideHoldTimer, ref bool slidingOut)
    {
        if (slideProgress <= 1) return Mathf.Lerp(startX, middleX, slideProgress);
        slideHoldTimer -= dt;
        if (slideHoldTimer <= 0)
        {
            slideProgress = 0;
            slidingOut = true;
        }
        return middleX;
    }
}
