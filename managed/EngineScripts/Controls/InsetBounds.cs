// The box a joystick's knob may move in: the lower and upper corner of its pixel inset.
using System;
using KorvaEngine;

[Serializable]
public class InsetBounds
{
    public Vector2 min;
    public Vector2 max;
}
