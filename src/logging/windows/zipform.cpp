/*
 * Shows and deletes the recorded entries of one archive, and offers to log them when there are
 * none. ShowZipDetails saves pending edits, lets zipDetailsStep choose the path, and on an
 * accepted offer calls LogZipEntries before it opens the window through OpenZipForm. ZipForm binds
 * its grid and comment box to m_ZipData, whose updateRecord must succeed before Done, Escape or
 * the close button can end the window. A confirmed delete goes to the catalog directly and then
 * has the main file view re-read the row.
 */
#include "logging/windows/zipform.h"

#include "catalog/catalogerror.h"
#include "logging/logzipentries.h"
#include "logging/windows/progresswindow.h"
#include "logging/zipentries.h"
#include "platform/eventsounds.h"
#include "platform/messagebox.h"
#include "platform/qt/centerform.h"
#include "platform/qt/controls.h"
#include "platform/qt/waitcursor.h"
#include "platform/screeninfo.h"
#include "platform/twips.h"
#include "shell/session.h"
#include "views/windows/viewbinding.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The question icon with Yes and No (36).
constexpr int questionYesNo = int(MessageBox::Question) | MessageBox::YesNo;

} // namespace

// The ID and name come from the file view's current row, so the caller must make sure there is
// one, as ShowZipDetails does.
ZipForm::ZipForm(Session &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_fileId(session.FileData.current().FileID)
    , m_shownName(session.FileData.current().FileName.toUpper())
    , m_ZipData(this)
{
    setObjectName(QStringLiteral("ZipForm"));
    setWindowTitle(QStringLiteral("Zip Info for ") + m_shownName);
    const TwipsLayout px(session.services.screen.logicalDpi());

    m_grdZip = named(new QTableView(this), QStringLiteral("grdZip"), QStringLiteral("Archive entries"));
    m_grdZip->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grdZip->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grdZip->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdZip->setTabKeyNavigation(false);
    m_grdZip->setWordWrap(false);
    m_grdZip->verticalHeader()->hide();
    m_grdZip->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grdZip->verticalHeader()->setDefaultSectionSize(m_grdZip->fontMetrics().height() + 4);
    m_grdZip->horizontalHeader()->setStretchLastSection(true);
    m_grdZip->setModel(&m_ZipData);

    m_txtComments = named(new QPlainTextEdit(this), QStringLiteral("txtComments"), QStringLiteral("Comments"));
    m_txtComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtComments->setTabChangesFocus(true);
    // TwipsLayout turns twips, 1440 to the inch, into pixels: at 96 dpi, 1095 twips are 73.
    m_txtComments->setFixedHeight(px(1095));

    QPushButton *btnDelete = commandButton(QStringLiteral("btnDelete"), QStringLiteral("Delete"), this);
    QPushButton *btnDone = commandButton(QStringLiteral("btnDone"), QStringLiteral("&Done"), this);
    QHBoxLayout *buttons = buttonRow({btnDelete, btnDone});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grdZip, 1);
    layout->addWidget(m_txtComments);
    layout->addLayout(buttons);

    bindView(m_grdZip, m_ZipData, m_txtComments);
    // Connected before the refresh() below, so that a failure while loading is shown too.
    connect(&m_ZipData, &CatalogView::failed, this,
            [this](const QString &text) { showFailure(m_session.services.messages, text); });
    connect(btnDone, &QPushButton::clicked, this, [this] {
        // When the save is refused, the window stays open with the comment still in it.
        if (m_ZipData.updateRecord()) {
            accept();
        }
    });
    connect(btnDelete, &QPushButton::clicked, this, &ZipForm::deleteEntries);

    // The catalog, the message box and the archive are set before refresh() reads the entries,
    // since it depends on them.
    m_ZipData.setCatalog(session.catalog());
    m_ZipData.setMessages(&session.services.messages);
    m_ZipData.setArchive(m_fileId);
    m_ZipData.refresh();
    // Every column as wide as its heading and entries, and the grid as wide as its columns.
    m_grdZip->resizeColumnsToContents();
    // The added terms leave room for the frame on both sides and for a vertical scroll bar, so the
    // bar does not cover part of the last column.
    m_grdZip->setMinimumWidth(m_grdZip->horizontalHeader()->length() + 2 * m_grdZip->frameWidth() +
                              m_grdZip->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Sized now, so that it is centred as large as it shows.
    layout->activate();
    // At 96 dpi this is 640 by 360 pixels; the grid's minimum width makes the window wider when
    // the columns need more.
    resize(px(9600), px(5400));
}

ZipForm::~ZipForm() = default;

void ZipForm::reject()
{
    // The close button and Escape keep what was typed, as Done does.
    if (m_ZipData.updateRecord()) {
        QDialog::reject();
    }
}

void ZipForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window also brings a show event, a spontaneous one, which plays
    // nothing.
    if (!event->spontaneous()) {
        m_session.PlayEventSound(SoundEvent::ZipDetails);
    }
}

