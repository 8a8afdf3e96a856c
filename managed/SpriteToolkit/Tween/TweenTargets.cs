// Preparing a tween's targets on its first pass: the kind and variant pick a preparation, which
// reads the start from the host and the end from the table into the working arrays, and the
// apply function that drives them.
using KorvaEngine;

public partial class Tween
{
    delegate bool Preparation();

    // False when nothing can be driven: the tween has then been retired (or, for a kind and
    // variant no preparation knows, is retired here) and must not run.
    public bool PrepareTargets()
    {
        Preparation prepare;
        ApplyDelegate apply;
        if (!SelectTarget(out prepare, out apply))
        {
            Debug.LogError(Messages.UnknownKind + ": " + kind + " " + variant);
            Retire();
            return false;
        }
        if (!prepare()) return false;
        applyFunc = apply;
        return true;
    }

    bool SelectTarget(out Preparation prepare, out ApplyDelegate apply)
    {
        prepare = null;
        apply = null;
        switch (kind)
        {
            case Kinds.Value:
                switch (variant)
                {
                    case Variants.Float: prepare = PrepareValueFloat; apply = DriveValueFloat; break;
                    case Variants.Vector2: prepare = PrepareValueVector2; apply = DriveValueVector2; break;
                    case Variants.Vector3: prepare = PrepareValueVector3; apply = DriveValueVector3; break;
                    case Variants.Color: prepare = PrepareValueColor; apply = DriveValueColor; break;
                    case Variants.Rect: prepare = PrepareValueRect; apply = DriveValueRect; break;
                }
                break;
            case Kinds.Color:
                if (variant == Variants.To) { prepare = PrepareColor; apply = DriveColor; }
                break;
            case Kinds.Audio:
                if (variant == Variants.To) { prepare = PrepareAudio; apply = DriveAudio; }
                break;
            case Kinds.Move:
                if (variant == Variants.To && args.Contains(Keys.Path))
                {
                    prepare = PrepareMovePath;
                    apply = DriveMovePath;
                }
                else if (variant == Variants.To) { prepare = PrepareMoveTo; apply = DriveMoveTo; }
                else if (variant == Variants.Add || variant == Variants.By)
                {
                    prepare = PrepareMoveBy;
                    apply = DriveMoveBy;
                }
                break;
            case Kinds.Scale:
                switch (variant)
                {
                    case Variants.To: prepare = PrepareScaleTo; apply = DriveScale; break;
                    case Variants.By: prepare = PrepareScaleBy; apply = DriveScale; break;
                    case Variants.Add: prepare = PrepareScaleAdd; apply = DriveScale; break;
                }
                break;
            case Kinds.Rotate:
                switch (variant)
                {
                    case Variants.To: prepare = PrepareRotateTo; apply = DriveRotateTo; break;
                    case Variants.Add: prepare = PrepareRotateAdd; apply = DriveRotateBy; break;
                    case Variants.By: prepare = PrepareRotateBy; apply = DriveRotateBy; break;
                }
                break;
            case Kinds.Shake:
                switch (variant)
                {
                    case Variants.Position: prepare = PrepareShakePosition; apply = DriveShakePosition; break;
                    case Variants.Scale: prepare = PrepareShakeScale; apply = DriveShakeScale; break;
                    case Variants.Rotation: prepare = PrepareShakeRotation; apply = DriveShakeRotation; break;
                }
                break;
            case Kinds.Punch:
                switch (variant)
                {
                    case Variants.Position: prepare = PreparePunchPosition; apply = DrivePunchPosition; break;
                    case Variants.Rotation: prepare = PreparePunchRotation; apply = DrivePunchRotation; break;
                    case Variants.Scale: prepare = PreparePunchScale; apply = DrivePunchScale; break;
                }
                break;
            case Kinds.Look:
                if (variant == Variants.To) { prepare = PrepareLook; apply = DriveLook; }
                break;
            case Kinds.PlayClip:
                prepare = PreparePlayClip;
                apply = DrivePlayClip;
                break;
        }
        return prepare != null;
    }

    // Speed rule: a duration from the distance to go.
    void DurationFromSpeed(float distance)
    {
        if (args.Contains(Keys.Speed)) duration = Mathf.Abs(distance) / (float)args[Keys.Speed];
    }

    public bool PrepareValueFloat()
    {
        floats = new float[3];
        if (args.Contains(Keys.From)) floats[0] = (float)args[Keys.From];
        if (args.Contains(Keys.To)) floats[1] = (float)args[Keys.To];
        DurationFromSpeed(floats[1] - floats[0]);
        return true;
    }

