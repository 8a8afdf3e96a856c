// The radio groups of every scene, keyed by an integer (by default the instance id of the
// members' parent transform): at most one member of a group is checked.
using System.Collections.Generic;
using KorvaEngine;

public class RadioButtonGroup
{
    public List<object> members = new List<object>();
    public int groupId;

    static List<RadioButtonGroup> allGroups = new List<RadioButtonGroup>();

    public RadioButtonGroup(int id)
    {
        groupId = id;
    }

    // The live groups, in the order they were made.
    public static IList<RadioButtonGroup> AllGroups
    {
        get { return allGroups.AsReadOnly(); }
    }

    public static RadioButtonGroup FindOrCreate(int id)
    {
        for (int i = 0; i < allGroups.Count; ++i)
            if (allGroups[i].groupId == id) return allGroups[i];
        RadioButtonGroup made = new RadioButtonGroup(id);
        allGroups.Add(made);
        return made;
    }

    public static IRadioMember GetChecked(int id)
    {
        for (int i = 0; i < allGroups.Count; ++i)
        {
            if (allGroups[i].groupId != id) continue;
            foreach (object member in allGroups[i].members)
            {
                IRadioMember radio = (IRadioMember)member;
                if (radio.Value) return radio;
            }
            return null;
        }
        return null;
    }

    public static IRadioMember GetChecked(GameObject go)
    {
        return GetChecked(go.transform.GetInstanceID());
    }

    public static void Remove(RadioButtonGroup group)
    {
        allGroups.Remove(group);
    }

    // A member leaves; the group goes with its last member, since parent-keyed groups are new in
    // every loaded scene and would otherwise pile up for as long as the game runs.
    public void Leave(object member)
    {
        members.Remove(member);
        if (members.Count == 0) allGroups.Remove(this);
    }

    // Moves a member from its current group (if any) into the group of the id; answers the new group.
    public static RadioButtonGroup Move(RadioButtonGroup from, object member, int id)
    {
        if (from != null) from.Leave(member);
        RadioButtonGroup to = FindOrCreate(id);
        to.members.Add(member);
        return to;
    }

    // The members other than one, in joining order, taken before any of them changes.
    public object[] OthersThan(object member)
    {
        object[] others = new object[members.Count];
        int n = 0;
        foreach (object m in members)
            if (!ReferenceEquals(m, member)) others[n++] = m;
        System.Array.Resize(ref others, n);
        return others;
    }
}
