// The player's money as a row of eight textured digits on a plate, all made at start from one
// screen-space texture template: right-aligned, a gap before each group of three, a single 0
// below 0 and eight nines from 100000000 on.
using System.Collections.Generic;
using KorvaEngine;

public class MoneyDisplay : MonoBehaviour
{
    public GUITexture plateTemplate;  // after start, the plate
    public Transform[] digits;
    public float[] digitAlphas;
    public Dictionary<string, Texture> digitTextures = new Dictionary<string, Texture>();
    public float plateHeightFraction = 0.12f;  // of the screen height
    public float digitHeightFraction;
    public float digitSpacing = 0.7f;          // digit pitch, in digit widths
    public float groupGap = 0.3f;              // per group of three, in digit widths
    public float digitPixelWidth = 39f;
    public float digitPixelHeight = 56f;
    public float platePixelWidth = 295f;
    public float platePixelHeight = 84f;
    public int digitCount = 8;
    public int shownMoney = -1;
    public float anchorX;                      // 0 to 1 across the screen

    // The largest amount a row of eight digits shows; the counters show eight nines above it.
    public const int Largest = 99999999;
    public static readonly string[] DigitKeys = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" };

    void Start()
    {
        digitHeightFraction = 0.5f * plateHeightFraction;
        digits = new Transform[digitCount];
        for (int i = 0; i < digitCount; i++)
        {
            GUITexture digit = (GUITexture)Object.Instantiate(
                plateTemplate, new Vector3(anchorX, 1.0f, (digitCount - i) + GameSettings.HudDepthBase),
                plateTemplate.transform.rotation);
            digit.enabled = false;
            digits[i] = digit.transform;
        }
        foreach (string digit in DigitKeys)
            digitTextures[digit] = Resources.Load(GameLiterals.DigitTexturePrefix + digit, typeof(Texture)) as Texture;
        plateTemplate = (GUITexture)Object.Instantiate(plateTemplate,
            new Vector3(anchorX, 1.0f, GameSettings.HudDepthBase + 0.5f), plateTemplate.transform.rotation);

        float screenHeight = Screen.height;
        float plateHeight = screenHeight * plateHeightFraction;
        float plateWidth = plateHeight * platePixelWidth / platePixelHeight;
        plateTemplate.pixelInset =
            new Rect(-(plateWidth / platePixelWidth) * 6f, -plateHeight + (plateHeight / platePixelHeight) * 3f,
                     plateWidth, plateHeight);

        float h = screenHeight * digitHeightFraction;
        float w = h * digitPixelWidth / digitPixelHeight;
        float shift = 0f;
        int groups = 0;
        for (int i = digitCount - 1, j = 0; i >= 0; i--, j++)
        {
            if (j > 0 && j % 3 == 0)
            {
                groups++;
                shift = groupGap * groups * w;
            }
            float x = i * w * digitSpacing + 0.25f * w + 2.8f * w - shift;
            digits[i].guiTexture.pixelInset = new Rect(x, -h - 0.2f * plateTemplate.pixelInset.height, w, h);
        }
        digitAlphas = new float[digitCount];
        for (int i = 0; i < digitCount; i++)
            digitAlphas[i] = digits[i].guiTexture.color.a;
    }

    void Update()
    {
        int money = PlayerMoney.Get();
        if (money == shownMoney) return;
        shownMoney = money;
        for (int i = 0; i < digitCount; i++)
            digits[i].guiTexture.enabled = false;
        if (money < 0)
        {
            ShowDigit(digitCount - 1, DigitKeys[0]);
        }
        else if (money <= Largest)
        {
            // The decimal text from its last character leftward, without building the text.
            int slot = digitCount - 1;
            do
            {
                ShowDigit(slot--, DigitKeys[money % 10]);
                money /= 10;
            } while (money > 0 && slot >= 0);
        }
        else
        {
            for (int i = 0; i < digitCount; i++)
                ShowDigit(i, DigitKeys[9]);
        }
    }

    void ShowDigit(int slot, string digit)
    {
        GUITexture texture = digits[slot].guiTexture;
        texture.texture = digitTextures[digit];
        texture.enabled = true;
    }

    public void HideDigits()
    {
        digitAlphas = new float[digitCount];
        for (int i = 0; i < digitCount; i++)
        {
            GUITexture texture = digits[i].guiTexture;
            Color color = texture.color;
            digitAlphas[i] = color.a;
            color.a = 0f;
            texture.color = color;
        }
        plateTemplate.enabled = false;
    }

    public void ShowDigits()
    {
        for (int i = 0; i < digitCount; i++)
        {
            GUITexture texture = digits[i].guiTexture;
            Color color = texture.color;
            color.a = digitAlphas[i];
            texture.color = color;
        }
        plateTemplate.enabled = true;
    }
}