    public bool PrepareValueVector2()
    {
        vectors2 = new Vector2[3];
        if (args.Contains(Keys.From)) vectors2[0] = (Vector2)args[Keys.From];
        if (args.Contains(Keys.To)) vectors2[1] = (Vector2)args[Keys.To];
        DurationFromSpeed(Vector3.Distance(new Vector3(vectors2[0].x, vectors2[0].y, 0),
                                           new Vector3(vectors2[1].x, vectors2[1].y, 0)));
        return true;
    }

    public bool PrepareValueVector3()
    {
        vectors3 = new Vector3[3];
        if (args.Contains(Keys.From)) vectors3[0] = (Vector3)args[Keys.From];
        if (args.Contains(Keys.To)) vectors3[1] = (Vector3)args[Keys.To];
        DurationFromSpeed(Vector3.Distance(vectors3[0], vectors3[1]));
        return true;
    }

    public bool PrepareValueColor()
    {
        colors = new Color[1, 3];
        if (args.Contains(Keys.From)) colors[0, 0] = (Color)args[Keys.From];
        if (args.Contains(Keys.To)) colors[0, 1] = (Color)args[Keys.To];
        return true;
    }

    public bool PrepareValueRect()
    {
        rects = new Rect[3];
        if (args.Contains(Keys.From)) rects[0] = (Rect)args[Keys.From];
        if (args.Contains(Keys.To)) rects[1] = (Rect)args[Keys.To];
        return true;
    }

    public bool PrepareColor()
    {
        GUITexture guiTexture = GetComponent<GUITexture>();
        GUIText guiText = GetComponent<GUIText>();
        Renderer holder = GetComponent<Renderer>();
        Light lamp = GetComponent<Light>();
        if (guiTexture != null)
        {
            colors = new Color[1, 3];
            colors[0, 0] = colors[0, 1] = guiTexture.color;
        }
        else if (guiText != null)
        {
            colors = new Color[1, 3];
            colors[0, 0] = colors[0, 1] = guiText.material.color;
        }
        else if (holder != null)
        {
            Material[] materials = holder.materials;
            colors = new Color[materials.Length, 3];
            string property = ColorPropertyName(colorProperty);
            for (int i = 0; i < materials.Length; ++i)
                colors[i, 0] = colors[i, 1] = materials[i].GetColor(property);
        }
        else if (lamp != null)
        {
            colors = new Color[1, 3];
            colors[0, 0] = colors[0, 1] = lamp.color;
        }
        else
        {
            colors = new Color[1, 3];
        }
        for (int i = 0; i < colors.GetLength(0); ++i)
        {
            colors[i, 1] = ColorFromKeys(args, colors[i, 1]);
            if (args.Contains(Keys.Amount))
                colors[i, 1].a = (float)args[Keys.Amount];
            else if (args.Contains(Keys.Alpha))
                colors[i, 1].a = (float)args[Keys.Alpha];
        }
        return true;
    }

    public bool PrepareAudio()
    {
        AudioSource source =
            args.Contains(Keys.SoundSource) ? (AudioSource)args[Keys.SoundSource] : GetComponent<AudioSource>();
        if (source == null)
        {
            Debug.LogError(Messages.NoAudioSource);
            Retire();
            return false;
        }
        audioSource = source;
        vectors2 = new Vector2[3];
        vectors2[0] = vectors2[1] = new Vector2(source.volume, source.pitch);
        if (args.Contains(Keys.Volume)) vectors2[1].x = (float)args[Keys.Volume];
        if (args.Contains(Keys.Pitch)) vectors2[1].y = (float)args[Keys.Pitch];
        return true;
    }

    public bool PreparePlayClip()
    {
        AudioSource source =
            args.Contains(Keys.SoundSource) ? (AudioSource)args[Keys.SoundSource] : GetComponent<AudioSource>();
        if (source == null)
        {
            source = gameObject.AddComponent<AudioSource>();
            source.playOnAwake = false;
        }
        audioSource = source;
        source.clip = (AudioClip)args[Keys.Clip];
        if (args.Contains(Keys.Pitch)) source.pitch = (float)args[Keys.Pitch];
        if (args.Contains(Keys.Volume)) source.volume = (float)args[Keys.Volume];
        duration = source.clip.length / source.pitch;
        return true;
    }

    // The end from a main key that is a Transform (read by `fromTransform`) or a Vector3, else
    // from whichever of x, y and z are present, each through `component`.
    delegate float Component3(float start, float given);

