/*
 * Keeps one process-wide optional time: while it is set, now returns it instead of the system's
 * local date and time, until reset clears it.
 */
#include "platform/clock.h"

#include <optional>

namespace vel {

namespace {
std::optional<QDateTime> g_fixed;
}

QDateTime Clock::now()
{
    if (g_fixed)
        return *g_fixed;
    return QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime &localDateTime)
{
    g_fixed = localDateTime;
}

void Clock::setFixed(int year, int month, int day, int hour, int minute, int second)
{
    g_fixed = QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

void Clock::reset()
{
    g_fixed.reset();
}

bool Clock::isFixed()
{
    return g_fixed.has_value();
}

} // namespace vel
