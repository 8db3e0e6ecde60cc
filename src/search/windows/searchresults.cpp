#include "search/windows/searchresults.h"

#include "catalog/catalogerror.h"
#include "logging/windows/zipform.h"
#include "platform/countformat.h"
#include "platform/messagebox.h"
#include "platform/qt/controls.h"
#include "platform/qt/waitcursor.h"
#include "platform/screeninfo.h"
#include "platform/twips.h"
#include "search/windows/gotohit.h"
#include "shell/session.h"
#include "views/displayformats.h"

#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shows sizes and dates as the main window's grids do.
class ResultCellDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime stamp = value.toDateTime();
            return DisplayFormats::shortDate(stamp) + QLatin1Char(' ') + DisplayFormats::shortTime(stamp);
        }
        if (value.typeId() == QMetaType::LongLong) {
            return DisplayFormats::count(value.toLongLong());
        }
        return QStyledItemDelegate::displayText(value, locale);
    }
};

} // namespace

SearchResults::SearchResults(Session &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_results(this)
{
    setObjectName(QStringLiteral("SearchResults"));
    setWindowTitle(QStringLiteral("Search Results"));
    const qreal dpi = session.services.screen.logicalDpi();

    QFrame *listFrame = panel(QStringLiteral("ListFrame"), this);
    m_ResultList = named(new QTableView(listFrame), QStringLiteral("ResultList"), QStringLiteral("Results"));
    m_ResultList->setModel(&m_results);
    // Rows of one height: a list of a million rows never measures the rows it does not show.
    m_ResultList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_ResultList->verticalHeader()->hide();
    m_ResultList->setShowGrid(false);
    m_ResultList->setWordWrap(false);
    m_ResultList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ResultList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ResultList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ResultList->setItemDelegate(new ResultCellDelegate(m_ResultList));
    const int character = m_ResultList->fontMetrics().averageCharWidth();
    const int widths[] = {16, 18, 10, 20, 16, 14};
    for (int column = 0; column < SearchResultModel::ColumnCount; ++column) {
        m_ResultList->setColumnWidth(column, widths[column] * character);
    }
    QHeaderView *headings = m_ResultList->horizontalHeader();
    headings->setSectionsClickable(true);
    headings->setSortIndicatorShown(true);
    headings->setSortIndicator(-1, Qt::AscendingOrder);
    headings->setStretchLastSection(true);
    connect(headings, &QHeaderView::sortIndicatorChanged, this, &SearchResults::sortBy);
    m_ResultList->installEventFilter(this);
    (new QVBoxLayout(listFrame))->addWidget(m_ResultList);

    m_Statement = new QLabel(this);
    m_Statement->setObjectName(QStringLiteral("Statement"));
    m_lblHits = new QLabel(this);
    m_lblHits->setObjectName(QStringLiteral("lblHits"));

    QFrame *buttonFrame = panel(QStringLiteral("ButtonFrame"), this);
    m_btnGoto = commandButton(QStringLiteral("btnGoto"), QStringLiteral("&Goto"), buttonFrame);
    QPushButton *btnDone = commandButton(QStringLiteral("btnDone"), QStringLiteral("D&one"), buttonFrame);
    buttonRow({m_btnGoto, btnDone}, buttonFrame);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(listFrame, 1);
    layout->addWidget(m_Statement);
    layout->addWidget(m_lblHits);
    layout->addWidget(buttonFrame);
    resize(twipsToPixels(9600, dpi), twipsToPixels(4800, dpi));

    // A click or a move of the selection by keyboard; the list becoming current by focus alone
    // selects nothing.
    const auto enableGoto = [this] { m_btnGoto->setEnabled(true); };
    connect(m_ResultList, &QTableView::clicked, this, enableGoto);
    connect(m_ResultList->selectionModel(), &QItemSelectionModel::selectionChanged, this, enableGoto);
    connect(m_ResultList, &QTableView::doubleClicked, this, &SearchResults::GotoSearchHit);
    connect(m_btnGoto, &QPushButton::clicked, this, &SearchResults::GotoSearchHit);
    connect(btnDone, &QPushButton::clicked, this, &SearchResults::returnToSavedDisk);
    connect(&m_results, &SearchResultModel::failed, this,
            [this](const QString &text) { showFailure(m_session.services.messages, text); });
}

void SearchResults::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        // The catalog may have changed since the window was last shown: the details are read anew.
        m_results.setCatalog(m_session.catalog());
        m_Statement->setText(QStringLiteral("Search for: ") + m_session.search.lastText);
        const int hits = m_results.rowCount();
        m_lblHits->setText(hits == 1 ? QStringLiteral("1 hit") : formatCount(hits) + QStringLiteral(" hits"));
        m_btnGoto->setEnabled(m_showing != NewHits);
    }
}

