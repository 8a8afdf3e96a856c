// The reward exchange's code forms: the installation id sent at registration, the scrambled
// eight-character display form of the own seven-digit code, its decoding and the check of a
// typed friend's code. The tables are settings, the same in every installation.
using System;
using System.Security.Cryptography;
using System.Text;
using System.Text.RegularExpressions;
using KorvaEngine;

public static class RewardCodes
{
    // Where the five requests go (the parameter follows): the settings' addresses; a test points
    // them at its own server.
    public static string RegisterAddress = GameLiterals.RewardRegisterAddress;
    public static string RegisterAgainAddress = GameLiterals.RewardRegisterAgainAddress;
    public static string BonusAddress = GameLiterals.RewardBonusAddress;
    public static string RedeemedAddress = GameLiterals.RewardRedeemedAddress;
    public static string RedeemAddress = GameLiterals.RewardRedeemAddress;

    // The seven hexadecimal digits of an own code, anchored so that nothing else rides along.
    public static readonly Regex CodePattern = new Regex(GameLiterals.RewardCodePattern, RegexOptions.CultureInvariant);
    static readonly int Modulus =
        int.Parse(GameLiterals.RewardCheckModulus, System.Globalization.CultureInfo.InvariantCulture);

    // 32 lower-case hexadecimal digits: the MD5 digest of the text's UTF-8 bytes.
    public static string InstallationId(string text)
    {
        using (MD5 md5 = MD5.Create())
        {
            byte[] digest = md5.ComputeHash(Encoding.UTF8.GetBytes(text));
            StringBuilder hex = new StringBuilder(32);
            foreach (byte b in digest)
                hex.Append(b.ToString("x2"));
            return hex.ToString().PadLeft(32, '0');
        }
    }

    public static string NewInstallationId()
    {
        return InstallationId(DateTime.Now.ToString() + Guid.NewGuid().ToString());
    }

    static int Hex(char c)
    {
        return Convert.ToInt32(c.ToString(), 16);
    }

    public static char CheckCharacter(string code)
    {
        long value = Convert.ToInt64(code, 16);
        return "0123456789abcdef"[(int)(value % Modulus)];
    }

    // Its own inverse: the positions of each pair change places.
    static string Rearrange(string text)
    {
        char[] c = text.ToCharArray();
        foreach (string pair in GameLiterals.RewardRearrangement.Split(','))
        {
            int a = pair[0] - '0', b = pair[2] - '0';
            char t = c[a];
            c[a] = c[b];
            c[b] = t;
        }
        return new string(c);
    }

    // The check character in front, rearranged, upper case, then every pair's first character
    // replaced by its second, in table order.
    public static string DisplayCode(string code)
    {
        string text = Rearrange(CheckCharacter(code) + code).ToUpperInvariant();
        foreach (string pair in GameLiterals.RewardSubstitution.Split(','))
            text = text.Replace(pair[0], pair[1]);
        return text;
    }

    // The eight characters back to check character and code: lower case, each pair reversed in
    // the same table order, rearranged.
    public static string Decode(string shown)
    {
        string text = shown.ToLowerInvariant();
        foreach (string pair in GameLiterals.RewardSubstitution.Split(','))
            text = text.Replace(pair[1], pair[0]);
        return Rearrange(text);
    }

    // The friend's seven digits, or null when the typed text is no valid code.
    public static string FriendCode(string typed)
    {
        if (typed == null || typed.Length != 8) return null;
        string decoded = Decode(typed);
        string code = decoded.Substring(1);
        if (!CodePattern.IsMatch(code) || "0123456789abcdef".IndexOf(decoded[0]) < 0) return null;
        return Hex(decoded[0]) == Convert.ToInt64(code, 16) % Modulus ? code : null;
    }

    public static bool IsValidEnteredCode(string typed)
    {
        return FriendCode(typed) != null;
    }

    // Takes the server's answer to the own-code bonus query: true only for the first grant. The
    // title's watcher and the reward screen may both be waiting on the same answer; whichever
    // comes second finds the bonus received and pays nothing.
    public static bool TakeOwnBonusAnswer(WWW request)
    {
        if (SessionOptions.OwnCodeBonusReceived || request.error != null ||
            request.text != GameLiterals.RewardYesAnswer)
            return false;
        SessionOptions.OwnCodeBonusReceived = true;
        return true;
    }
}
