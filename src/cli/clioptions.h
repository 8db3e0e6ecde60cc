#pragma once

#include <QCommandLineOption>
#include <QList>

#include <array>

// The options of voldex-cli's commands. --catalog is every command's; each of the others belongs
// to the commands whose row in the command table names it.
enum class CliOption : unsigned {
    Catalog,
    Drive,
    Medium,
    Zip,
    AllLevels,
    NoDescriptions,
    Hash,
    Types,
    Yes,
    Force,
    NameFrom,
    Name,
    Note,
    Type,
    ByContent,
    Hashes,
    Format,
    Disk,
    Output,
    From,
    To,
    Damaged,
};

inline constexpr unsigned cliOptionCount = unsigned(CliOption::Damaged) + 1;

// A set of options, one bit an option: takes(CliOption::Zip) | takes(CliOption::Yes).
using CliOptionSet = unsigned;

constexpr CliOptionSet takes(CliOption option)
{
    return 1U << unsigned(option);
}

constexpr CliOptionSet operator|(CliOptionSet set, CliOption option)
{
    return set | takes(option);
}

// Every option as the parser reads it, in the order of CliOption.
class CliOptions final
{
public:
    CliOptions();

    const QCommandLineOption &operator[](CliOption option) const { return m_options.at(unsigned(option)); }
    QList<QCommandLineOption> all() const { return {m_options.begin(), m_options.end()}; }

private:
    std::array<QCommandLineOption, cliOptionCount> m_options;
};
