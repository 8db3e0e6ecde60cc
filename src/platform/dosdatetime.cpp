/*
 * Unpacks the fields by shift and mask; seconds stored as 30 double to 60, hence midnight.
 */
#include "platform/dosdatetime.h"

QDate dosDay(quint16 date)
{
    const QDate day(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F);
    return day.isValid() ? day : QDate(1980, 1, 1);
}

QTime dosClock(quint16 time)
{
    const QTime clock(time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2);
    return clock.isValid() ? clock : QTime(0, 0);
}
