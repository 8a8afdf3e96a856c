// The walk over the game's controls as a player taps them: the mission's HUD with its support
// menu, pause menu, map and briefing, then the way out of a finished mission (results, barracks,
// title, level list and back). Each control is tapped once through the touch path the player's
// window feeds; the step says what the control does, checks that it happened and that the frame
// shows it (the pixels where the effect lies changed), and writes one row of the walk's table
// (screen, control, expected, seen) into walk-table.txt. Every modal screen the walk opens is
// left again by its own control.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Screens
{
    [TestFixture]
    public class ControlWalk
    {
        // A tap of the walk: on which screen, which control ("hud pause", "hud map": the corner
        // buttons; else a scene object's name), what it does, when that has happened, and the
        // object whose place on the screen shows it (looked at before and after the tap).
        sealed class Step
        {
            public string screen, control, expected, shows;
            public Func<bool> done;
            public Action setUp;
        }

        static Step S(string screen, string control, string expected, Func<bool> done, string shows,
                      Action setUp = null)
        {
            return new Step { screen = screen, control = control, expected = expected, done = done, shows = shows,
                              setUp = setUp };
        }

        static InGameMenu Menu()
        {
            GameObject holder = GameObject.Find(GameLiterals.SupportMenuObjectName);
            return holder != null ? holder.GetComponent<InGameMenu>() : null;
        }

        static OverlayPanel Briefing()
        {
            return Object.FindObjectOfType(typeof(OverlayPanel)) as OverlayPanel;
        }

        static MissionController Mission()
        {
            return GameObject.Find(GameLiterals.MissionObjectName).GetComponent<MissionController>();
        }

        static HudButtons Hud()
        {
            return Object.FindObjectOfType(typeof(HudButtons)) as HudButtons;
        }

        static bool OnScreen(string name)
        {
            Rect r;
            return RectOf(name, out r);
        }

        static bool MenuUp()
        {
            return Menu().open && PauseController.IsPaused() && OnScreen("Support Buy Button");
        }

        static bool MenuAway()
        {
            return !Menu().open && !PauseController.IsPaused() && !OnScreen("Support Buy Button") && Hud().buttonsShown;
        }

        static bool BriefingAway()
        {
            return !Briefing().IsShown && !Briefing().Closing && Hud().buttonsShown;
        }

        static string Description()
        {
            return GameObject.Find("Support Description").GetComponent<SpriteText>().Text;
        }

        // The menus' short message on the screen: the one of the number, saying its own text.
        const string MessageShows = "menu message";

        static MenuMessage Message()
        {
            GameObject shown = MenuLabelFactory.Current;
            return shown != null ? shown.GetComponent<MenuMessage>() : null;
        }

        static bool MessageSays(int number)
        {
            MenuMessage message = Message();
            return message != null && message.Alpha() > 0.5f &&
                   message.text == LocalizedText.Get(GameLiterals.MenuMessageKeyPrefix + number) &&
                   message.text.Length > 0;
        }

        // The support menu's own close control.
        const string SupportClose = "Support Close Button";
        static int shortNotices;
        static string described;

        static readonly Step[] MissionSteps = {
            S("mission", "hud pause", "pauses; the support menu slides in over the frozen mission", MenuUp,
              "Support Buy Button"),
            S("support menu", "Pause Menu Button", "opens the pause menu over the support menu",
              () => GameObject.Find("Pause Menu(Clone)") != null, "Pause Close Button"),
            S("pause menu", "Pause Close Button", "closes the pause menu: back to the support menu",
              () => GameObject.Find("Pause Menu(Clone)") == null && Menu().open, "Pause Close Button"),
            S("support menu", EntryPrefix + InGameMenu.MapSupport,
              "selects the map's support: its title and price show",
              () => Menu().selectedIndex >= 0 &&
                    GameObject.Find("Support Title").GetComponent<SpriteText>().Text.Length > 0,
              "Support Title"),
            S("support menu", "Support Buy Button", "with too little money: says the money is short, in a message too",
              () => Menu().open && MenuLabelFactory.Shown.Count > shortNotices && Description() != described &&
                    MessageSays(1),
              MessageShows,
              () =>
              {
                  PlayerMoney.Money = 0;
                  shortNotices = MenuLabelFactory.Shown.Count;
                  described = Description();
              }),
            S("support menu", SupportClose, "closes the menu; the mission runs again", MenuAway, "Support Buy Button"),
            S("mission", "hud map", "shows the briefing's panel with the tactical map",
              () => Briefing().IsShown && Hud().tacticalMap.IsOpen, "Briefing Map"),
            S("map", "Briefing Close Button", "closes the map; the corner buttons come back", BriefingAway,
              "Briefing Map"),
            S("mission", GameLiterals.GeneralButton2Name, "opens the briefing", () => Briefing().IsShown,
              "Briefing Map"),
            S("briefing", GameLiterals.BriefingScriptedButtonName, "closes the briefing and opens the support menu",
              () => BriefingAway() == false && !Briefing().IsShown && MenuUp(), "Support Buy Button"),
            S("support menu", SupportClose, "closes the menu", MenuAway, "Support Buy Button"),
            S("mission", GameLiterals.GeneralButton1Name, "opens the support menu", MenuUp, "Support Buy Button"),
            S("support menu", SupportClose, "closes the menu", MenuAway, "Support Buy Button"),
        };

        static bool Loaded(string scene)
        {
            return Application.loadedLevelName == scene && !Application.isLoadingLevel;
        }

        // --- the barracks' shop ---

        static Transform ShopGroup()
        {
            GameObject group = GameObject.Find(GameLiterals.ShopGroupName);
            return group != null ? group.transform : null;
        }

        static bool ShopShown()
        {
            Transform group = ShopGroup();
            return group != null && group.position == Vector3.zero;
        }

        static BarracksScreen Barracks()
        {
            return Object.FindObjectOfType(typeof(BarracksScreen)) as BarracksScreen;
        }

        static MenuTouchButton Tabs()
        {
            return ShopGroup().GetComponent<MenuTouchButton>();
        }

        static InventoryPanel Shop()
        {
            return GameObject.Find(GameLiterals.ShopObjectName).GetComponent<InventoryPanel>();
        }

        static string TextOf(string name)
        {
            GameObject o = GameObject.Find(name);
            SpriteText text = o != null ? o.GetComponent<SpriteText>() : null;
            return text != null ? text.Text : "";
        }

        static readonly string[] TabNames = { "Equipment Tab Button", "Specialist Tab Button", "Training Tab Button" };

        // The tab of the mode shown is the one pressed, the others are not.
        static bool TabSelected(int mode)
        {
            for (int i = 0; i < TabNames.Length; i++)
            {
                UIPushButton tab = GameObject.Find(TabNames[i]).GetComponent<UIPushButton>();
                if ((tab.ControlState == UIPushButton.ButtonState.Pressed) != (i == mode)) return false;
            }
            return Tabs().Mode == mode;
        }

        // The list's slots: their icons' items, in list order, each slot inside the screen.
        static List<string> ListedItems(out bool allOnScreen)
        {
            List<string> items = new List<string>();
            allOnScreen = true;
            SortedDictionary<float, Transform> rows = new SortedDictionary<float, Transform>();
            foreach (UIListEntryContainer row in Object.FindObjectsOfType(typeof(UIListEntryContainer)))
                if (row.transform.IsChildOf(ShopGroup()) && row.gameObject.active)
                    rows[-row.transform.position.y] = row.transform;
            Camera view = Camera.main;
            foreach (Transform row in rows.Values)
                foreach (string side in new[] { GameLiterals.ShopLeftSlotName, GameLiterals.ShopRightSlotName })
                {
                    Transform slot = row.Find(side);
                    if (slot == null || slot.renderer == null || slot.renderer.sharedMaterial == null) continue;
                    items.Add(InventoryPanel.IconItemName(slot.renderer.sharedMaterial.name, true));
                    Bounds box = slot.collider.bounds;
                    foreach (Vector3 corner in new[] { box.min, box.max })
                    {
                        Vector3 p = view.WorldToScreenPoint(corner);
                        if (p.x < 0 || p.x > Screen.width || p.y < 0 || p.y > Screen.height) allOnScreen = false;
                    }
                }
            return items;
        }

        static bool Lists(int mode, bool mustFit)
        {
            bool fits;
            List<string> items = ListedItems(out fits);
            PlayerPurchasedStuff.ItemType[] types = MenuTouchButton.CategoryTypes(mode);
            if (items.Count != types.Length || (mustFit && !fits)) return false;
            for (int i = 0; i < types.Length; i++)
                if (items[i] != PlayerPurchasedStuff.GetItemName(types[i])) return false;
            return true;
        }

        // No item chosen: the shop's heading and no buy button.
        static bool DetailsCleared()
        {
            return TextOf("Item Title") == LocalizedText.Get(GameLiterals.ShopHeadingKey) &&
                   GameObject.Find("Buy Button").transform.localScale == Vector3.zero;
        }

        // The money line of the briefing or of the shop is on the screen and reads the money.
        static bool MoneyShown(string line)
        {
            return OnScreen(line) && TextOf(line).Contains(GameUtility.GroupThousands(
                PlayerMoney.Money.ToString(System.Globalization.CultureInfo.InvariantCulture)));
        }

        // Another control that takes taps and lies on the screen under a part of this one's rectangle.
        static string Overlapped(string name)
        {
            Rect mine;
            if (!RectOf(name, out mine)) return name + " (off the screen)";
            foreach (UIPushButton other in Object.FindObjectsOfType(typeof(UIPushButton)))
            {
                Rect theirs;
                if (other.gameObject.name == name || other.collider == null ||
                    other.transform.localScale == Vector3.zero || !RectOf(other.gameObject, false, out theirs))
                    continue;
                if (mine.xMin < theirs.xMax && theirs.xMin < mine.xMax && mine.yMin < theirs.yMax &&
                    theirs.yMin < mine.yMax)
                    return other.gameObject.name;
            }
            return null;
        }

        const string ShopSlot = "shop slot ";

        static GameObject Slot(int index)
        {
            int n = 0;
            SortedDictionary<float, Transform> rows = new SortedDictionary<float, Transform>();
            foreach (UIListEntryContainer row in Object.FindObjectsOfType(typeof(UIListEntryContainer)))
                if (row.transform.IsChildOf(ShopGroup()) && row.gameObject.active)
                    rows[-row.transform.position.y] = row.transform;
            foreach (Transform row in rows.Values)
                foreach (string side in new[] { GameLiterals.ShopLeftSlotName, GameLiterals.ShopRightSlotName })
                {
                    Transform slot = row.Find(side);
                    if (slot != null && n++ == index) return slot.gameObject;
                }
            return null;
        }

        static readonly Step[] ShopSteps = {
            S("barracks", "Notice Close", "closes the welcome pop-up",
              () => GameObject.Find("Notice Popup(Clone)") == null, "Notice Close"),
            S("barracks", "Variant 1", "chooses mission 2: its button pressed, its line says what it changes",
              () => Barracks().SelectedMission == 1 &&
                    GameObject.Find("Variant 1").GetComponent<UIPushButton>().ControlState ==
                        UIPushButton.ButtonState.Pressed &&
                    GameObject.Find("Variant 0").GetComponent<UIPushButton>().ControlState ==
                        UIPushButton.ButtonState.Normal &&
                    TextOf(GameLiterals.VariantTextName) == LocalizedText.Get(GameLiterals.VariantKeyPrefix + "2") &&
                    Overlapped(GameLiterals.VariantTextName) == null,
              GameLiterals.VariantTextName),
            S("barracks", "Shop Button", "opens the shop: its tabs, its list and the money show",
              () => ShopShown() && MoneyShown(GameLiterals.ShopMoneyTextName) &&
                    Lists(MenuTouchButton.EquipmentMode, true) && TabSelected(MenuTouchButton.EquipmentMode),
              "Equipment Tab Button", () => PlayerMoney.Money = 12345),
            S("shop", "Specialist Tab Button", "lists the specialists; its tab is the selected one",
              () => Lists(MenuTouchButton.SpecialistMode, true) && TabSelected(MenuTouchButton.SpecialistMode),
              "Specialist Tab Button"),
            S("shop", "Training Tab Button", "lists the training items, all on the screen; its tab is the selected one",
              () => Lists(MenuTouchButton.TrainingMode, true) && TabSelected(MenuTouchButton.TrainingMode),
              "Training Tab Button"),
            S("shop", "Equipment Tab Button", "lists the gear; its tab is the selected one",
              () => Lists(MenuTouchButton.EquipmentMode, true) && TabSelected(MenuTouchButton.EquipmentMode),
              "Equipment Tab Button"),
            S("shop", ShopSlot + "0", "selects the item: its title, price and the buy button show",
              () => TextOf("Item Title") ==
                        LocalizedText.Get(InventoryPanel.LocalizationKey(
                            PlayerPurchasedStuff.GetItemName(MenuTouchButton.CategoryTypes(0)[0]), true)) &&
                    GameObject.Find("Buy Button").transform.localScale == Vector3.one &&
                    Overlapped("Buy Button") == null,
              "Item Title"),
            S("shop", "Buy Button", "with too little money: says the money is short, in a message too; buys nothing",
              () => TextOf("Item Description") == LocalizedText.Get(GameLiterals.ShopNoMoneyKey) &&
                    !PlayerPurchasedStuff.Has(MenuTouchButton.CategoryTypes(0)[0]) && MessageSays(2),
              MessageShows, () => PlayerMoney.Money = 0),
            S("shop", "Specialist Tab Button", "another tab: the details of the item chosen before go",
              () => Lists(MenuTouchButton.SpecialistMode, true) && DetailsCleared(), "Item Title"),
            S("shop", "Shop Back Button",
              "back to the barracks' briefing: the money and the labelled count of items found",
              () => !ShopShown() && MoneyShown(GameLiterals.BarracksMoneyTextName) &&
                    TextOf(GameLiterals.CollectiblesTextName)
                        .StartsWith(LocalizedText.Get(GameLiterals.CollectiblesLabelKey).Replace("{0}", "")) &&
                    Overlapped(GameLiterals.CollectiblesTextName) == null,
              "Shop Back Button"),
        };

        // --- the level list ---

        const string SwipeLeft = "swipe left", SwipeRight = "swipe right";

        static bool PageTitleShows(int page)
        {
            return Loaded(GameLiterals.LevelListSceneName) && SceneNavigator.LevelPage == page &&
                   TextOf(GameLiterals.PageTitleObjectName) ==
                       LocalizedText.Get(GameLiterals.PageTitleKeyPrefix + (page + 1));
        }

        // The tiles show the page's own level numbers.
        static bool TilesNumbered(int page)
        {
            for (int k = 0; k < LevelPageBuilder.SlotsPerPage; k++)
            {
                Transform tile = GameObject.Find(GameLiterals.SlotAnchorPrefix + k).transform.GetChild(0);
                Texture shown = tile.Find(GameLiterals.TileNumberChildName).renderer.material.mainTexture;
                if (shown == null || shown.name != "Number" + (page * LevelPageBuilder.SlotsPerPage + k + 1))
                    return false;
            }
            return true;
        }

        static bool PageTitleCentred()
        {
            Rect r;
            return RectOf(GameLiterals.PageTitleObjectName, out r) && r.width > 0 &&
                   Math.Abs((r.xMin + r.xMax) / 2f - Screen.width / 2f) < 0.05f * Screen.width;
        }

        static readonly Step[] ExitSteps = {
            S("results", "Continue Button", "goes on to the barracks", () => Loaded(GameLiterals.BarracksSceneName),
              "Continue Button"),
            S("barracks", "Leave Button", "leaves to the title (the results' way back)",
              () => Object.FindObjectOfType(typeof(StartupScreen)) != null, "Leave Button"),
            S("title", "Level List Button", "opens the level list, its page title centred",
              () => Loaded(GameLiterals.LevelListSceneName) && PageTitleShows(0) && PageTitleCentred(),
              "Level List Button"),
            S("level list", SwipeLeft, "turns to the next page of levels 11 to 20",
              () => PageTitleShows(1) && PageTitleCentred() && TilesNumbered(1), GameLiterals.PageTitleObjectName),
            S("level list", SwipeRight, "turns back to the first page", () => PageTitleShows(0),
              GameLiterals.PageTitleObjectName),
            S("level list", "Back Button", "back to the title",
              () => Object.FindObjectOfType(typeof(StartupScreen)) != null, "Back Button"),
        };

        // The camera that draws an object: its control's or text's own camera, else the camera
        // that draws its layer and sees it (the main one when it does).
        static Camera CameraOf(GameObject o)
        {
            SpriteRoot sprite = o.GetComponent<SpriteRoot>();
            if (sprite != null && sprite.ViewCamera != null) return sprite.ViewCamera;
            UIPushButton push = o.GetComponent<UIPushButton>();
            if (push != null && push.viewCamera != null) return push.viewCamera;
            SpriteText text = o.GetComponent<SpriteText>();
            if (text != null && text.viewCamera != null) return text.viewCamera;
            Camera best = null;
            foreach (Camera camera in Object.FindObjectsOfType(typeof(Camera)))
            {
                if (!camera.enabled || (EngineHost.CullingMaskOf(camera) & (1 << o.layer)) == 0) continue;
                Vector3 v = camera.WorldToViewportPoint(o.transform.position);
                if (v.z > 0f && v.x >= 0f && v.x <= 1f && v.y >= 0f && v.y <= 1f &&
                    (best == null || camera == Camera.main))
                    best = camera;
            }
            return best ?? Camera.main;
        }

        // The screen rectangle of a shown object's collider (or its middle), inside the screen.
        static bool RectOf(string name, out Rect rect)
        {
            rect = new Rect();
            if (name == MessageShows)
            {
                // The message's box, drawn from the top left, on the screen from the bottom left.
                MenuMessage message = Message();
                if (message == null) return false;
                Rect box = message.ScreenRect();
                rect = Rect.FromMinMax(box.xMin, Screen.height - box.yMax, box.xMax, Screen.height - box.yMin);
                return true;
            }
            bool entry = name.StartsWith(EntryPrefix);
            GameObject o = entry ? Entry(int.Parse(name.Substring(EntryPrefix.Length)))
                         : name.StartsWith(ShopSlot) ? Slot(int.Parse(name.Substring(ShopSlot.Length)))
                         : GameObject.Find(name);
            return RectOf(o, entry, out rect);
        }

        static bool RectOf(GameObject o, bool entry, out Rect rect)
        {
            rect = new Rect();
            if (o == null || !o.active) return false;
            // A list's entries keep the camera they were made with, and the menu's texts name none:
            // the menu's camera draws them.
            GameObject menu = GameObject.Find(GameLiterals.SupportMenuObjectName);
            bool inMenu =
                menu != null && o.GetComponent<UIPushButton>() == null && o.transform.IsChildOf(menu.transform);
            Camera view = entry || inMenu ? CameraOf(GameObject.Find("Support Buy Button")) : CameraOf(o);
            if (view == null) return false;
            Bounds box = o.collider != null ? o.collider.bounds
                       : o.renderer != null ? o.renderer.bounds : new Bounds(o.transform.position, Vector3.one);
            Vector3 centre = box.center, half = box.extents;
            Vector3 a = view.WorldToScreenPoint(centre - half), b = view.WorldToScreenPoint(centre + half);
            rect = Rect.FromMinMax(Math.Min(a.x, b.x), Math.Min(a.y, b.y), Math.Max(a.x, b.x), Math.Max(a.y, b.y));
            Vector3 mid = view.WorldToScreenPoint(centre);
            return mid.z > 0 && mid.x > 0 && mid.x < Screen.width && mid.y > 0 && mid.y < Screen.height;
        }

        // "list entry N": the support list's entry of support N.
        const string EntryPrefix = "list entry ";

        static GameObject Entry(int index)
        {
            foreach (SupportListEntry entry in Object.FindObjectsOfType(typeof(SupportListEntry)))
                if (entry.entryIndex == index) return entry.gameObject;
            return null;
        }

        static Vector2 Corner(Transform clone)
        {
            return new Vector2(clone.position.x * Screen.width, clone.position.y * Screen.height);
        }

        // Where the finger goes: the corner button's middle or the control's on the screen.
        static Vector2 TapPoint(string control)
        {
            if (control == "hud pause") return Corner(Hud().pauseButton);
            if (control == "hud map") return Corner(Hud().mapButton);
            Rect r;
            Assert.IsTrue(RectOf(control, out r), control + " is on the screen");
            return new Vector2(r.xMin + r.width / 2, r.yMin + r.height / 2);
        }

        readonly StringBuilder table = new StringBuilder();
        string folder;
        int frame;

        string Capture(string what)
        {
            string path = Path.Combine(folder, string.Format("walk-{0:D3}-{1}.png", frame++, what.Replace(' ', '-')));
            Assert.IsTrue(EngineHost.CaptureFrame(path), "no frame for " + what);
            return path;
        }

        // Where a place of the screen (pixels from the bottom left, as scripts see it) lies on the
        // device's glass, which the frames and the fingers are on: a device held upright shows the
        // landscape game a quarter turned, clockwise (the screen's top down the glass's right edge)
        // or the other way.
        static Vector2 OnGlass(Vector2 p)
        {
            switch (EngineHost.glassTurn)
            {
                case 1: return new Vector2(p.y, Screen.width - p.x);
                case -1: return new Vector2(Screen.height - p.y, p.x);
                default: return p;
            }
        }

        // A frame's pixel under a place of the screen.
        static Color32 PixelAt(string png, float x, float y)
        {
            Vector2 g = OnGlass(new Vector2(Mathf.Clamp(x, 0, Screen.width - 1), Mathf.Clamp(y, 0, Screen.height - 1)));
            bool turned = EngineHost.glassTurn != 0;
            int w = turned ? Screen.height : Screen.width, h = turned ? Screen.width : Screen.height;
            return EngineHost.PixelOfPng(png, (int)Mathf.Clamp(g.x, 0, w - 1), (int)Mathf.Clamp(g.y, 0, h - 1));
        }

        // A finger at a place of the screen, put on the glass where the device shows that place.
        static void Finger(TouchPhase phase, Vector2 at)
        {
            EngineHost.TouchGlass(0, phase, OnGlass(at));
        }

        // How many of a grid of points in the rectangle differ between the two frames.
        static int Changed(string before, string after, Rect r)
        {
            int changed = 0;
            for (int i = 0; i < 5; i++)
                for (int j = 0; j < 5; j++)
                {
                    float x = r.xMin + (i + 0.5f) * r.width / 5, y = r.yMin + (j + 0.5f) * r.height / 5;
                    Color32 a = PixelAt(before, x, y), b = PixelAt(after, x, y);
                    if (Math.Abs(a.r - b.r) + Math.Abs(a.g - b.g) + Math.Abs(a.b - b.b) > 24) changed++;
                }
            return changed;
        }

        void Take(Step step)
        {
            if (step.setUp != null) step.setUp();
            EngineHost.StepFrames(2);
            Rect before, after;
            bool shownBefore = RectOf(step.shows, out before);
            string first = Capture(step.screen + " before " + step.control);
            if (step.control == SwipeLeft || step.control == SwipeRight)
            {
                // A finger drawn across the middle of the screen, two thirds of its width.
                float from = step.control == SwipeLeft ? 0.83f : 0.17f, to = 1f - from;
                Finger(TouchPhase.Began, new Vector2(from * Screen.width, 0.5f * Screen.height));
                EngineHost.StepFrames(1);
                for (int i = 1; i <= 6; i++)
                {
                    Finger(TouchPhase.Moved,
                           new Vector2((from + (to - from) * i / 6f) * Screen.width, 0.5f * Screen.height));
                    EngineHost.StepFrames(1);
                }
                Finger(TouchPhase.Ended, new Vector2(to * Screen.width, 0.5f * Screen.height));
                EngineHost.StepFrames(1);
            }
            else
            {
                Vector2 at = TapPoint(step.control);
                Finger(TouchPhase.Began, at);
                EngineHost.StepFrames(1);
                Finger(TouchPhase.Ended, at);
                EngineHost.StepFrames(1);
            }
            int waited = 0;
            for (; waited < 30 * 8 && !step.done(); waited++) EngineHost.StepFrames(1);
            EngineHost.StepFrames(10);
            bool happened = step.done();
            string then = Capture(step.screen + " after " + step.control);
            bool shownAfter = RectOf(step.shows, out after);
            int changed =
                (shownBefore ? Changed(first, then, before) : 0) + (shownAfter ? Changed(first, then, after) : 0);
            string seen = happened ? (changed > 0 ? "yes: " + changed + " points changed where it shows"
                                                  : "happened, but the frame did not change there")
                                   : "no";
            table.AppendFormat("| {0} | {1} | {2} | {3} | {4} |\n", step.screen, step.control, step.expected, seen,
                               Path.GetFileName(then));
            Assert.IsTrue(happened, step.screen + ": " + step.control + " " + step.expected);
            Assert.That(changed, Is.GreaterThan(0), step.screen + ": " + step.control + " changes the frame");
        }

        // A modal screen hides the mission where its panel's art lies and lets it through only dimmed
        // elsewhere: the frame is the same under the panel (away from its rim) with the mission drawn
        // behind it and without, and around the panel no point is brighter with the mission than the
        // dimming sheet lets through (a quarter of it), not even the GUI elements the main camera draws
        // over its scene (the rank badges, the health bars and the mission's banner) nor the
        // mission's messages.
        void CheckModal(string panel)
        {
            Rect r;
            Assert.IsTrue(RectOf(panel, out r), panel + " on the screen");
            // Where a screen held upright crops the panel, the part on the screen.
            r = Rect.FromMinMax(Math.Max(r.xMin, 0), Math.Max(r.yMin, 0), Math.Min(r.xMax, Screen.width),
                                Math.Min(r.yMax, Screen.height));
            Rect inner = Rect.FromMinMax(r.xMin + 0.1f * r.width, r.yMin + 0.1f * r.height, r.xMax - 0.1f * r.width,
                                         r.yMax - 0.1f * r.height);
            // Stand-ins for rank badges in the battle the panel leaves showing round it: the
            // mission's banner made a badge's size, beside each side of the panel with room there.
            List<Vector2> badges = new List<Vector2>();
            float midX = (r.xMin + r.xMax) / 2, midY = (r.yMin + r.yMax) / 2;
            if (r.xMin > 24) badges.Add(new Vector2(r.xMin / 2, midY));
            if (Screen.width - r.xMax > 24) badges.Add(new Vector2((r.xMax + Screen.width) / 2, midY));
            if (r.yMin > 24) badges.Add(new Vector2(midX, r.yMin / 2));
            if (Screen.height - r.yMax > 24) badges.Add(new Vector2(midX, (r.yMax + Screen.height) / 2));
            List<GameObject> shown = new List<GameObject>();
            foreach (Vector2 at in badges)
            {
                GameObject badge = (GameObject)Object.Instantiate(Mission().DefeatPrefab);
                badge.transform.position = new Vector3(at.x / Screen.width, at.y / Screen.height, 1000f);
                badge.guiTexture.pixelInset = new Rect(-8, -8, 16, 16);
                shown.Add(badge);
            }
            // And one of the mission's messages (a hint popup's label, as the mission's first
            // messages stand when the briefing opens over them) in the panel's middle.
            HintPopup hints = GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<HintPopup>();
            Vector3 anchor = GameObject.FindGameObjectWithTag(GameLiterals.HudAnchorTag).transform.position;
            GameObject message = (GameObject)Object.Instantiate(hints.mainPrefab, anchor + HintPopup.CopyOffset,
                                                                hints.mainPrefab.transform.rotation);
            message.GetComponent<WorldToScreenFollower>().screenPosition = new Vector3(midX, midY, 0);
            SpriteText words = message.GetComponent<SpriteText>();
            words.SetText("Objective ahead");
            words.Color = Color.white;
            shown.Add(message);
            EngineHost.StepFrames(2);
            Camera overlay = words.ViewCamera;
            Vector3 low = overlay.WorldToScreenPoint(message.renderer.bounds.min);
            Vector3 high = overlay.WorldToScreenPoint(message.renderer.bounds.max);
            Rect letters = Rect.FromMinMax(Math.Min(low.x, high.x), Math.Min(low.y, high.y), Math.Max(low.x, high.x),
                                           Math.Max(low.y, high.y));
            string with = Capture(panel + " over the mission");
            Camera main = Camera.main;
            int mask = EngineHost.CullingMaskOf(main);
            // Only the battle goes: the dimming sheets stay, whichever camera draws them.
            main.cullingMask = 1 << LayerMask.NameToLayer(GameLiterals.DimmerLayer);
            message.SetActiveRecursively(false);
            EngineHost.StepFrames(2);
            string without = Capture(panel + " without the mission");
            main.cullingMask = mask;
            foreach (GameObject badge in shown) Object.Destroy(badge);
            EngineHost.StepFrames(2);
            int differing = 0;
            for (int i = 0; i < 12; i++)
                for (int j = 0; j < 12; j++)
                {
                    float x = inner.xMin + (i + 0.5f) * inner.width / 12;
                    float y = inner.yMin + (j + 0.5f) * inner.height / 12;
                    Color32 a = PixelAt(with, x, y), b = PixelAt(without, x, y);
                    if (a.r != b.r || a.g != b.g || a.b != b.b) differing++;
                }
            int lettersShown = 0;
            for (int i = 0; i < 16; i++)
                for (int j = 0; j < 4; j++)
                {
                    float x = letters.xMin + (i + 0.5f) * letters.width / 16;
                    float y = letters.yMin + (j + 0.5f) * letters.height / 4;
                    Color32 a = PixelAt(with, x, y), b = PixelAt(without, x, y);
                    if (a.r != b.r || a.g != b.g || a.b != b.b) lettersShown++;
                }
            // The sheet leaves a quarter of the mission's light; 5-6-5 colour adds a step of 8.
            const int Dimmed = 255 / 4 + 8;
            List<Vector2> points = new List<Vector2>(badges);
            for (int i = 0; i < 24; i++)
                for (int j = 0; j < 16; j++)
                    points.Add(new Vector2((i + 0.5f) * Screen.width / 24, (j + 0.5f) * Screen.height / 16));
            int around = 0, bright = 0;
            foreach (Vector2 point in points)
            {
                int x = (int)point.x, y = (int)point.y;
                if (x >= r.xMin && x <= r.xMax && y >= r.yMin && y <= r.yMax) continue;
                around++;
                Color32 a = PixelAt(with, x, y), b = PixelAt(without, x, y);
                if (Math.Abs(a.r - b.r) > Dimmed || Math.Abs(a.g - b.g) > Dimmed || Math.Abs(a.b - b.b) > Dimmed)
                    bright++;
            }
            table.AppendFormat("| {0} | (the panel) | opaque, the mission dimmed around it | {1} of 144 points under " +
                                   "it differ with the mission behind it, {2} of {3} around it (badges among them) " +
                                   "undimmed, {5} of 64 of a message's over it | {4} |\n",
                               panel, differing, bright, around, Path.GetFileName(with), lettersShown);
            Assert.That(letters.width, Is.GreaterThan(10f), panel + ": the message's letters laid out");
            Assert.AreEqual(0, lettersShown, panel + ": points of a mission's message over it");
            Assert.AreEqual(0, differing, panel + ": points under it that change with the mission behind it");
            Assert.AreEqual(0, bright, panel + ": points around it where the mission shows undimmed");
        }

        // The modal screens whose panels the walk looks under, by the tap that opens them.
        static readonly Dictionary<string, string> ModalOf = new Dictionary<string, string> {
            { "mission hud pause", "Support Panel" },
            { "support menu Pause Menu Button", "Pause Panel" },
            { "mission hud map", BriefingBack },
            { "mission " + GameLiterals.GeneralButton2Name, BriefingBack },
        };

        const string BriefingBack = "Briefing Back";

        static void OpenMission()
        {
            PauseController.Resume();
            SceneNavigator.TutorialActive = false;
            SceneNavigator.ReplayMode = false;
            LevelStats.Reset();
            LevelStats.DirectStart = 1;
            SoldierStorage.Roster = null;
            ItemPriceList.Build();
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.MissionScenePrefix + "01"));
            EngineHost.StepFrames(90);
            // The briefing the mission opens with is closed as the player closes it.
            OverlayPanel briefing = Briefing();
            for (int i = 0; i < 60 && briefing != null && briefing.Opening; i++) EngineHost.StepFrames(1);
            if (briefing != null && briefing.IsShown)
            {
                Vector2 at = TapPoint("Briefing Close Button");
                Finger(TouchPhase.Began, at);
                EngineHost.StepFrames(1);
                Finger(TouchPhase.Ended, at);
                for (int i = 0; i < 90 && !BriefingAway(); i++) EngineHost.StepFrames(1);
            }
            // The squad deploys where the player first taps the open ground.
            Vector2 ground = new Vector2(0.6f * Screen.width, 0.4f * Screen.height);
            Finger(TouchPhase.Began, ground);
            EngineHost.StepFrames(1);
            Finger(TouchPhase.Ended, ground);
            for (int i = 0; i < 150 && !LevelStats.SquadDeployed; i++) EngineHost.StepFrames(1);
            // The banner a lost mission shows, over the battle as the modal screens must not be.
            Object.Instantiate(Mission().DefeatPrefab);
            EngineHost.StepFrames(10);
        }

        [Test]
        public void EveryControlDoesWhatItSaysAndTheFrameShowsIt()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the screens are in the bundle run");
            folder = Environment.GetEnvironmentVariable("KORVA_SCREEN_WALK_DIR");
            Assert.IsNotNull(folder, "KORVA_SCREEN_WALK_DIR names no folder");
            Directory.CreateDirectory(folder);
            // The game is played sideways: a device held upright shows it turned on its glass.
            string turn = Environment.GetEnvironmentVariable("KORVA_CONTROL_WALK_GLASS_TURN") ?? "0";
            Assert.AreEqual(int.Parse(turn), EngineHost.glassTurn, "the glass's turn");
            Assert.That(Screen.width, Is.GreaterThan(Screen.height), "the game's screen is landscape");
            table.AppendFormat("walk on {0} x {1}, glass turn {2}\n| screen | control | expected | seen | frame |\n",
                               Screen.width, Screen.height, EngineHost.glassTurn);
            try
            {
                OpenMission();
                foreach (Step step in MissionSteps)
                {
                    Take(step);
                    string modal;
                    if (ModalOf.TryGetValue(step.screen + " " + step.control, out modal)) CheckModal(modal);
                }
                // A lost first mission, its results as the mission leaves them, on a save whose
                // scripted first level is done (the title's level list is open).
                PauseController.Resume();
                SceneNavigator.TutorialCompleted = true;
                LevelStats.Reset();
                SceneNavigator.CurrentLevel = 1;
                Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.ResultsSceneName));
                EngineHost.StepFrames(60);
                foreach (Step step in ExitSteps)
                {
                    Take(step);
                    EngineHost.StepFrames(30);
                    if (step.control != "Continue Button") continue;
                    foreach (Step shop in ShopSteps)
                    {
                        Take(shop);
                        EngineHost.StepFrames(10);
                    }
                }
            }
            finally
            {
                File.WriteAllText(Path.Combine(folder, "walk-table.txt"), table.ToString());
            }
        }
    }
}