void SearchResults::hideEvent(QHideEvent *event)
{
    // The reader holds statements open on the catalog, which the main window may then change.
    readAllHits();
    // Nor are its rows read while the window is hidden, when the catalog may be closed.
    m_results.setCatalog(nullptr);
    QDialog::hideEvent(event);
}

void SearchResults::sortBy(int column, Qt::SortOrder order)
{
    if (column == m_results.sortColumn() && column < 0) {
        return;
    }
    WaitCursor waiting;
    try {
        m_results.sort(column, order);
    } catch (const CatalogError &error) {
        showFailure(m_session.services.messages, error.text());
        // The heading shows the order the rows kept.
        const QSignalBlocker quiet(m_ResultList->horizontalHeader());
        m_ResultList->horizontalHeader()->setSortIndicator(m_results.sortColumn(), m_results.sortOrder());
    }
}

// Returns false when the engine failed, after the user has been told; the list is empty then, and
// row numbers taken before are no longer valid.
bool SearchResults::readAllHits()
{
    try {
        m_results.readAll();
        return true;
    } catch (const CatalogError &error) {
        // Clearing also drops the reader, so the read made when the window is hidden finds nothing
        // to do and cannot fail a second time.
        m_results.clear();
        showFailure(m_session.services.messages, error.text());
        return false;
    }
}

void SearchResults::showHits(Showing showing)
{
    m_showing = showing;
    if (showing == NewHits) {
        // A new search's rows come in the order of their lines, whatever heading was clicked last.
        const QSignalBlocker quiet(m_ResultList->horizontalHeader());
        m_ResultList->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    exec();
}

bool SearchResults::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ResultList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            GotoSearchHit();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SearchResults::GotoSearchHit()
{
    const QModelIndexList selected = m_ResultList->selectionModel()->selectedRows();
    // Goto can be enabled with nothing selected, as after the model's reset at the end of reading,
    // which drops the selection.
    if (selected.isEmpty()) {
        return;
    }
    // The hit is taken before the rest are read, which orders the lines anew.
    const SearchHit hit = m_results.hit(selected.constFirst().row());
    // Moving the views can save a note being typed, so the reader has to be done with the catalog
    // before that.
    if (m_results.reading() && !readAllHits()) {
        return;
    }
    if (!moveViewsTo(hit)) {
        return;
    }
    // The window is hidden before the archive's form opens on the main window. All hits have been
    // read by now, so hiding has no reading left to do.
    accept();
    if (hit.kind == SearchHit::ZipEntry) {
        OpenZipForm(m_session, parentWidget(), hit.itemId);
    }
}

bool SearchResults::moveViewsTo(const SearchHit &hit)
{
    return moveViewsToHit(m_session, hit, QStringLiteral("Search Results"));
}

void SearchResults::returnToSavedDisk()
{
    // Accepting comes first because it hides the window, and hideEvent() then reads the remaining
    // hits before the views below are moved.
    accept();
    DiskView &disks = m_session.DiskData;
    // Without any disk there is no first row to fall back on.
    if (disks.rowCount() == 0) {
        return;
    }
    // The saved disk, or the first one when it has been deleted since.
    const int saved = disks.rowOf(m_session.search.savedDiskId);
    // When the row cannot be changed, the files shown are left as they are.
    if (!disks.setCurrentRow(saved >= 0 ? saved : 0)) {
        return;
    }
    // The files in the order they were logged, whatever order the grid had.
    m_session.FileData.setSource(disks.current().ID, FileOrder::Natural);
    m_session.FileData.refresh();
}

// Gives the one results window of the main window, making it on the first call, so its hits are
// still there when it is shown again. The main window owns it as its parent, and callers must not
// delete it.
SearchResults *LoadSearchResults(Session &session, QWidget *main)
{
    auto *results = main->findChild<SearchResults *>(QString(), Qt::FindDirectChildrenOnly);
    return results ? results : new SearchResults(session, main);
}
