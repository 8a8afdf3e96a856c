// The apply functions: each step eases the working arrays for the current progress and writes
// the result to the host (its transform, colours, audio source) or, for value tweens, to the
// step message's argument.
using KorvaEngine;

public partial class Tween
{
    Vector3 Ease3(Vector3 from, Vector3 to)
    {
        return new Vector3(easeFunc(from.x, to.x, progress), easeFunc(from.y, to.y, progress),
                           easeFunc(from.z, to.z, progress));
    }

    Color Ease4(Color from, Color to)
    {
        return new Color(easeFunc(from.r, to.r, progress), easeFunc(from.g, to.g, progress),
                         easeFunc(from.b, to.b, progress), easeFunc(from.a, to.a, progress));
    }

    public void DriveValueFloat()
    {
        floats[2] = easeFunc(floats[0], floats[1], progress);
        SetStepArgument(progress == 1 ? floats[1] : floats[2]);
    }

    public void DriveValueVector2()
    {
        Vector2 from = vectors2[0], to = vectors2[1];
        vectors2[2] = new Vector2(easeFunc(from.x, to.x, progress), easeFunc(from.y, to.y, progress));
        SetStepArgument(progress == 1 ? to : vectors2[2]);
    }

    public void DriveValueVector3()
    {
        vectors3[2] = Ease3(vectors3[0], vectors3[1]);
        SetStepArgument(progress == 1 ? vectors3[1] : vectors3[2]);
    }

    public void DriveValueColor()
    {
        colors[0, 2] = Ease4(colors[0, 0], colors[0, 1]);
        SetStepArgument(progress == 1 ? colors[0, 1] : colors[0, 2]);
    }

    public void DriveValueRect()
    {
        Rect from = rects[0], to = rects[1];
        rects[2] = new Rect(easeFunc(from.x, to.x, progress), easeFunc(from.y, to.y, progress),
                            easeFunc(from.width, to.width, progress), easeFunc(from.height, to.height, progress));
        SetStepArgument(progress == 1 ? to : rects[2]);
    }

    void WritePosition(Vector3 position)
    {
        if (useLocal) transform.localPosition = position;
        else transform.position = position;
    }

    void WriteRotation(Quaternion rotation)
    {
        if (useLocal) transform.localRotation = rotation;
        else transform.rotation = rotation;
    }

    // Physics hand-over: the step moved the transform; the rigidbody is asked to make the move.
    void HandOverMove()
    {
        stepEnd = transform.position;
        if (!usesPhysics) return;
        transform.position = stepStart;
        rigidbody.MovePosition(stepEnd);
    }

    void HandOverRotation()
    {
        stepEnd = transform.eulerAngles;
        if (!usesPhysics) return;
        transform.eulerAngles = stepStart;
        rigidbody.MoveRotation(Quaternion.Euler(stepEnd));
    }

    public void DriveMoveTo()
    {
        stepStart = transform.position;
        vectors3[2] = Ease3(vectors3[0], vectors3[1]);
        WritePosition(vectors3[2]);
        if (progress == 1) WritePosition(vectors3[1]);
        HandOverMove();
    }

    // Translations in the orientation the object had when the tween began, while a look target
    // keeps turning it.
    void TranslateFacing(Vector3 offset, int facingIndex)
    {
        bool facing = HasLookAt();
        Vector3 angles = transform.eulerAngles;
        if (facing) transform.eulerAngles = vectors3[facingIndex];
        transform.Translate(offset, coordSpace);
        if (facing) transform.eulerAngles = angles;
    }

    public void DriveMoveBy()
    {
        stepStart = transform.position;
        vectors3[2] = Ease3(vectors3[0], vectors3[1]);
        TranslateFacing(vectors3[2] - vectors3[3], 4);
        vectors3[3] = vectors3[2];
        HandOverMove();
    }

    public void DriveMovePath()
    {
        stepStart = transform.position;
        float t = easeFunc(0, 1, progress);
        WritePosition(path.PointAt(Mathf.Clamp(t, 0, 1)));
        if (args.Contains(Keys.FacePath) && (bool)args[Keys.FacePath])
        {
            float lead = args.Contains(Keys.FaceLead) ? (float)args[Keys.FaceLead] : DefaultSettings.faceLead;
            float ahead = easeFunc(0, 1, Mathf.Min(1, progress + lead));
            SetLookAt(path.PointAt(Mathf.Clamp(ahead, 0, 1)));
        }
        HandOverMove();
    }

    public void DriveScale()
    {
        vectors3[2] = Ease3(vectors3[0], vectors3[1]);
        transform.localScale = vectors3[2];
        if (progress == 1) transform.localScale = vectors3[1];
    }

    public void DriveRotateTo()
    {
        stepStart = transform.eulerAngles;
        vectors3[2] = Ease3(vectors3[0], vectors3[1]);
        WriteRotation(Quaternion.Euler(vectors3[2]));
        if (progress == 1) WriteRotation(Quaternion.Euler(vectors3[1]));
        HandOverRotation();
    }

