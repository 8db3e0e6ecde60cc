/*
 * Shows the hits of a search in a modal window and takes the main window to the one chosen. The
 * model may still be reading hits while the window is open, so the window has all of them read
 * before it moves the views or is hidden. A failure in that reading empties the list, while one in
 * the model's own background reading is only reported. Goto, double click and Enter lead to
 * GotoSearchHit(), and Done goes back to the disk that was current when the search was started.
 * The window is made once and found again among the main window's children.
 */
#include "search/windows/searchresults.h"

#include "catalog/catalogerror.h"
#include "logging/windows/zipform.h"
#include "platform/countformat.h"
#include "platform/messagebox.h"
#include "platform/qt/controls.h"
#include "platform/screeninfo.h"
#include "platform/twips.h"
#include "search/windows/gotohit.h"
#include "shell/session.h"

#include <QApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Draws a result line's three fields (name, "on disk " or "in file ", where) each in a column of
// its own, as a list box's tab stops would; a field wider than its column pushes the rest of its
// line along.
class ResultLineDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the item without its text, and the fields are then drawn on top one by one,
    // since an item view has no tab stops of its own.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        // The line "README.TXT  \ton disk \tGames 1" gives three fields, the first still padded
        // with spaces.
        const QStringList fields = item.text.split(QLatin1Char('\t'));
        // With the text gone the style draws just the background, the selection and the focus
        // frame.
        item.text.clear();
        const QStyle *style = item.widget ? item.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

        // Qt's common style insets an item's text by the same amount, so the fields start where
        // ordinary item text would.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &item, item.widget) + 1;
        const QRect room =
            style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget).adjusted(margin, 0, -margin, 0);
        const int character = item.fontMetrics.averageCharWidth();
        const int columns[] = {16 * character, 10 * character};
        // The pen must be chosen by state, as the style does for its own text, or a selected line
        // would be hard to read on its highlight.
        const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (item.state & QStyle::State_Active) ? QPalette::Active
                                                                                 : QPalette::Inactive;
        painter->save();
        painter->setPen(item.palette.color(group, item.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                      : QPalette::Text));
        int left = room.left();
        for (qsizetype field = 0; field < fields.size(); ++field) {
            const QString &text = fields.at(field);
            painter->drawText(QRect(left, room.top(), room.right() - left, room.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, text);
            const int column = field < 2 ? columns[field] : 0;
            // Padding is trimmed off before measuring, so a short name keeps to its column. With
            // characters 7 pixels wide the first column is 112 pixels; a name measuring 140 moves
            // the next field to 147 instead, leaving one character's gap.
            left += std::max(column, item.fontMetrics.horizontalAdvance(text.trimmed()) + character);
        }
        painter->restore();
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
    m_ResultList = named(new QListView(listFrame), QStringLiteral("ResultList"), QStringLiteral("Results"));
    // The model must be set before the connections below, because the selection model they use is
    // made for it.
    m_ResultList->setModel(&m_results);
    // Rows of one height: a list of a million lines never measures the lines it does not show.
    m_ResultList->setUniformItemSizes(true);
    m_ResultList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ResultList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ResultList->setItemDelegate(new ResultLineDelegate(m_ResultList));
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
    resize(twipsToPixels(6600, dpi), twipsToPixels(4800, dpi));

    // A click or a move of the selection by keyboard; the list becoming current by focus alone
    // selects nothing.
    const auto enableGoto = [this] { m_btnGoto->setEnabled(true); };
    connect(m_ResultList, &QListView::clicked, this, enableGoto);
    connect(m_ResultList->selectionModel(), &QItemSelectionModel::selectionChanged, this, enableGoto);
    connect(m_ResultList, &QListView::doubleClicked, this, &SearchResults::GotoSearchHit);
    connect(m_btnGoto, &QPushButton::clicked, this, &SearchResults::GotoSearchHit);
    connect(btnDone, &QPushButton::clicked, this, &SearchResults::returnToSavedDisk);
    // The model signals this only for its background reading. readAll() throws instead, and
    // readAllHits() reports that, so no failure is shown twice.
    connect(&m_results, &SearchResultModel::failed, this,
            [this](const QString &text) { showFailure(m_session.services.messages, text); });
}

void SearchResults::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        m_Statement->setText(QStringLiteral("Search for: ") + m_session.search.lastText);
        const int hits = m_results.rowCount();
        m_lblHits->setText(hits == 1 ? QStringLiteral("1 hit") : formatCount(hits) + QStringLiteral(" hits"));
        // New hits come with nothing selected, so Goto waits for a choice; otherwise it can be
        // used at once.
        m_btnGoto->setEnabled(m_showing != NewHits);
    }
}

void SearchResults::hideEvent(QHideEvent *event)
{
    // The reader holds statements open on the catalog, which the main window may then change.
    readAllHits();
    QDialog::hideEvent(event);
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
    // Must be set before exec(), which shows the window and so runs showEvent(), where it is read.
    m_showing = showing;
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
