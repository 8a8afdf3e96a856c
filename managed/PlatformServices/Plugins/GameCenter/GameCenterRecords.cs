// The records the Game Center service's list answers decode into: players, scores,
// leaderboards, achievements and achievement descriptions. A member that is absent leaves its
// field at the zero value; a bool that is not a JSON boolean, or a number or date whose text does
// not convert, fails the whole answer (FormatException), so that no partial list is delivered.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;

namespace PlatformServices
{
    static class GameCenterMembers
    {
        static readonly DateTime s_Epoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);

        public static string Text(Hashtable json, string member)
        {
            return json[member] as string;
        }

        public static bool Flag(Hashtable json, string member)
        {
            object value = json[member];
            if (value == null && !json.ContainsKey(member)) return false;
            if (!(value is bool)) throw Bad(member, value);
            return (bool)value;
        }

        // A number's text form, or a string holding a number.
        static string NumberText(Hashtable json, string member)
        {
            object value = json[member];
            if (value is string) return (string)value;
            if (value is double) return ((double)value).ToString("R", CultureInfo.InvariantCulture);
            throw Bad(member, value);
        }

        delegate bool Parser<T>(string text, out T value);

        // A number's text form converted by parse; absent: the zero value; anything else fails.
        static T Number<T>(Hashtable json, string member, Parser<T> parse)
        {
            T result = default(T);
            if (json.ContainsKey(member) && !parse(NumberText(json, member), out result))
                throw Bad(member, json[member]);
            return result;
        }

        // A whole number below 1e15 prints as its plain digits (the round-trip form takes an
        // exponent only from there on), so parsing its text gives the number itself: such a
        // member is read without making the text, which cost more than the rest of a record.
        const double kPlainDigitsLimit = 1e15;

        static bool PlainWhole(object value, out double whole)
        {
            whole = value is double ? (double)value : 0;
            return value is double && whole == Math.Floor(whole) && Math.Abs(whole) < kPlainDigitsLimit;
        }

        public static int Int32(Hashtable json, string member)
        {
            object found = json[member];
            double whole;
            if (PlainWhole(found, out whole))
            {
                if (whole < int.MinValue || whole > int.MaxValue) throw Bad(member, found);
                return (int)whole;
            }
            return Number(json, member,
                          (string text, out int value) =>
                              int.TryParse(text, NumberStyles.Integer, CultureInfo.InvariantCulture, out value));
        }

        public static long Int64(Hashtable json, string member)
        {
            object found = json[member];
            double whole;
            if (PlainWhole(found, out whole)) return (long)whole;
            return Number(json, member,
                          (string text, out long value) =>
                              long.TryParse(text, NumberStyles.Integer, CultureInfo.InvariantCulture, out value));
        }

