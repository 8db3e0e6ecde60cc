/*
 * Updates the current disk in two passes with the user's consent between them. The first pass
 * reads the diskette and yields two lists of names, which the confirmation window lays side by
 * side with their differences marked. On acceptance the second pass does the update and fills a
 * report that opens in a window of its own. Each pass keeps its progress window in a block, so
 * that it is gone before the next window appears.
 */
#include "logging/windows/confirmlists.h"

#include "logging/diskupdate.h"
#include "logging/logdiskfiles.h"
#include "logging/volumecheck.h"
#include "logging/windows/progresswindow.h"
#include "logging/windows/sessionlogging.h"
#include "logging/windows/updatereport.h"
#include "media/driveprobe.h"
#include "platform/eventsounds.h"
#include "platform/messagebox.h"
#include "platform/qt/centerform.h"
#include "platform/qt/controls.h"
#include "platform/qt/waitcursor.h"
#include "shell/session.h"

#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <optional>

namespace {

// How a list shows the names only it holds: "+ NAME" in green for one the update adds, "- NAME"
// in red for one it removes, and the word for a screen reader.
struct Mark
{
    QString sign;
    QColor colour;
    QString word;
};

// A frame holding a caption above an unsorted list of names, those at the marked indexes marked.
QFrame *namesFrame(const QString &frameName, const QString &caption, const QString &listName, const QStringList &names,
                   const QList<qsizetype> &marked, const Mark &mark, QWidget *parent)
{
    QFrame *frame = panel(frameName, parent);
    auto *label = new QLabel(caption, frame);
    label->setObjectName(QStringLiteral("Label1"));
    auto *list = named(new QListWidget(frame), listName, caption);
    list->setUniformItemSizes(true); // a long list is laid out without measuring every name
    list->addItems(names);
    for (const qsizetype index : marked) {
        // A marked index has to be a position in names: item() gives null for a row outside the
        // list, and the lines below use the item at once.
        QListWidgetItem *item = list->item(int(index));
        item->setText(mark.sign + item->text());
        item->setForeground(mark.colour);
        // Built from the plain name, not from the text with its sign: for README and the word
        // "removed" a screen reader gets "README, removed".
        item->setData(Qt::AccessibleTextRole, QString(names.at(index) + QStringLiteral(", ") + mark.word));
    }
    label->setBuddy(list);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(label);
    layout->addWidget(list);
    return frame;
}

} // namespace

ConfirmLists::ConfirmLists(Session &session, const ConfirmListNames &names, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("ConfirmLists"));
    setWindowTitle(QStringLiteral("Update Confirmation"));

    // The marks are positions, not names: removed counts in names.current and added in
    // names.updated, so each list has to be paired with its own marks.
    const ConfirmListMarks marks = confirmListMarks(names);
    auto *counts = named(new QLabel(marks.counts, this), QStringLiteral("Counts"), marks.counts);
    auto *lists = new QHBoxLayout;
    lists->addWidget(namesFrame(QStringLiteral("Mh3dFrame1"), QStringLiteral("Current files:"),
                                QStringLiteral("CurrentList"), names.current, marks.removed,
                                {QStringLiteral("- "), QColor(Qt::darkRed), QStringLiteral("removed")}, this));
    lists->addWidget(namesFrame(QStringLiteral("Mh3dFrame2"), QStringLiteral("After update:"),
                                QStringLiteral("UpdatedList"), names.updated, marks.added,
                                {QStringLiteral("+ "), QColor(Qt::darkGreen), QStringLiteral("added")}, this));

    QPushButton *btnAccept = commandButton(QStringLiteral("btnAccept"), QStringLiteral("&Accept"), this);
    QPushButton *btnCancel = commandButton(QStringLiteral("btnCancel"), QStringLiteral("&Cancel"), this);
    QHBoxLayout *buttons = buttonRow({btnAccept, btnCancel});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(counts);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    resize(480, 360);

    connect(btnAccept, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ConfirmLists::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored, and must not play the sound again.
    if (!event->spontaneous()) {
        m_session.PlayEventSound(SoundEvent::ConfirmUpdate);
    }
}

void UpdateCurrentDisk(Session &session, QWidget *parent)
{
    if (session.DiskData.rowCount() == 0) {
        return;
    }
    // A copy, because the name and ID are still needed after showDisk has refreshed the view.
    const DiskRecord disk = session.DiskData.current();
    session.PlayEventSound(SoundEvent::UpdateDisk);
    const QString question = QStringLiteral("Please insert the disk you've named\n\"") + disk.DiskName +
                             QStringLiteral("\".\n\nClick OK to begin the update.");
    if (session.services.messages.show(question, int(MessageBox::Information) | int(MessageBox::OkCancel),
                                       QStringLiteral("Confirm")) != MessageBox::Ok) {
        return;
    }
    // A note the engine refuses to save stays pending, and nothing is read.
    if (!session.DiskData.updateRecord() || !session.FileData.updateRecord()) {
        return;
    }

    // An optional, so that the busy cursor can be dropped while the user decides and taken up
    // again for the second pass; an early return drops it as well.
    std::optional<WaitCursor> hourglass(std::in_place);
    std::optional<ConfirmListNames> names;
    {
        ProgressWindow progress(session, QStringLiteral("Reading the diskette"), parent);
        LoggingContext context = loggingContext(session, progress);
        const std::optional<ProbedDrive> probed = ProbeDrive(session.services.drives);
        if (!probed) {
            ReportNoDiskette(context);
            return;
        }
        if (!confirmDiskette(context, disk, probed->drive)) {
            return;
        }
        names = prepareUpdate(context, disk.ID);
    }
    // Dropped before the test below, so the cursor is normal both on the return and while the
    // confirmation window is open.
    hourglass.reset();
    if (!names) {
        return;
    }
    {
        ConfirmLists window(session, *names, parent);
        CenterForm(&window, session.services.screen);
        if (window.exec() != QDialog::Accepted) {
            return;
        }
    }

    hourglass.emplace();
    // Taken before the views are read again: showDisk sets the file view's source anew and needs
    // the order to keep the rows sorted as the user had them.
    const FileOrder fileOrder = session.FileData.order();
    UpdateOutcome outcome = UpdateOutcome::Undone;
    UpdateReport report;
    {
        ProgressWindow progress(session, QStringLiteral("Updating the disk"), parent);
        LoggingContext context = loggingContext(session, progress);
        outcome = applyUpdate(context, disk.ID, session.addDisk.getZip, session.addDisk.descriptions, &report, &*names);
    }
    // Runs whatever the outcome, so the views are read again after an undone update too.
    showDisk(session, disk.ID, fileOrder);
    hourglass.reset();
    if (outcome == UpdateOutcome::Undone) {
        return;
    }
    // An outcome that is neither Undone nor Updated gets no closing sound, but its report still
    // opens.
    if (outcome == UpdateOutcome::Updated) {
        session.PlayEventSound(SoundEvent::EndUpdate);
    }
    // Beside the main window, not in front of it: the user may look at the rows it names.
    auto *window = new UpdateReportWindow(session, updateReportLines(report, disk.DiskName), parent);
    // The window outlives this function and nothing here keeps a pointer to it, so it has to
    // delete itself on closing; otherwise a closed report would stay under parent after each
    // update.
    window->setAttribute(Qt::WA_DeleteOnClose);
    CenterForm(window, session.services.screen);
    window->show();
}
