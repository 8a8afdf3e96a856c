// Picks the language code of the game's texts from the device's system language.
using KorvaEngine;

public static class LanguageSettings
{
    public const string LanguageCodeA = GameLiterals.LanguageCodeA;  // the default
    public const string LanguageCodeB = GameLiterals.LanguageCodeB;
    public const string LanguageCodeC = GameLiterals.LanguageCodeC;
    public const string LanguageCodeD = GameLiterals.LanguageCodeD;
    public const string LanguageCodeE = GameLiterals.LanguageCodeE;
    public const string LanguageCodeF = GameLiterals.LanguageCodeF;  // the language with its own font

    public static string GetLanguage()
    {
        switch ((int)Application.systemLanguage)
        {
            case 14: return LanguageCodeB;
            case 15: return LanguageCodeC;
            case 21: return LanguageCodeD;
            case 34: return LanguageCodeE;
            case 6: return LanguageCodeF;
            default: return LanguageCodeA;
        }
    }
}
