// Script attributes that the script host reads as data.
using System;
using System.Collections.Generic;

namespace KorvaEngine
{
    internal class AttributeHelperEngine
    {
        // The component types the class and its bases require, most derived first; null when
        // none. A class right below MonoBehaviour with one requirement gives that attribute's
        // three slots as they are (nulls included).
        public static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> list = null;
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                object[] attributes = klass.GetCustomAttributes(typeof(ComponentRequirement), false);
                Type baseType = klass.BaseType;
                if (list == null && attributes.Length == 1 && baseType == typeof(MonoBehaviour))
                {
                    ComponentRequirement only = (ComponentRequirement)attributes[0];
                    return new Type[] { only.m_Type0, only.m_Type1, only.m_Type2 };
                }
                foreach (ComponentRequirement requirement in attributes)
                {
                    if (list == null)
                        list = new List<Type>();
                    if (requirement.m_Type0 != null)
                        list.Add(requirement.m_Type0);
                    if (requirement.m_Type1 != null)
                        list.Add(requirement.m_Type1);
                    if (requirement.m_Type2 != null)
                        list.Add(requirement.m_Type2);
                }
                klass = baseType;
            }
            return list == null ? null : list.ToArray();
        }

        // Whether the class or a base below MonoBehaviour declares the edit-mode attribute.
        public static bool CheckIsEditorScript(Type klass)
        {
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                if (klass.GetCustomAttributes(typeof(RunInEditMode), false).Length > 0)
                    return true;
                klass = klass.BaseType;
            }
            return false;
        }
    }
}
