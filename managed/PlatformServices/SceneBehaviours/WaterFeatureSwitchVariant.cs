// The feature switch under a second name, for scenes that place both.
public class WaterFeatureSwitchVariant : WaterFeatureSwitch
{
}
