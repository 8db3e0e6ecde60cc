/*
 * Asks what to export and where to, then writes it through a QSaveFile. ExportChoice numbers its
 * radio buttons by position, and these ids are turned into the enum values that go into the
 * ExportRequest. ExportListings adds the current disk, the file order and, for an archive, the
 * current file. Cancelling either dialog ends the command before a file is opened.
 */
#include "listings/windows/exportlistings.h"

#include "platform/homefolder.h"
#include "platform/messagebox.h"
#include "platform/qt/centerform.h"
#include "platform/qt/controls.h"
#include "platform/qt/waitcursor.h"
#include "shell/session.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

// A group of options, the first one chosen.
QGroupBox *optionGroup(const QString &title, const QStringList &captions, const QString &name, QButtonGroup *group,
                       QWidget *parent)
{
    auto *frame = new QGroupBox(title, parent);
    auto *options = new QVBoxLayout(frame);
    for (int item = 0; item < captions.size(); ++item) {
        auto *option = named(new QRadioButton(captions.at(item), frame), name, captions.at(item));
        // The id is the caption's position, which scope() and format() read back through
        // checkedId().
        group->addButton(option, item);
        options->addWidget(option);
    }
    // Needs at least one caption. As the group is exclusive, one option then stays checked and
    // checkedId() does not return -1.
    group->button(0)->setChecked(true);
    return frame;
}

} // namespace

ExportChoice::ExportChoice(bool zipChoosable, QWidget *parent)
    : QDialog(parent)
    , m_optScope(new QButtonGroup(this))
    , m_optFormat(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("ExportChoice"));
    setWindowTitle(QStringLiteral("Export"));
    QGroupBox *scopes = optionGroup(QStringLiteral("Export"),
                                    {QStringLiteral("Diskette catalog"), QStringLiteral("Current disk's files"),
                                     QStringLiteral("Current ZIP's files")},
                                    QStringLiteral("optScope"), m_optScope, this);
    // The enum value serves as the button id, so it has to match the position of its caption in
    // the list above.
    m_optScope->button(static_cast<int>(ExportScope::ArchiveEntries))->setEnabled(zipChoosable);
    QGroupBox *formats =
        optionGroup(QStringLiteral("As"), {QStringLiteral("CSV (comma-separated values)"), QStringLiteral("HTML page")},
                    QStringLiteral("optFormat"), m_optFormat, this);

    const QString accept = QStringLiteral("&Accept");
    auto *cmdAccept = named(new QPushButton(accept, this), QStringLiteral("cmdAccept"), accept);
    cmdAccept->setDefault(true);
    const QString cancel = QStringLiteral("&Cancel");
    auto *cmdCancel = named(new QPushButton(cancel, this), QStringLiteral("cmdCancel"), cancel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAccept);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scopes);
    layout->addWidget(formats);
    layout->addLayout(buttons);
    // The window keeps the size its layout asks for and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdAccept, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

ExportScope ExportChoice::scope() const
{
    return static_cast<ExportScope>(m_optScope->checkedId());
}

ExportFormat ExportChoice::format() const
{
    // Id 1 is the second caption, the HTML page; any other id means CSV.
    return m_optFormat->checkedId() == 1 ? ExportFormat::Html : ExportFormat::Csv;
}

void ExportListings(Session &session, QWidget *parent)
{
    if (session.DiskData.rowCount() == 0) {
        return;
    }
    ExportRequest request;
    {
        // The dialog lives only in this block: its answers are copied into the request, and it is
        // gone before the file chooser opens.
        ExportChoice dialog(session.zipLightOn(), parent);
        CenterForm(&dialog, session.services.screen);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        request.scope = dialog.scope();
        request.format = dialog.format();
    }
    request.diskId = session.DiskData.current().ID;
    request.fileOrder = session.FileData.order();
    // The current file matters only for an archive's entries, so it is read for that scope alone.
    if (request.scope == ExportScope::ArchiveEntries) {
        request.archiveFileId = session.FileData.current().FileID;
    }
    const bool html = request.format == ExportFormat::Html;
    QString path;
    {
        QFileDialog chooser(parent, QStringLiteral("Export"), userHome());
        chooser.setObjectName(QStringLiteral("ExportFile"));
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setNameFilter(html ? QStringLiteral("HTML pages (*.html)") : QStringLiteral("CSV files (*.csv)"));
        // Completes a name typed without a suffix: "games" becomes "games.csv" for CSV.
        chooser.setDefaultSuffix(html ? QStringLiteral("html") : QStringLiteral("csv"));
        if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
            return;
        }
        path = chooser.selectedFiles().constFirst();
    }
    // The rows go to a temporary file beside the target, so an existing file at this path keeps
    // its content until commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        showFailure(session.services.messages, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        return;
    }
    ExportOutcome outcome;
    {
        // The block ends the wait cursor's life before a failure is shown.
        const WaitCursor hourglass;
        outcome = exportListing(*session.catalog(), request, file);
    }
    // On a failure commit() is not reached, and the QSaveFile drops what was written when it is
    // destroyed. commit() also returns false when an earlier write to the file failed, so such an
    // error is shown here too.
    if (!outcome.failure.isEmpty()) {
        showFailure(session.services.messages, outcome.failure);
    } else if (!file.commit()) {
        showFailure(session.services.messages, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
}
