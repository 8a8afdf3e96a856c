// The model's objects: achievements and their descriptions, leaderboards, scores and users.
using System;

namespace KorvaEngine.SocialPlatforms
{
    public class Achievement : IAchievement
    {
        internal const string kDefaultID = "unknownachievement";

        private string m_Id;
        private bool m_Completed;
        private bool m_Hidden;
        private DateTime m_LastReportedDate;
        private double m_PercentCompleted;

        public Achievement(string id, double percentCompleted, bool completed, bool hidden,
                           DateTime lastReportedDate)
        {
            m_Id = id;
            m_PercentCompleted = percentCompleted;
            m_Completed = completed;
            m_Hidden = hidden;
            m_LastReportedDate = lastReportedDate;
        }

        public Achievement(string id, double percent)
            : this(id, percent, false, false, DateTime.MinValue)
        {
        }

        public Achievement() : this(kDefaultID, 0.0)
        {
        }

        public string id { get { return m_Id; } set { m_Id = value; } }
        public double percentCompleted
        {
            get { return m_PercentCompleted; }
            set { m_PercentCompleted = value; }
        }
        public bool completed { get { return m_Completed; } }
        public bool hidden { get { return m_Hidden; } }
        public DateTime lastReportedDate { get { return m_LastReportedDate; } }

        public override string ToString()
        {
            return m_Id + " - " + m_PercentCompleted + " - " + m_Completed + " - " + m_Hidden +
                   " - " + m_LastReportedDate;
        }
    }

    public class AchievementDescription : IAchievementDescription
    {
        private string m_Title;
        private Texture2D m_Image;
        private string m_AchievedDescription;
        private string m_UnachievedDescription;
        private string m_Id;
        private bool m_Hidden;
        private int m_Points;

        public AchievementDescription(string id, string title, Texture2D image,
                                      string achievedDescription, string unachievedDescription,
                                      bool hidden, int points)
        {
            m_Id = id;
            m_Title = title;
            m_Image = image;
            m_AchievedDescription = achievedDescription;
            m_UnachievedDescription = unachievedDescription;
            m_Hidden = hidden;
            m_Points = points;
        }

        public string id { get { return m_Id; } set { m_Id = value; } }
        public string title { get { return m_Title; } }
        public Texture2D image { get { return m_Image; } }
        public string achievedDescription { get { return m_AchievedDescription; } }
        public string unachievedDescription { get { return m_UnachievedDescription; } }
        public bool hidden { get { return m_Hidden; } }
        public int points { get { return m_Points; } }

        public void SetImage(Texture2D image)
        {
            m_Image = image;
        }

        public override string ToString()
        {
            return m_Id + " - " + m_Title + " - " + m_AchievedDescription + " - " +
                   m_UnachievedDescription + " - " + m_Points + " - " + m_Hidden;
        }
    }

    public class Score : IScore
    {
        private string m_FormattedValue;
        private string m_UserID;
        private string m_LeaderboardID;
        private DateTime m_Date;
        private int m_Rank;
        private long m_Value;

        public Score(string leaderboardID, long value)
            : this(leaderboardID, value, UserProfile.kDefaultID, DateTime.Now, "", -1)
        {
        }

        public Score(string leaderboardID, long value, string userID, DateTime date,
                     string formattedValue, int rank)
        {
            m_LeaderboardID = leaderboardID;
            m_Value = value;
            m_UserID = userID;
            m_Date = date;
            m_FormattedValue = formattedValue;
            m_Rank = rank;
        }

        public string leaderboardID
        {
            get { return m_LeaderboardID; }
            set { m_LeaderboardID = value; }
        }
        public long value { get { return m_Value; } set { m_Value = value; } }
        public string userID { get { return m_UserID; } }
        public DateTime date { get { return m_Date; } }
        public string formattedValue { get { return m_FormattedValue; } }
        public int rank { get { return m_Rank; } }

        public override string ToString()
        {
            return "Rank: '" + m_Rank + "' Value: '" + m_Value + "' Category: '" +
                   m_LeaderboardID + "' PlayerID: '" + m_UserID + "' Date: '" + m_Date + "'";
        }
    }

    public class Leaderboard : ILeaderboard
    {
        internal const string kDefaultID = "unknownleaderboard";

