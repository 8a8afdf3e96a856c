// Attributes that mark script classes, fields and methods for the engine.
using System;

namespace KorvaEngine
{
    // A private field that the engine stores with the script's other fields.
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class SerializeField : Attribute
    {
    }

    // Every private field of the class is stored.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class SerializePrivateVariables : Attribute
    {
    }

    // A stored field that the editor does not show.
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class HideInInspector : Attribute
    {
    }

    // Components the scene object must have for the script class: added with it, and kept while
    // it is there.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class ComponentRequirement : Attribute
    {
        public Type m_Type0;
        public Type m_Type1;
        public Type m_Type2;

        public ComponentRequirement(Type requiredComponent)
        {
            m_Type0 = requiredComponent;
        }

        public ComponentRequirement(Type requiredComponent, Type requiredComponent2)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
        }

        public ComponentRequirement(Type requiredComponent, Type requiredComponent2, Type requiredComponent3)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
            m_Type2 = requiredComponent3;
        }
    }

    // The script class also runs while editing, not only in play.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class RunInEditMode : Attribute
    {
    }

    // A method that remote peers may call by name.
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = true)]
    public sealed class RPC : Attribute
    {
    }

    // The image filter runs before the transparent geometry is drawn.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectOpaque : Attribute
    {
    }

    // The image filter turns high-dynamic-range input into low-dynamic-range output.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectTransformsToLDR : Attribute
    {
    }
}
