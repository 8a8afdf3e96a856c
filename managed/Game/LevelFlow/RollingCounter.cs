// The money (or, in the special squad mode, the level score) as a row of bitmap-font digits
// that rolls toward the value in random steps every roll interval, with a two-digit row of the
// campaign points; the display's parent is switched off while a menu is open.
using KorvaEngine;

public class RollingCounter : MonoBehaviour
{
    public const int LargestPoints = 99;

    public SpriteText[] amountDigits = new SpriteText[0];
    public SpriteText[] pointDigits = new SpriteText[0];
    public int targetAmount;
    public int shownAmount;
    public int points;
    public int shownPoints;
    public float rollInterval = 0.01f;
    public float rollCountdown;
    public int smallStepMin = 3;
    public int smallStepMax = 17;
    public int stepMin;
    public int stepMax;
    public bool hiddenByMenu;
    public bool scoreMode;

    void Start()
    {
        points = CampaignProgress.Points;
        ShowPoints(points);
        targetAmount = PlayerMoney.Get();
        string level = Application.loadedLevelName;
        if (level != null && level.Contains(GameLiterals.SpecialSquadModeMarker))
        {
            scoreMode = true;
            targetAmount = LevelScore.Score;
            foreach (SpriteText digit in pointDigits)
                if (digit != null && digit.renderer != null) digit.renderer.enabled = false;
        }
        ShowAmount(targetAmount);
    }

    public void ShowAmount(int amount)
    {
        shownAmount = Mathf.Clamp(amount, 0, MoneyDisplay.Largest);
        WriteRow(amountDigits, shownAmount);
    }

    public void ShowPoints(int value)
    {
        shownPoints = Mathf.Clamp(value, 0, LargestPoints);
        WriteRow(pointDigits, shownPoints);
    }

    void Update()
    {
        if (CampaignProgress.Points != points)
        {
            points = CampaignProgress.Points;
            ShowPoints(points);
        }
        targetAmount = scoreMode ? LevelScore.Score : PlayerMoney.Get();
        if (shownAmount == targetAmount) return;
        if (rollCountdown > 0)
        {
            rollCountdown -= Time.deltaTime;
            return;
        }
        rollCountdown = rollInterval;
        if (shownAmount < targetAmount)
        {
            ChooseSteps(targetAmount - shownAmount, 1);
            shownAmount = Mathf.Min(shownAmount + Random.Range(stepMin, stepMax), targetAmount);
        }
        else
        {
            ChooseSteps(shownAmount - targetAmount, -1);
            shownAmount = Mathf.Max(shownAmount + Random.Range(stepMin, stepMax), targetAmount);
        }
        if (shownAmount < 0)
        {
            HideAll(amountDigits);
            ShowDigit(amountDigits, amountDigits.Length - 1, 0);
        }
        else if (shownAmount <= MoneyDisplay.Largest)
        {
            WriteRow(amountDigits, shownAmount);
        }
        else
        {
            for (int i = 0; i < amountDigits.Length; i++) ShowDigit(amountDigits, i, 9);
        }
    }

    // The step range for a difference d, negated when rolling down.
    void ChooseSteps(int d, int sign)
    {
        if (d <= 1000)
        {
            stepMin = smallStepMin;
            stepMax = smallStepMax;
        }
        else
        {
            stepMin = (int)(d * 0.03f);
            stepMax = (int)(d * 0.09f);
        }
        stepMin *= sign;
        stepMax *= sign;
    }

    public void OnMenuOpened()
    {
        if (hiddenByMenu) return;
        Transform parent = transform.parent;
        if (parent != null) parent.gameObject.SetActiveRecursively(false);
        hiddenByMenu = true;
    }

    public void OnMenuClosed()
    {
        if (!hiddenByMenu) return;
        Transform parent = transform.parent;
        if (parent != null) parent.gameObject.SetActiveRecursively(true);
        hiddenByMenu = false;
    }

    // A value of 0 or more right-aligned: every slot hidden, then its digits from the last slot
    // leftward, without building its text.
    static void WriteRow(SpriteText[] row, int value)
    {
        HideAll(row);
        int slot = row.Length - 1;
        do
        {
            ShowDigit(row, slot--, value % 10);
            value /= 10;
        } while (value > 0 && slot >= 0);
    }

    static void HideAll(SpriteText[] row)
    {
        foreach (SpriteText digit in row)
            if (digit != null) digit.Hide(true);
    }

    static void ShowDigit(SpriteText[] row, int slot, int digit)
    {
        if (slot < 0 || slot >= row.Length || row[slot] == null) return;
        row[slot].SetText(MoneyDisplay.DigitKeys[digit]);
        row[slot].Hide(false);
    }
}