    Vector3 EndFrom(string mainKey, Vector3 start, System.Func<Transform, Vector3> fromTransform, Component3 component)
    {
        Vector3 end = start;
        if (args.Contains(mainKey))
        {
            object main = args[mainKey];
            if (main is Transform) end = fromTransform((Transform)main);
            else if (main is Vector3) end = (Vector3)main;
            return end;
        }
        if (args.Contains(Keys.X)) end.x = component(start.x, (float)args[Keys.X]);
        if (args.Contains(Keys.Y)) end.y = component(start.y, (float)args[Keys.Y]);
        if (args.Contains(Keys.Z)) end.z = component(start.z, (float)args[Keys.Z]);
        return end;
    }

    // The end of a relative kind: `amount` combined with the start, else the present x, y, z.
    Vector3 EndByAmount(Vector3 start, Component3 component)
    {
        Vector3 end = start;
        if (args.Contains(Keys.Amount))
        {
            Vector3 amount = (Vector3)args[Keys.Amount];
            return new Vector3(component(start.x, amount.x), component(start.y, amount.y),
                               component(start.z, amount.z));
        }
        if (args.Contains(Keys.X)) end.x = component(start.x, (float)args[Keys.X]);
        if (args.Contains(Keys.Y)) end.y = component(start.y, (float)args[Keys.Y]);
        if (args.Contains(Keys.Z)) end.z = component(start.z, (float)args[Keys.Z]);
        return end;
    }

    static float Replace(float start, float given) { return given; }
    static float Add(float start, float given) { return start + given; }
    static float Multiply(float start, float given) { return start * given; }
    static float AddTurns(float start, float given) { return start + 360 * given; }

    void FacePathEnd()
    {
        if (args.Contains(Keys.FacePath) && (bool)args[Keys.FacePath]) args[Keys.LookAt] = vectors3[1];
    }

    void ShortestTurn()
    {
        vectors3[1] =
            new Vector3(AngleLerp(vectors3[0].x, vectors3[1].x, 1), AngleLerp(vectors3[0].y, vectors3[1].y, 1),
                        AngleLerp(vectors3[0].z, vectors3[1].z, 1));
    }

    public bool PrepareMoveTo()
    {
        vectors3 = new Vector3[3];
        vectors3[0] = useLocal ? transform.localPosition : transform.position;
        vectors3[1] = EndFrom(Keys.Position, vectors3[0], t => t.position, Replace);
        FacePathEnd();
        DurationFromSpeed(Vector3.Distance(vectors3[0], vectors3[1]));
        return true;
    }

    public bool PrepareMoveBy()
    {
        vectors3 = new Vector3[5];
        vectors3[0] = vectors3[3] = transform.position;
        vectors3[4] = transform.eulerAngles;
        vectors3[1] = EndByAmount(vectors3[0], Add);
        FacePathEnd();
        DurationFromSpeed(Vector3.Distance(vectors3[0], vectors3[1]));
        return true;
    }

    public bool PrepareScaleTo()
    {
        vectors3 = new Vector3[3];
        vectors3[0] = transform.localScale;
        vectors3[1] = EndFrom(Keys.Scale, vectors3[0], t => t.localScale, Replace);
        DurationFromSpeed(Vector3.Distance(vectors3[0], vectors3[1]));
        return true;
    }

    public bool PrepareScaleBy()
    {
        vectors3 = new Vector3[3];
        vectors3[0] = transform.localScale;
        vectors3[1] = EndByAmount(vectors3[0], Multiply);
        DurationFromSpeed(Vector3.Distance(vectors3[0], vectors3[1]));
        return true;
    }

    public bool PrepareScaleAdd()
    {
        vectors3 = new Vector3[3];
        vectors3[0] = transform.localScale;
        vectors3[1] = EndByAmount(vectors3[0], Add);
        DurationFromSpeed(Vector3.Distance(vectors3[0], vectors3[1]));
        return true;
    }

    public bool PrepareRotateTo()
    {
        vectors3 = new Vector3[3];
        vectors3[0] = useLocal ? transform.localEulerAngles : transform.eulerAngles;
        vectors3[1] = EndFrom(Keys.Rotation, vectors3[0], t => t.eulerAngles, Replace);
        ShortestTurn();
        DurationFromSpeed(Vector3.Distance(vectors3[0], vectors3[1]));
        return true;
    }

    public bool PrepareRotateAdd()
    {
        vectors3 = new Vector3[4];
        vectors3[0] = vectors3[3] = transform.eulerAngles;
        vectors3[1] = EndByAmount(vectors3[0], Add);
        DurationFromSpeed(Vector3.Distance(vectors3[0], vectors3[1]));
        return true;
    }