        public static double Decimal(Hashtable json, string member)
        {
            return Number(json, member,
                          (string text, out double value) =>
                              double.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out value));
        }

        // Seconds since 1970 UTC, fractions kept to the tick.
        public static DateTime Date(Hashtable json, string member)
        {
            if (!json.ContainsKey(member)) return new DateTime();
            double seconds = Decimal(json, member);
            try
            {
                return s_Epoch.AddTicks(checked((long)Math.Round(seconds * TimeSpan.TicksPerSecond)));
            }
            catch (Exception)
            {
                throw Bad(member, json[member]);
            }
        }

        public static List<T> List<T>(string text, Func<Hashtable, T> build)
        {
            ArrayList array = JsonTextParser.DecodeList(text);
            if (array == null) throw new FormatException("The answer is not a JSON array: " + Clip(text));
            List<T> list = new List<T>(array.Count);
            foreach (object element in array)
            {
                Hashtable json = element as Hashtable;
                if (json == null) throw new FormatException("An element of the answer is not a JSON object");
                list.Add(build(json));
            }
            return list;
        }

        static FormatException Bad(string member, object value)
        {
            return new FormatException("The member \"" + member + "\" cannot be read from " +
                                       (value == null ? "null" : value.ToString()));
        }

        static string Clip(string text)
        {
            if (text == null) return "null";
            return text.Length <= 80 ? text : text.Substring(0, 80) + "...";
        }

        public static string Stamp(DateTime date)
        {
            return date.ToString("yyyy-MM-dd'T'HH:mm:ss.FFFFFFF'Z'", CultureInfo.InvariantCulture);
        }
    }

    public class GameCenterPlayer
    {
        public string playerId;
        public string alias;
        public bool isFriend;

        public GameCenterPlayer(Hashtable json)
        {
            playerId = GameCenterMembers.Text(json, "playerId");
            alias = GameCenterMembers.Text(json, "alias");
            isFriend = GameCenterMembers.Flag(json, "isFriend");
        }

        public static List<GameCenterPlayer> ListFromJson(string text)
        {
            return GameCenterMembers.List(text, json => new GameCenterPlayer(json));
        }

        public override string ToString()
        {
            return string.Format("<Player> playerId: {0}, alias: {1}, isFriend: {2}", playerId, alias, isFriend);
        }
    }

    public class GameCenterScore
    {
        public const string UnknownAlias = GameLiterals.GameCenterUnknownAlias;

        public string category;
        public string formattedValue;
        public long value;
        public string playerId;
        public string alias;
        public bool isFriend;
        public int rank;
        public int maxRange;
        public DateTime date;

        public GameCenterScore(Hashtable json)
        {
            category = GameCenterMembers.Text(json, "category");
            formattedValue = GameCenterMembers.Text(json, "formattedValue");
            value = GameCenterMembers.Int64(json, "value");
            playerId = GameCenterMembers.Text(json, "playerId");
            alias = json.ContainsKey("alias") ? GameCenterMembers.Text(json, "alias") : UnknownAlias;
            isFriend = GameCenterMembers.Flag(json, "isFriend");
            rank = GameCenterMembers.Int32(json, "rank");
            maxRange = GameCenterMembers.Int32(json, "maxRange");
            date = GameCenterMembers.Date(json, "date");
        }

        public static List<GameCenterScore> ListFromJson(string text)
        {
            return GameCenterMembers.List(text, json => new GameCenterScore(json));
        }

        public override string ToString()
        {
            return string.Format(
                "<Score> category: {0}, formattedValue: {1}, date: {2}, rank: {3}, alias: {4}, maxRange: {5}", category,
                formattedValue, GameCenterMembers.Stamp(date), rank, alias, maxRange);
        }
    }

    public class GameCenterLeaderboard
    {
        public string category;
        public string title;

        public GameCenterLeaderboard(string category, string title)
        {
            this.category = category;
            this.title = title;
        }

        // Member name = title, member value = leaderboard id, in the decoded object's order.
        public static List<GameCenterLeaderboard> ListFromJson(string text)
        {
            Hashtable json = JsonTextParser.DecodeDictionary(text);
            if (json == null) throw new FormatException("The leaderboard answer is not a JSON object");
            List<GameCenterLeaderboard> list = new List<GameCenterLeaderboard>(json.Count);
            foreach (DictionaryEntry member in json)
                list.Add(new GameCenterLeaderboard(member.Value as string, (string)member.Key));
            return list;
        }

        public override string ToString()
        {
            return string.Format("<Leaderboard> category: {0}, title: {1}", category, title);
        }
    }

    public class GameCenterAchievement
    {
        public string identifier;
        public bool hidden;
        public bool completed;
        public float percentComplete;
        public DateTime lastReportedDate;

        public GameCenterAchievement(Hashtable json)
        {
            identifier = GameCenterMembers.Text(json, "identifier");
            hidden = GameCenterMembers.Flag(json, "hidden");
            completed = GameCenterMembers.Flag(json, "completed");
            percentComplete = (float)GameCenterMembers.Decimal(json, "percentComplete");
            lastReportedDate = GameCenterMembers.Date(json, "lastReportedDate");
        }

        public static List<GameCenterAchievement> ListFromJson(string text)
        {
            return GameCenterMembers.List(text, json => new GameCenterAchievement(json));
        }

        public override string ToString()
        {
            return string.Format(
                "<Achievement> identifier: {0}, hidden: {1}, completed: {2}, percentComplete: {3}, lastReported: {4}",
                identifier, hidden, completed, percentComplete.ToString(CultureInfo.InvariantCulture),
                GameCenterMembers.Stamp(lastReportedDate));
        }
    }

    public class GameCenterAchievementMetadata
    {
        public string identifier;
        public string achievedDescription;
        public string unachievedDescription;
        public bool hidden;
        public int maximumPoints;
        public string title;

        public GameCenterAchievementMetadata(Hashtable json)
        {
            identifier = GameCenterMembers.Text(json, "identifier");
            achievedDescription = GameCenterMembers.Text(json, "achievedDescription");
            unachievedDescription = GameCenterMembers.Text(json, "unachievedDescription");
            hidden = GameCenterMembers.Flag(json, "hidden");
            maximumPoints = GameCenterMembers.Int32(json, "maximumPoints");
            title = GameCenterMembers.Text(json, "title");
        }

        public static List<GameCenterAchievementMetadata> ListFromJson(string text)
        {
            return GameCenterMembers.List(text, json => new GameCenterAchievementMetadata(json));
        }

        public override string ToString()
        {
            return string.Format(
                "<AchievementMetadata> identifier: {0}, hidden: {1}, maximumPoints: {2}, title: {3}, achievedDescription: {4}, unachievedDescription: {5}",
                identifier, hidden, maximumPoints, title, achievedDescription, unachievedDescription);
        }
    }
}
