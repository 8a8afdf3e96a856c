// Preparing a tween's targets on its first pass and the apply functions that drive them; value
// tweens hand their current value to the step message.
using KorvaEngine;

public partial class Tween
{
    public void PrepareTargets()
    {
        switch (kind)
        {
            case Kinds.Value:
                switch (variant)
                {
                    case Variants.Float: PrepareValueFloat(); applyFunc = DriveValueFloat; break;
                    case Variants.Vector2: PrepareValueVector2(); applyFunc = DriveValueVector2; break;
                    case Variants.Vector3: PrepareValueVector3(); applyFunc = DriveValueVector3; break;
                    case Variants.Color: PrepareValueColor(); applyFunc = DriveValueColor; break;
                    case Variants.Rect: PrepareValueRect(); applyFunc = DriveValueRect; break;
                }
                break;
        }
    }

    public void PrepareValueFloat()
    {
        floats = new float[3];
        if (args.Contains(Keys.From)) floats[0] = (float)args[Keys.From];
        if (args.Contains(Keys.To)) floats[1] = (float)args[Keys.To];
        if (args.Contains(Keys.Speed)) duration = Mathf.Abs(floats[1] - floats[0]) / (float)args[Keys.Speed];
    }

    public void PrepareValueVector2()
    {
        vectors2 = new Vector2[3];
        if (args.Contains(Keys.From)) vectors2[0] = (Vector2)args[Keys.From];
        if (args.Contains(Keys.To)) vectors2[1] = (Vector2)args[Keys.To];
        if (args.Contains(Keys.Speed))
        {
            Vector3 from = new Vector3(vectors2[0].x, vectors2[0].y, 0);
            Vector3 to = new Vector3(vectors2[1].x, vectors2[1].y, 0);
            duration = Mathf.Abs(Vector3.Distance(from, to)) / (float)args[Keys.Speed];
        }
    }

    public void PrepareValueVector3()
    {
        vectors3 = new Vector3[3];
        if (args.Contains(Keys.From)) vectors3[0] = (Vector3)args[Keys.From];
        if (args.Contains(Keys.To)) vectors3[1] = (Vector3)args[Keys.To];
        if (args.Contains(Keys.Speed))
            duration = Mathf.Abs(Vector3.Distance(vectors3[0], vectors3[1])) / (float)args[Keys.Speed];
    }

    public void PrepareValueColor()
    {
        colors = new Color[1, 3];
        if (args.Contains(Keys.From)) colors[0, 0] = (Color)args[Keys.From];
        if (args.Contains(Keys.To)) colors[0, 1] = (Color)args[Keys.To];
    }

    public void PrepareValueRect()
    {
        rects = new Rect[3];
        if (args.Contains(Keys.From)) rects[0] = (Rect)args[Keys.From];
        if (args.Contains(Keys.To)) rects[1] = (Rect)args[Keys.To];
    }

    public void DriveValueFloat()
    {
        floats[2] = easeFunc(floats[0], floats[1], progress);
        args[Keys.OnStepArg] = progress == 1 ? floats[1] : floats[2];
    }

    public void DriveValueVector2()
    {
        Vector2 from = vectors2[0], to = vectors2[1];
        vectors2[2] = new Vector2(easeFunc(from.x, to.x, progress), easeFunc(from.y, to.y, progress));
        args[Keys.OnStepArg] = progress == 1 ? to : vectors2[2];
    }

    public void DriveValueVector3()
    {
        Vector3 from = vectors3[0], to = vectors3[1];
        vectors3[2] = new Vector3(easeFunc(from.x, to.x, progress), easeFunc(from.y, to.y, progress),
                                  easeFunc(from.z, to.z, progress));
        args[Keys.OnStepArg] = progress == 1 ? to : vectors3[2];
    }

    public void DriveValueColor()
    {
        Color from = colors[0, 0], to = colors[0, 1];
        colors[0, 2] = new Color(easeFunc(from.r, to.r, progress), easeFunc(from.g, to.g, progress),
                                 easeFunc(from.b, to.b, progress), easeFunc(from.a, to.a, progress));
        args[Keys.OnStepArg] = progress == 1 ? to : colors[0, 2];
    }

    public void DriveValueRect()
    {
        Rect from = rects[0], to = rects[1];
        rects[2] = new Rect(easeFunc(from.x, to.x, progress), easeFunc(from.y, to.y, progress),
                            easeFunc(from.width, to.width, progress), easeFunc(from.height, to.height, progress));
        args[Keys.OnStepArg] = progress == 1 ? to : rects[2];
    }
}