    public bool PrepareRotateBy()
    {
        vectors3 = new Vector3[4];
        vectors3[0] = vectors3[3] = transform.eulerAngles;
        vectors3[1] = EndByAmount(vectors3[0], AddTurns);
        DurationFromSpeed(Vector3.Distance(vectors3[0], vectors3[1]));
        return true;
    }

    Vector3 Amplitude()
    {
        return EndByAmount(Vector3.zero, Replace);
    }

    public bool PrepareShakePosition()
    {
        vectors3 = new Vector3[4];
        vectors3[0] = transform.position;
        vectors3[1] = Amplitude();
        vectors3[3] = transform.eulerAngles;
        return true;
    }

    public bool PrepareShakeScale()
    {
        vectors3 = new Vector3[3];
        vectors3[0] = transform.localScale;
        vectors3[1] = Amplitude();
        return true;
    }

    public bool PrepareShakeRotation()
    {
        vectors3 = new Vector3[3];
        vectors3[0] = transform.eulerAngles;
        vectors3[1] = Amplitude();
        return true;
    }

    public bool PreparePunchPosition()
    {
        vectors3 = new Vector3[5];
        vectors3[0] = transform.position;
        vectors3[1] = Amplitude();
        vectors3[3] = Vector3.zero;
        vectors3[4] = transform.eulerAngles;
        return true;
    }

    public bool PreparePunchRotation()
    {
        vectors3 = new Vector3[4];
        vectors3[0] = transform.eulerAngles;
        vectors3[1] = Amplitude();
        vectors3[3] = Vector3.zero;
        return true;
    }

    public bool PreparePunchScale()
    {
        vectors3 = new Vector3[3];
        vectors3[0] = transform.localScale;
        vectors3[1] = Amplitude();
        return true;
    }

    public bool PrepareLook()
    {
        vectors3 = new Vector3[3];
        vectors3[0] = vectors3[1] = transform.eulerAngles;
        if (!args.Contains(Keys.LookAt))
        {
            Debug.LogError(Messages.LookTargetRequired);
            Retire();
            return false;
        }
        Vector3 up = UpVector(args);
        object target = args[Keys.LookAt];
        if (target is Transform) transform.LookAt((Transform)target, up);
        else if (target is Vector3) transform.LookAt((Vector3)target, up);
        vectors3[1] = transform.eulerAngles;
        transform.eulerAngles = vectors3[0];
        if (args.Contains(Keys.Axis)) vectors3[1] = RestrictToAxis(vectors3[1], vectors3[0], args[Keys.Axis] as string);
        ShortestTurn();
        DurationFromSpeed(Vector3.Distance(vectors3[0], vectors3[1]));
        return true;
    }

    public bool PrepareMovePath()
    {
        Vector3[] points;
        Vector3[] given = args[Keys.Path] as Vector3[];
        if (given != null)
        {
            points = (Vector3[])given.Clone();
        }
        else
        {
            Transform[] marks = (Transform[])args[Keys.Path];
            points = new Vector3[marks.Length];
            for (int i = 0; i < marks.Length; ++i) points[i] = marks[i].position;
        }
        // An empty path has no point to go to either (and would fail at the first index).
        if (points.Length < 2)
        {
            Debug.LogError(Messages.PathTooShort);
            Retire();
            return false;
        }
        bool fromCurrent = !(args.Contains(Keys.FromCurrent) && !(bool)args[Keys.FromCurrent]);
        bool prepend = transform.position != points[0] && fromCurrent;
        int n = points.Length + (prepend ? 3 : 2);
        vectors3 = new Vector3[n];
        if (prepend)
        {
            vectors3[1] = transform.position;
            System.Array.Copy(points, 0, vectors3, 2, points.Length);
        }
        else
        {
            System.Array.Copy(points, 0, vectors3, 1, points.Length);
        }
        vectors3[0] = vectors3[1] + (vectors3[1] - vectors3[2]);
        vectors3[n - 1] = vectors3[n - 2] + (vectors3[n - 2] - vectors3[n - 3]);
        if (vectors3[1] == vectors3[n - 2])
        {
            Vector3[] loop = (Vector3[])vectors3.Clone();
            loop[0] = loop[n - 3];
            loop[n - 1] = loop[2];
            vectors3 = loop;
        }
        path = new CatmullRomPath(vectors3);
        if (args.Contains(Keys.Speed)) duration = CurveLength(vectors3) / (float)args[Keys.Speed];
        return true;
    }
}
