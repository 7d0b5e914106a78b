#pragma once
// The program's clock. Everything that reads "now" (dates of operations,
// file names with date and time, day numbers) asks Clock, so tests can fix it.
#include <QDate>
#include <QDateTime>

namespace vel {

class Clock {
public:
    // Local date and time (the fixed one while a test has set it).
    static QDateTime now();
    static QDate today() { return now().date(); }

    // Fixes the clock at a local date-time until reset().
    static void setFixed(const QDateTime &localDateTime);
    static void setFixed(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static void reset();
    static bool isFixed();
};

// Fixes the clock for a scope.
class FixedClock {
public:
    explicit FixedClock(const QDateTime &localDateTime) { Clock::setFixed(localDateTime); }
    FixedClock(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
    {
        Clock::setFixed(year, month, day, hour, minute, second);
    }
    ~FixedClock() { Clock::reset(); }
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;
};

} // namespace vel