void ZipForm::deleteEntries()
{
    const QString question = QStringLiteral("Delete all Zip information for \"") + m_shownName + QStringLiteral("?\"");
    if (m_session.services.messages.show(question, questionYesNo, QStringLiteral("Confirm!")) != MessageBox::Yes) {
        return;
    }
    try {
        deleteZipEntries(*m_session.catalog(), m_fileId);
        // The flag was cleared in the catalog, so the file view's row has to be re-read to show
        // it. A negative row means the view does not hold the file and there is nothing to
        // re-read.
        if (const int row = m_session.FileData.rowOf(m_fileId); row >= 0) {
            m_session.FileData.reread(row);
        }
    } catch (const CatalogError &error) {
        showFailure(m_session.services.messages, error.text());
        return;
    }
    accept(); // the comment being typed went with its entry
}

void OpenZipForm(Session &session, QWidget *parent, std::optional<qint64> itemId)
{
    ZipForm form(session, parent);
    CenterForm(&form, session.services.screen);
    if (itemId) {
        form.zipData().setCurrentRow(form.zipData().rowOf(*itemId));
    }
    form.exec();
}

void ShowZipDetails(Session &session, QWidget *parent)
{
    if (session.DiskData.rowCount() == 0 || session.FileData.currentRow() < 0) {
        return;
    }
    if (!session.DiskData.updateRecord() || !session.FileData.updateRecord()) {
        return;
    }
    MessageBox &messages = session.services.messages;
    const FileRecord file = session.FileData.current();
    switch (zipDetailsStep(file)) {
    case ZipDetailsStep::NotAnArchive:
        messages.show(QStringLiteral("File must have a ZIP extension\nin order to log details!"),
                      MessageBox::Information, QStringLiteral("Warning"));
        return;
    case ZipDetailsStep::ShowEntries:
        OpenZipForm(session, parent);
        return;
    case ZipDetailsStep::OfferLogging:
        break;
    }
    if (messages.show(QStringLiteral("There is currently no Zip information\nfor this file.\n\n"
                                     "Would you like to add it now?"),
                      questionYesNo, QStringLiteral("Confirm")) != MessageBox::Yes) {
        return;
    }
    // The answer is not used; once the logging runs, the progress window's Cancel is the way out.
    messages.show(QStringLiteral("Please insert the disk you've named\n\"") + session.DiskData.current().DiskName +
                      QStringLiteral("\".\n\nClick OK to begin logging."),
                  MessageBox::Information, QStringLiteral("Adding Zip Info"));
    // Leaving the try block, by an exception too, ends the wait cursor and the progress window
    // before a handler shows its box. The handlers use the session's message box because the
    // progress window's is gone by then.
    try {
        const WaitCursor hourglass;
        ProgressWindow progressWindow(session, QStringLiteral("Reading the archive"), parent);
        LoggingProgress progress = progressWindow.progress();
        LogZipEntries(*session.catalog(), session.services.drives, progressWindow.messages(), file.FilePath,
                      file.FileName, file.FileID, &progress);
        // The flag the logger set shows in the file view, and the ZIP indicator with it.
        session.FileData.reread(session.FileData.currentRow());
    } catch (const CatalogError &error) {
        showFailure(session.services.messages, error.text());
        return;
    } catch (const LoggingCancelled &) {
        showCancelled(messages);
        return;
    }
    // Read from the view again and not from file, a copy made before the logging. If the flag is
    // still unset, the command ends without opening the window.
    if (session.FileData.current().ZipInfo) {
        OpenZipForm(session, parent);
    }
}
