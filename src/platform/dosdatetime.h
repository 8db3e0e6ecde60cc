#pragma once

#include <QDate>
#include <QTime>

// The one reading of MS-DOS's date and time fields, for FAT's files and archives' entries alike.
// A date is bits 15-9 the year - 1980, 8-5 the month, 4-0 the day; one that is no day (all zero,
// as tools without a clock write it, or a month 0 or 13) reads as 1 January 1980. A time is bits
// 15-11 the hours, 10-5 the minutes, 4-0 the seconds / 2; one out of range reads as midnight.
QDate dosDay(quint16 date);
QTime dosClock(quint16 time);
