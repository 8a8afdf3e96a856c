// What a radio group asks of its members: their checked value and their object's name.
public interface IRadioMember
{
    // Setting it behaves as SetChecked with the value.
    bool Value { get; set; }

    string name { get; set; }
}
