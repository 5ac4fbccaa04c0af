#include "shell/LocalNotificationScheduler.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "shell/GlobalLocalNotificationScheduler.h"
#include "tests/shell/ShellTest.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <cstdlib>
#include <set>

namespace {

using services::LocalNotification;
using TimePoint = std::chrono::system_clock::time_point;

// 2024-01-01 is a Monday; the tests run in UTC.
TimePoint At(int dayOfJanuary2024, int hour) {
    std::tm t{};
    // The tm fields count years from 1900 and months from 0, so At(4, 15) is January 4, 2024,
    // 15:00.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 0;
    t.tm_mday = dayOfJanuary2024;
    t.tm_hour = hour;
    // timegm reads the fields as UTC whatever TZ says; mktime would apply the local zone.
    return std::chrono::system_clock::from_time_t(timegm(&t));
}

std::tm Utc(TimePoint p) {
    std::time_t s = std::chrono::system_clock::to_time_t(p);
    std::tm t{};
    gmtime_r(&s, &t);
    return t;
}

// Numbered as in tm_wday, where Sunday is 0.
constexpr int kThursday = 4, kFriday = 5, kSaturday = 6;

class LocalNotificationSchedulerTest : public shell_tests::ShellTest {
protected:
    // T picks between two classes of the same name, the one in Orvanta and the one in the global
    // namespace. Each call creates a new object, so two calls give two competing schedulers.
    template <class T = Orvanta::LocalNotificationScheduler>
    T& AddScheduler(const std::string& name = "LocalNotificationScheduler") {
        return engine::GameObject::Create(name).AddComponent<T>();
    }
    // Reads the service's list and not the component's own fields, so the tests judge what was
    // really handed over.
    const std::vector<LocalNotification>& scheduled() { return services::NotificationScheduler::Default().List(); }
};

TEST_F(LocalNotificationSchedulerTest, ElevenRemindersTwiceAWeekOnThursdayToSaturdayForEveryStartDay) {
    // January 1 to 7, 2024: Monday to Sunday.
    for (int startDay = 1; startDay <= 7; ++startDay) {
        // The seeds vary the drawn weekdays; with seven start days this makes 420 separate first
        // starts.
        for (std::uint64_t seed = 0; seed < 60; ++seed) {
            SCOPED_TRACE("start day " + std::to_string(startDay) + ", seed " + std::to_string(seed));
            // The old engine must be gone before the new one is built. Assigning alone would
            // construct the new engine while the old one still lived.
            engine.reset();
            engine = std::make_unique<engine::Engine>();
            shell_tests::ResetStandIns();
            // An empty store has no scheduled flag, so this pass counts as a first start. With the
            // flag of the previous pass the list would stay empty.
            prefs::Prefs::Use(std::make_unique<prefs::MemoryPreferenceStore>());
            engine::Random::Seed(seed);
            const TimePoint start = At(startDay, 15);
            // Set before the component is added, because the fire times are measured from this
            // moment.
            device::LocalClock::SetNow(start);
            AddScheduler();
            Frames(1);

            const auto& list = scheduled();
            ASSERT_EQ(list.size(), 11u);
            std::map<long, std::vector<int>> weekdaysByBlock;  // block k holds day offsets 7k .. 7k+6
            long lastOffset = 0;
            for (std::size_t i = 0; i < list.size(); ++i) {
                const auto& n = list[i];
                EXPECT_EQ(n.id, "notification_" + std::to_string(i));
                EXPECT_EQ(n.data, n.id);
                auto seconds = std::chrono::duration_cast<std::chrono::seconds>(n.fireTime - start).count();
                // UTC has no clock changes here, so whole days are multiples of 86400 seconds and
                // any remainder would mean a shifted time of day.
                ASSERT_EQ(seconds % 86400, 0) << "same time of day as the start";
                long offset = static_cast<long>(seconds / 86400);
                EXPECT_GE(offset, 3);
                // Strictly rising offsets also rule out two reminders on one day and tie the
                // numbering of the ids to the date order.
                EXPECT_GT(offset, lastOffset);
                lastOffset = offset;
                int weekday = Utc(n.fireTime).tm_wday;
                EXPECT_TRUE(weekday == kThursday || weekday == kFriday || weekday == kSaturday) << weekday;
                EXPECT_EQ(Utc(n.fireTime).tm_hour, 15);
                // Offset 9, for example, falls in block 1, which covers offsets 7 to 13.
                weekdaysByBlock[offset / 7].push_back(weekday);
            }
            // With one or two reminders in block 0, blocks 1 to 5 take the rest and the eleventh
            // lands in offsets 35 to 41. With none in block 0, blocks 1 to 5 hold ten and the
            // eleventh falls in block 6, offsets 42 to 48.
            EXPECT_GE(lastOffset, 35);
            EXPECT_LE(lastOffset, 48);
            const long lastBlock = lastOffset / 7;
            for (const auto& [block, days] : weekdaysByBlock) {
                // The first block can be short because of the start day, the last because the
                // count of eleven runs out.
                if (block == 0 || block == lastBlock) {
                    EXPECT_LE(days.size(), 2u);
                } else {
                    EXPECT_EQ(days.size(), 2u) << "block " << block;
                }
            }
            // The loop above sees just the blocks that received a reminder. Here operator[]
            // creates an empty entry for a skipped block, so a gap fails with size 0.
            for (long block = 1; block < lastBlock; ++block) EXPECT_EQ(weekdaysByBlock[block].size(), 2u) << block;
            std::size_t firstBlock = weekdaysByBlock.count(0) ? weekdaysByBlock[0].size() : 0;
            if (startDay == 1) {
                EXPECT_EQ(firstBlock, 2u);  // Monday: offsets 3..6 are Thursday to Sunday
            }
            if (startDay == 4) {
                EXPECT_EQ(firstBlock, 0u);  // Thursday: Sunday to Wednesday
            }
            // Of these days Thursday, offset 5, and Friday, offset 6, are allowed, hence one or
            // two reminders.
            if (startDay == 6) {                           // Saturday: Tuesday to Friday
                EXPECT_GE(firstBlock, 1u);
                EXPECT_LE(firstBlock, 2u);
            }
        }
    }
}

TEST_F(LocalNotificationSchedulerTest, MondayStartWithThursdayAndSaturdayDrawn) {
    // Find a seed whose first week draws Thursday and Saturday.
    for (std::uint64_t seed = 0; seed < 500; ++seed) {
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        shell_tests::ResetStandIns();
        prefs::Prefs::Use(std::make_unique<prefs::MemoryPreferenceStore>());
        engine::Random::Seed(seed);
        device::LocalClock::SetNow(At(1, 15));
        AddScheduler();
        Frames(1);
        const auto& list = scheduled();
        if (Utc(list[0].fireTime).tm_wday == kThursday && Utc(list[1].fireTime).tm_wday == kSaturday) {
            EXPECT_EQ(list[0].id, "notification_0");
            EXPECT_EQ(list[0].fireTime, At(4, 15));  // Thursday, January 4, 15:00
            EXPECT_EQ(list[1].fireTime, At(6, 15));  // Saturday, January 6, 15:00
            // Offset 7 from January 1 is January 8 and offset 13 is January 14.
            EXPECT_GE(list[2].fireTime, At(8, 15));  // then in the week of offsets 7 to 13
            EXPECT_LE(list[3].fireTime, At(14, 15));
            return;
        }
    }
    FAIL() << "no seed drew Thursday and Saturday first";
}

std::tm Local(TimePoint p) {
    std::time_t s = std::chrono::system_clock::to_time_t(p);
    std::tm t{};
    // localtime_r need not read TZ again by itself, so a test that changes the zone calls tzset
    // before using this.
    localtime_r(&s, &t);
    return t;
}

// Days since 1970-01-01 of a calendar date.
long CalendarDay(const std::tm& t) {
    // Copying just the date drops the hour, so timegm yields midnight UTC and the division is
    // exact. March 30 and 31 differ by 1 even where the local day lasts 23 hours.
    std::tm date{};
    date.tm_year = t.tm_year;
    date.tm_mon = t.tm_mon;
    date.tm_mday = t.tm_mday;
    return static_cast<long>(timegm(&date) / 86400);
}

TEST_F(LocalNotificationSchedulerTest, AcrossADaylightSavingChangeEveryWeekStillHoldsTwoReminders) {
    // First starts at 00:30 local time in the weeks before the clocks change (2024-03-31, 2024-10-27).
    struct Case {
        // Both first days are Mondays. Fourteen starts from each end on March 17 and October 20,
        // and since the reminders reach at least 35 days ahead, every run crosses its clock
        // change.
        int month, firstDay;
    } cases[] = {{3, 4}, {10, 7}};
    for (const auto& c : cases) {
        for (int day = c.firstDay; day < c.firstDay + 14; ++day) {
            for (std::uint64_t seed = 0; seed < 12; ++seed) {
                SCOPED_TRACE("2024-" + std::to_string(c.month) + "-" + std::to_string(day) + " 00:30, seed " +
                             std::to_string(seed));
                engine.reset();
                engine = std::make_unique<engine::Engine>();
                shell_tests::ResetStandIns();
                prefs::Prefs::Use(std::make_unique<prefs::MemoryPreferenceStore>());
                ::setenv("TZ", "Europe/Berlin", 1);  // a zone with daylight saving; the fixture resets it
                ::tzset();
                engine::Random::Seed(seed);
                std::tm t{};
                t.tm_year = 2024 - 1900;
                t.tm_mon = c.month - 1;
                t.tm_mday = day;
                t.tm_min = 30;
                // A negative value lets mktime work out whether summer time holds on that date.
                t.tm_isdst = -1;
                // mktime uses the local zone, so TZ has to be in force by now.
                const TimePoint start = std::chrono::system_clock::from_time_t(std::mktime(&t));
                device::LocalClock::SetNow(start);
                AddScheduler();
                Frames(1);

                const auto& list = scheduled();
                ASSERT_EQ(list.size(), 11u);
                // Offsets are counted in calendar days, because elapsed seconds are not a multiple
                // of 86400 across a clock change.
                const long startDay = CalendarDay(Local(start));
                std::map<long, std::set<int>> weekdaysByBlock;
                long lastOffset = 0;
                for (const auto& n : list) {
                    const std::tm fires = Local(n.fireTime);
                    // Half past midnight makes a slip visible: adding plain 24-hour days over
                    // October 27 would give 23:30 on the day before, which is also the wrong
                    // weekday.
                    EXPECT_EQ(fires.tm_hour, 0) << "at the time of day of the first start";
                    EXPECT_EQ(fires.tm_min, 30);
                    EXPECT_TRUE(fires.tm_wday == kThursday || fires.tm_wday == kFriday || fires.tm_wday == kSaturday)
                        << fires.tm_wday;
                    lastOffset = CalendarDay(fires) - startDay;
                    EXPECT_GE(lastOffset, 3);
                    // A block spans seven consecutive days, so a weekday that is already in the
                    // set means two reminders on the same date.
                    EXPECT_TRUE(weekdaysByBlock[lastOffset / 7].insert(fires.tm_wday).second) << "one a day";
                }
                for (long block = 1; block < lastOffset / 7; ++block)
                    EXPECT_EQ(weekdaysByBlock[block].size(), 2u) << "block " << block;
            }
        }
    }
}

TEST_F(LocalNotificationSchedulerTest, EveryReminderCarriesTheTitleIconsAndAShuffledText) {
    device::LocalClock::SetNow(At(1, 15));
    auto& scheduler = AddScheduler();
    // A copy taken before the frame, independent of the order the member has later.
    const auto builtIn = scheduler.notificationsArray;
    Frames(1);
    std::multiset<std::string> texts;
    for (const auto& n : scheduled()) {
        EXPECT_EQ(n.title, "Dunesprint");
        EXPECT_EQ(n.smallIcon, "icon_0");
        EXPECT_EQ(n.largeIcon, "icon_1");
        texts.insert(n.text);
    }
    // Multisets ignore the shuffled order but still notice a text that is lost or used twice.
    EXPECT_EQ(texts, std::multiset<std::string>(builtIn.begin(), builtIn.end()));
    EXPECT_EQ(texts.count("عشااااق الطارة واجواء تطعيس اين انتم !! يبيلها هجوله "), 1u)
        << "the first text keeps its blank at the end";
    EXPECT_EQ(prefs::Prefs::GetInt("NotificationsScheduled", 0), 1);
    // The flag must also be saved, or the next start would schedule again.
    EXPECT_GE(memoryStore->SaveCount(), 1);
}

TEST_F(LocalNotificationSchedulerTest, OnlyTheFirstStartAfterInstallationSchedules) {
    device::LocalClock::SetNow(At(1, 15));
    auto& first = AddScheduler();
    Frames(1);
    ASSERT_EQ(scheduled().size(), 11u);
    // Removes the first instance, so the next scheduler is not treated as a surplus one and
    // removed.
    engine::Engine::DestroyImmediate(&first.gameObject());
    // Empties the service but leaves the preferences alone, so a reminder found below could come
    // only from the later run.
    services::NotificationScheduler::Default().Reset();

    // A later run: the texts are shuffled again, nothing is scheduled; the other class shares the flag.
    auto& again = AddScheduler("Again");
    auto& global = AddScheduler<::LocalNotificationScheduler>("Global");
    Frames(2);
    EXPECT_EQ(again.notificationsArray.size(), 11u);
    EXPECT_EQ(global.notificationsArray.size(), 11u);
    EXPECT_TRUE(scheduled().empty());
}

TEST_F(LocalNotificationSchedulerTest, ALaterSchedulerRemovesItsObject) {
    auto& first = AddScheduler("First");
    AddScheduler("Second");
    Frames(1);
    EXPECT_EQ(Orvanta::LocalNotificationScheduler::Instance(), &first);
    EXPECT_EQ(engine::Engine::FindObject("Second"), nullptr);
    // Eleven and not twenty-two: the removed scheduler added nothing.
    EXPECT_EQ(scheduled().size(), 11u);
}

TEST_F(LocalNotificationSchedulerTest, GlobalSchedulerHoldsElevenCopiesOfItsOneText) {
    auto& global = AddScheduler<::LocalNotificationScheduler>("Global");
    ASSERT_EQ(global.notificationsArray.size(), 11u);
    for (const auto& t : global.notificationsArray) EXPECT_EQ(t, global.notificationsArray.front());
    EXPECT_TRUE(global.notificationsArray.front().ends_with(":oncoming_automobile::sparkles:"));
    Frames(1);
    EXPECT_EQ(scheduled().size(), 11u);
}

TEST_F(LocalNotificationSchedulerTest, ShuffleReachesEveryOrderAndLeavesShortListsAlone) {
    std::set<std::vector<std::string>> orders;
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        engine::Random::Seed(seed);
        std::vector<std::string> list{"a", "b", "c"};
        orders.insert(Orvanta::NotificationSchedulerBehaviour::ShuffleArray(list));
    }
    // Three items have 3! = 6 orders, and 300 seeds are ample to meet each of them.
    EXPECT_EQ(orders.size(), 6u) << "every permutation, the identity included";

    // Lists of length zero and one have nothing to swap and must come back unchanged.
    std::vector<std::string> empty, one{"x"};
    EXPECT_TRUE(Orvanta::NotificationSchedulerBehaviour::ShuffleArray(empty).empty());
    EXPECT_EQ(Orvanta::NotificationSchedulerBehaviour::ShuffleArray(one), std::vector<std::string>{"x"});
}

} // namespace