        private IScore m_LocalUserScore;
        private IScore[] m_Scores;
        private string m_Title;
        private string[] m_UserIDs;
        private string m_Id;
        private bool m_Loading;
        private uint m_MaxRange;
        private int m_UserScope;
        private Range m_Range;
        private int m_TimeScope;

        public Leaderboard()
        {
            m_Id = kDefaultID;
            m_Title = kDefaultID;
            m_Range = new Range(1, 10);
            m_UserScope = 0;
            m_TimeScope = 2;
            m_Loading = false;
            m_LocalUserScore = new Score(m_Id, 0);
            m_MaxRange = 0;
            m_Scores = new IScore[0];
            m_UserIDs = new string[0];
        }

        public string id { get { return m_Id; } set { m_Id = value; } }
        public int userScope { get { return m_UserScope; } set { m_UserScope = value; } }
        public Range range { get { return m_Range; } set { m_Range = value; } }
        public int timeScope { get { return m_TimeScope; } set { m_TimeScope = value; } }
        public bool loading { get { return m_Loading; } }
        public IScore localUserScore { get { return m_LocalUserScore; } }
        public uint maxRange { get { return m_MaxRange; } }
        public IScore[] scores { get { return m_Scores; } }
        public string title { get { return m_Title; } }

        public void SetLocalUserScore(IScore score)
        {
            m_LocalUserScore = score;
        }

        public void SetMaxRange(uint maxRange)
        {
            m_MaxRange = maxRange;
        }

        public void SetScores(IScore[] scores)
        {
            m_Scores = scores;
        }

        public void SetTitle(string title)
        {
            m_Title = title;
        }

        public string[] GetUserFilter()
        {
            return m_UserIDs;
        }

        public override string ToString()
        {
            return "ID: '" + m_Id + "' Title: '" + m_Title + "' Loading: '" + m_Loading +
                   "' Range: [" + m_Range.from + "," + m_Range.count + "] MaxRange: '" +
                   m_MaxRange + "' Scores: '" + m_Scores.Length + "' UserScope: '" + m_UserScope +
                   "' TimeScope: '" + m_TimeScope + "' UserFilter: '" + m_UserIDs.Length + "'";
        }
    }

    public class UserProfile : IUserProfile
    {
        internal const string kDefaultID = "0";
        internal const string kDefaultName = "Uninitialized";

        protected string m_UserName;
        protected string m_ID;
        protected Texture2D m_Image;
        protected bool m_IsFriend;
        protected int m_State;

        public UserProfile()
        {
            m_UserName = kDefaultName;
            m_ID = kDefaultID;
            m_IsFriend = false;
            m_State = 3;
            m_Image = new Texture2D(32, 32);
        }

        public UserProfile(string name, string id, bool friend, int state, Texture2D image)
        {
            m_UserName = name;
            m_ID = id;
            m_IsFriend = friend;
            m_State = state;
            m_Image = image;
        }

        public string userName { get { return m_UserName; } }
        public string id { get { return m_ID; } }
        public bool isFriend { get { return m_IsFriend; } }
        public int state { get { return m_State; } }
        public Texture2D image { get { return m_Image; } }

        public void SetUserName(string name)
        {
            m_UserName = name;
        }

        public void SetUserID(string id)
        {
            m_ID = id;
        }

        public void SetImage(Texture2D image)
        {
            m_Image = image;
        }

        public override string ToString()
        {
            return m_ID + " - " + m_UserName + " - " + m_IsFriend + " - " + m_State;
        }
    }

    public class LocalUser : UserProfile, ILocalUser
    {
        private IUserProfile[] m_Friends;
        private bool m_Authenticated;
        private bool m_Underage;

        public LocalUser()
        {
            m_Friends = new IUserProfile[0];
            m_Authenticated = false;
            m_Underage = false;
        }

        public IUserProfile[] friends { get { return m_Friends; } }
        public bool authenticated { get { return m_Authenticated; } }
        public bool underage { get { return m_Underage; } }

        public void SetFriends(IUserProfile[] friends)
        {
            m_Friends = friends;
        }

        public void SetAuthenticated(bool value)
        {
            m_Authenticated = value;
        }

        public void SetUnderage(bool value)
        {
            m_Underage = value;
        }
    }
}
