/*
 * Imports DAT files as sets, lists the sets held, or audits one of them against the catalog. The
 * first argument picks the action; results go to standard output and errors to standard error.
 * datCommand() opens the catalog before the arguments are looked at, so even a mistyped action is
 * refused only after that.
 */
#include "cli/datcommand.h"

#include "catalog/catalogerror.h"
#include "catalog/datsets.h"
#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "dats/dataudit.h"
#include "dats/datfile.h"
#include "platform/nativename.h"

#include <QTextStream>

namespace {

QString setLine(const DatSetRecord &set)
{
    return QStringLiteral("%1\t%2\t%3\t%4").arg(set.SetID).arg(set.header.name, set.header.version).arg(set.roms);
}

int usage(const QString &text)
{
    QTextStream(stderr) << text << "\nRun voldex-cli --help for the commands.\n";
    return CliUsage;
}

int importDats(Catalog &catalog, const QStringList &files, QTextStream &out, QTextStream &err)
{
    int status = CliDone;
    for (const QString &file : files) {
        try {
            // The file is read in full before the catalog is touched, so a DatError from reading
            // leaves the set of that name as it was. The error ends this file only: the loop goes
            // on, and the status stays 1 even if later files succeed.
            const DatFile dat = readDatFile(absoluteName(file));
            const qint64 setId = DatSets::replaceSet(catalog, dat.header, dat.roms);
            out << setLine({setId, dat.header, dat.roms.size()}) << '\n';
        } catch (const DatError &error) {
            err << error.text << "\nNothing of " << file << " was imported.\n";
            status = CliFailed;
        }
    }
    return status;
}

int auditSet(Catalog &catalog, const QString &wanted, QTextStream &out, QTextStream &err)
{
    for (const DatSetRecord &set : DatSets::sets(catalog)) {
        // The ID is compared as text, so "3" finds set 3 but "03" can only be a name. If one set
        // has that ID and another that name, the first in the list is taken.
        if (QString::number(set.SetID) != wanted && set.header.name != wanted) {
            continue;
        }
        const DatAudit audit = auditDatSet(catalog, set.SetID);
        out << "Have\t" << audit.have << "\nBad dumps\t" << audit.badDumps << "\nMissing\t" << audit.missing.size()
            << '\n';
        // A rom without a size leaves the last field empty, but its tab is still written, so every
        // line has four fields.
        for (const DatRom &rom : audit.missing) {
            out << "missing\t" << rom.game << '\t' << rom.name << '\t'
                << (rom.size ? QString::number(*rom.size) : QString()) << '\n';
        }
        return CliDone;
    }
    err << "No DAT set \"" << wanted << "\" is in the catalog.\n";
    return CliFailed;
}

} // namespace

int runDatCommand(Catalog &catalog, const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // With no arguments value(0) is empty, matches no action and ends at the usage text.
    const QString action = arguments.value(0);
    if (action == QLatin1String("import")) {
        if (arguments.size() < 2) {
            return usage(QStringLiteral("Missing the DAT files to import."));
        }
        return importDats(catalog, arguments.mid(1), out, err);
    }
    if (action == QLatin1String("sets") && arguments.size() == 1) {
        for (const DatSetRecord &set : DatSets::sets(catalog)) {
            out << setLine(set) << '\n';
        }
        return CliDone;
    }
    if (action == QLatin1String("audit") && arguments.size() == 2) {
        // Read as UTF-8 text to match a set's name, unlike import's arguments, which are paths.
        return auditSet(catalog, QString::fromUtf8(nativeFromName(arguments.at(1))), out, err);
    }
    return usage(QStringLiteral("dat takes import FILE..., sets, or audit SET."));
}

int datCommand(CliRun &run)
{
    return runDatCommand(run.catalog(), run.arguments());
}
