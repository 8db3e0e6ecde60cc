#pragma once

// What every benchmark prints: one line a figure, Voldex's time beside its baseline's measured in
// the same run, so that a busy machine slows both alike and the ratio still says something.
//
//   bench: <work> load=<l> voldex_ms=<m> baseline_ms=<b> ratio=<r> target=<t> ok|MISSED
//
// A figure with an absolute target has no baseline: baseline_ms=0, ratio=0. load is the machine's
// load average over a minute when the figure's first timing began: a line measured on a busy
// machine says so.

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace Bench {

// What a benchmark of the flows starts with, as the programs do: the time zone read once, not on
// every local time conversion.
inline void readTimeZoneOnce()
{
    setenv("TZ", ":/etc/localtime", 0);
    tzset();
}

// The rounds the first argument gives (default 5); a count that is none ends the program with the
// usage line.
inline int roundsArgument(const QStringList &arguments, const char *usage)
{
    const int rounds = arguments.size() > 1 ? arguments.at(1).toInt() : 5;
    if (rounds <= 0) {
        std::fprintf(stderr, "usage: %s\n", usage);
        std::exit(2);
    }
    return rounds;
}

// A time against an absolute target is the median of at least this many rounds.
constexpr int absoluteRounds = 7;

inline int roundsForAbsolute(int rounds)
{
    return std::max(rounds, absoluteRounds);
}

// The load average over the last minute, -1 where it cannot be read.
inline double loadAverage()
{
    QFile loads(QStringLiteral("/proc/loadavg"));
    if (!loads.open(QIODevice::ReadOnly)) {
        return -1;
    }
    bool read = false;
    const double load = loads.readLine().split(' ').first().toDouble(&read);
    return read ? load : -1;
}

// The load when the figure being measured began, -1 before its first timing.
inline double &figureStartLoad()
{
    static double load = -1;
    return load;
}

// Called as a timing begins: the first since the last line printed begins a figure.
inline void figureBegins()
{
    if (figureStartLoad() < 0) {
        figureStartLoad() = loadAverage();
    }
}

// The load a line prints: at its figure's start (now, for a figure timed without figureBegins()).
// The next timing begins the next figure.
inline double takeFigureLoad()
{
    const double load = figureStartLoad() < 0 ? loadAverage() : figureStartLoad();
    figureStartLoad() = -1;
    return load;
}

// The median of times, 0 for none.
inline double median(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times.isEmpty() ? 0.0 : times.at(times.size() / 2);
}

// The median time in milliseconds of rounds runs of work.
template <typename Work>
double medianMs(int rounds, Work &&work)
{
    QList<double> times;
    figureBegins();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// Voldex against its baseline, the target a largest ratio. Returns whether it was met.
inline bool printRatio(const QString &work, double voldexMs, double baselineMs, double targetRatio)
{
    const double ratio = baselineMs > 0 ? voldexMs / baselineMs : 0.0;
    const bool met = baselineMs > 0 && ratio <= targetRatio;
    std::printf("bench: %s load=%.2f voldex_ms=%.1f baseline_ms=%.1f ratio=%.2f target=<=%.2f %s\n", qPrintable(work),
                takeFigureLoad(), voldexMs, baselineMs, ratio, targetRatio, met ? "ok" : "MISSED");
    std::fflush(stdout);
    return met;
}

// A time against an absolute target in milliseconds. Returns whether it was met.
inline bool printAbsolute(const QString &work, double voldexMs, double targetMs)
{
    const bool met = voldexMs <= targetMs;
    std::printf("bench: %s load=%.2f voldex_ms=%.1f baseline_ms=0 ratio=0 target=<=%.0fms %s\n", qPrintable(work),
                takeFigureLoad(), voldexMs, targetMs, met ? "ok" : "MISSED");
    std::fflush(stdout);
    return met;
}

// Another quantity than time (unit "mib": MiB) against its baseline, the target a largest ratio.
inline bool printFigure(const QString &work, const QString &unit, double voldex, double baseline, double targetRatio)
{
    const double ratio = baseline > 0 ? voldex / baseline : 0.0;
    const bool met = baseline > 0 && ratio <= targetRatio;
    std::printf("bench: %s load=%.2f voldex_%s=%.1f baseline_%s=%.1f ratio=%.2f target=<=%.2f %s\n", qPrintable(work),
                takeFigureLoad(), qPrintable(unit), voldex, qPrintable(unit), baseline, ratio, targetRatio,
                met ? "ok" : "MISSED");
    std::fflush(stdout);
    return met;
}

// The same against an absolute largest value.
inline bool printLimit(const QString &work, const QString &unit, double voldex, double target)
{
    const bool met = voldex <= target;
    std::printf("bench: %s load=%.2f voldex_%s=%.1f baseline_%s=0 ratio=0 target=<=%.0f%s %s\n", qPrintable(work),
                takeFigureLoad(), qPrintable(unit), voldex, qPrintable(unit), target, qPrintable(unit),
                met ? "ok" : "MISSED");
    std::fflush(stdout);
    return met;
}

// The process's peak resident memory in MiB since it started or since the last resetPeak().
inline double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

} // namespace Bench