    public void DriveRotateBy()
    {
        stepStart = transform.eulerAngles;
        vectors3[2] = Ease3(vectors3[0], vectors3[1]);
        transform.Rotate(vectors3[2] - vectors3[3], coordSpace);
        vectors3[3] = vectors3[2];
        HandOverRotation();
    }

    public void DriveLook()
    {
        vectors3[2] = Ease3(vectors3[0], vectors3[1]);
        transform.rotation = Quaternion.Euler(vectors3[2]);
    }

    public void DriveAudio()
    {
        Vector2 from = vectors2[0], to = vectors2[1];
        vectors2[2] = new Vector2(easeFunc(from.x, to.x, progress), easeFunc(from.y, to.y, progress));
        audioSource.volume = vectors2[2].x;
        audioSource.pitch = vectors2[2].y;
        if (progress == 1)
        {
            audioSource.volume = to.x;
            audioSource.pitch = to.y;
        }
    }

    public void DrivePlayClip()
    {
    }

    public void DriveColor()
    {
        int rows = colors.GetLength(0);
        for (int i = 0; i < rows; ++i) colors[i, 2] = Ease4(colors[i, 0], colors[i, 1]);
        WriteColors(2);
        if (progress == 1) WriteColors(1);
    }

    // The shader property names, by value, so that a step builds no text.
    static readonly string[] kColorPropertyNames = System.Enum.GetNames(typeof(ColorProperty));

    static string ColorPropertyName(ColorProperty property)
    {
        int index = (int)property;
        return index >= 0 && index < kColorPropertyNames.Length ? kColorPropertyNames[index] : property.ToString();
    }

    // Writes column `column` of the colour rows to the first holder the host has.
    void WriteColors(int column)
    {
        GUITexture guiTexture = GetComponent<GUITexture>();
        if (guiTexture != null)
        {
            guiTexture.color = colors[0, column];
            return;
        }
        GUIText guiText = GetComponent<GUIText>();
        if (guiText != null)
        {
            guiText.material.color = colors[0, column];
            return;
        }
        Renderer holder = GetComponent<Renderer>();
        if (holder != null)
        {
            // The material list is read once per write, not once per row.
            Material[] materials = holder.materials;
            string property = ColorPropertyName(colorProperty);
            int rows = Mathf.Min(colors.GetLength(0), materials.Length);
            for (int i = 0; i < rows; ++i) materials[i].SetColor(property, colors[i, column]);
            return;
        }
        Light lamp = GetComponent<Light>();
        if (lamp != null) lamp.color = colors[0, column];
    }

    Vector3 ShakeOffset()
    {
        float d = 1 - progress;
        Vector3 amplitude = vectors3[1];
        return new Vector3(KorvaEngine.Random.Range(-amplitude.x * d, amplitude.x * d),
                           KorvaEngine.Random.Range(-amplitude.y * d, amplitude.y * d),
                           KorvaEngine.Random.Range(-amplitude.z * d, amplitude.z * d));
    }

    public void DriveShakePosition()
    {
        stepStart = transform.position;
        bool facing = HasLookAt();
        Vector3 angles = transform.eulerAngles;
        if (facing) transform.eulerAngles = vectors3[3];
        transform.position = vectors3[0];
        vectors3[2] = ShakeOffset();
        transform.Translate(vectors3[2], coordSpace);
        if (facing) transform.eulerAngles = angles;
        HandOverMove();
    }

    public void DriveShakeScale()
    {
        transform.localScale = vectors3[0];
        vectors3[2] = ShakeOffset();
        transform.localScale = vectors3[0] + vectors3[2];
    }

    public void DriveShakeRotation()
    {
        stepStart = transform.eulerAngles;
        transform.eulerAngles = vectors3[0];
        vectors3[2] = ShakeOffset();
        transform.Rotate(vectors3[2], coordSpace);
        HandOverRotation();
    }

    // The signed punch curve per component; a zero amplitude keeps the component as it is.
    void PunchOffset()
    {
        Vector3 amplitude = vectors3[1], offset = vectors3[2];
        for (int c = 0; c < 3; ++c)
        {
            if (amplitude[c] > 0) offset[c] = PunchCurve(amplitude[c], progress);
            else if (amplitude[c] < 0) offset[c] = -PunchCurve(Mathf.Abs(amplitude[c]), progress);
        }
        vectors3[2] = offset;
    }

    public void DrivePunchPosition()
    {
        stepStart = transform.position;
        PunchOffset();
        TranslateFacing(vectors3[2] - vectors3[3], 4);
        vectors3[3] = vectors3[2];
        HandOverMove();
    }

    public void DrivePunchRotation()
    {
        stepStart = transform.eulerAngles;
        PunchOffset();
        transform.Rotate(vectors3[2] - vectors3[3], coordSpace);
        vectors3[3] = vectors3[2];
        HandOverRotation();
    }

    public void DrivePunchScale()
    {
        PunchOffset();
        transform.localScale = vectors3[0] + vectors3[2];
    }
}
