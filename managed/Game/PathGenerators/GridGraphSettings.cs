// The texture rules of one grid graph: a texture with one pixel per cell whose red, green and
// blue channels can add penalty to cells, set their height or block them while the grid scans.
// The settings are saved as keyed values; the pixels are read again for every scan.
using System;
using System.Globalization;
using KorvaEngine;
using Pathfinding;

public enum ChannelRole
{
    Ignore = 0,
    AddPenalty = 1,
    SetHeight = 2,
    BlockOrAddPenalty = 3,
}

public class GridGraphSettings : ISettingsPersistence
{
    public Texture2D SourceTexture;   // pixel (x, z) belongs to cell (x, z)
    public float[] ChannelFactors = new float[3];
    public ChannelRole[] ChannelRoles = new ChannelRole[3];
    public Color32[] pixels;          // read by PrepareTexture; never saved
    public bool Enabled;

    // Reads the pixels when a channel is in use; a texture that cannot be read gives a warning
    // and no rules for this scan.
    public void PrepareTexture()
    {
        if (!Enabled || SourceTexture == null)
            return;
        for (int i = 0; i < 3; i++)
        {
            if (ChannelRoles[i] == ChannelRole.Ignore)
                continue;
            try
            {
                pixels = SourceTexture.GetPixels32();
            }
            catch (Exception error)
            {
                Debug.LogWarning(GameLiterals.GridTextureUnreadable + error.Message);
                pixels = null;
            }
            return;
        }
    }

    // The rules of every used channel on one node; cells beyond the texture are left alone.
    public void ApplyTexture(GridGraphNode node, int x, int z)
    {
        if (!Enabled || pixels == null)
            return;
        int width = SourceTexture.width;
        if (x >= width || z >= SourceTexture.height)
            return;
        Color32 colour = pixels[z * width + x];
        if (ChannelRoles[0] != ChannelRole.Ignore)
            ApplyChannel(node, x, z, colour.r, ChannelRoles[0], ChannelFactors[0]);
        if (ChannelRoles[1] != ChannelRole.Ignore)
            ApplyChannel(node, x, z, colour.g, ChannelRoles[1], ChannelFactors[1]);
        if (ChannelRoles[2] != ChannelRole.Ignore)
            ApplyChannel(node, x, z, colour.b, ChannelRoles[2], ChannelFactors[2]);
    }

    public void ApplyChannel(GridGraphNode node, int x, int z, int value, ChannelRole role, float factor)
    {
        switch (role)
        {
        case ChannelRole.AddPenalty:
            node.penalty = unchecked(node.penalty + Mathf.RoundToInt(value * factor));
            break;
        case ChannelRole.SetHeight:
            node.position = new Int3(node.position.x, Mathf.RoundToInt(value * factor * 100f), node.position.z);
            break;
        case ChannelRole.BlockOrAddPenalty:
            if (value == 0)
                node.walkable = false;
            else
                node.penalty = unchecked(node.penalty + Mathf.RoundToInt((value - 1) * factor));
            break;
        }
    }

    public void WriteSettings(PathGraphSerializer serializer)
    {
        serializer.PutObjectRef(GameLiterals.GridTextureKey, SourceTexture);
        serializer.PutSetting(GameLiterals.GridTextureEnabledKey, Enabled);
        for (int i = 0; i < 3; i++)
            serializer.PutSetting(ChannelKey(GameLiterals.GridTextureFactorPrefix, i), ChannelFactors[i]);
        for (int i = 0; i < 3; i++)
            serializer.PutSetting(ChannelKey(GameLiterals.GridTextureRolePrefix, i), (int)ChannelRoles[i]);
    }

    // Missing keys: not enabled, no texture, factors 1, roles Ignore. A stored value of another
    // type fails with an invalid cast.
    public void ReadSettings(PathGraphSerializer serializer)
    {
        Enabled = (bool)serializer.TakeSetting(GameLiterals.GridTextureEnabledKey, typeof(bool), null);
        SourceTexture = (Texture2D)serializer.TakeObjectRef(GameLiterals.GridTextureKey, typeof(Texture2D), null);
        ChannelFactors = new float[3];
        for (int i = 0; i < 3; i++)
            ChannelFactors[i] = (float)serializer.TakeSetting(ChannelKey(GameLiterals.GridTextureFactorPrefix, i),
                                                              typeof(float), 1f);
        ChannelRoles = new ChannelRole[3];
        for (int i = 0; i < 3; i++)
            ChannelRoles[i] = (ChannelRole)(int)serializer.TakeSetting(
                ChannelKey(GameLiterals.GridTextureRolePrefix, i), typeof(int), null);
    }

    static string ChannelKey(string prefix, int channel)
    {
        return prefix + channel.ToString(CultureInfo.InvariantCulture);
    }
}
