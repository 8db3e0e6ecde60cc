/*
 * Asks for a text and where to look for it, runs the search and hands the hits to the result model
 * it was given. Accept, Enter in the text box and Enter elsewhere except on Cancel all lead to
 * RunSearch, which closes the dialog when something was found and otherwise leaves it open for
 * another try. The first hits go over together with the reader of the rest, so the model goes on
 * reading after the dialog has closed.
 */
#include "search/windows/newsearch.h"

#include "platform/eventsounds.h"
#include "platform/qt/controls.h"
#include "search/searchresultmodel.h"
#include "search/searchrun.h"
#include "shell/session.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int longestSearchText = 20;

} // namespace

NewSearch::NewSearch(Session &session, SearchResultModel &results, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_results(results)
    , m_sText(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("NewSearch"));
    setWindowTitle(QStringLiteral("Search"));

    const QString prompt = QStringLiteral("Text to search for:");
    auto *label = new QLabel(prompt, this);
    m_SearchText = named(new QLineEdit(this), QStringLiteral("SearchText"), prompt);
    limitVisibleLength(m_SearchText, longestSearchText);
    label->setBuddy(m_SearchText);
    const QString wildcards =
        QStringLiteral("In file names * and ? are wildcards; a name without them matches whole names only.");
    auto *hint = new QLabel(wildcards, this);
    hint->setObjectName(QStringLiteral("lblWildcards"));
    hint->setWordWrap(true);
    m_SearchText->setAccessibleDescription(wildcards);

    auto *options = new QHBoxLayout;
    const QStringList captions{QStringLiteral("In file description"), QStringLiteral("In file name")};
    for (int index = 0; index < captions.size(); ++index) {
        auto *option = named(new QRadioButton(captions.at(index), this), QStringLiteral("sText"), captions.at(index));
        // The index is the button's id, which request reads back: 0 for the description, 1 for the
        // name.
        m_sText->addButton(option, index);
        options->addWidget(option);
    }
    m_sText->button(0)->setChecked(true);

    QPushButton *btnAccept = commandButton(QStringLiteral("btnAccept"), QStringLiteral("&Accept"), this);
    QPushButton *btnCancel = commandButton(QStringLiteral("btnCancel"), QStringLiteral("&Cancel"), this);
    QHBoxLayout *buttons = buttonRow({btnAccept, btnCancel});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_SearchText);
    layout->addWidget(hint);
    layout->addLayout(options);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter in the text box searches, and so does Enter anywhere else but on Cancel (keyPressEvent);
    // no button takes it as the dialog's default, which would search twice from the box.
    connect(m_SearchText, &QLineEdit::returnPressed, this, &NewSearch::RunSearch);
    connect(btnAccept, &QPushButton::clicked, this, &NewSearch::RunSearch);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_btnCancel = btnCancel;
}

void NewSearch::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The text box has searched already when its Enter comes up to the dialog.
    if (!enter || focusWidget() == m_SearchText) {
        // The base class still gets the other keys, among them Escape, which rejects the dialog.
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    if (focusWidget() == m_btnCancel) {
        reject();
    } else {
        RunSearch();
    }
}

SearchRequest NewSearch::request() const
{
    return {m_SearchText->text(), m_sText->checkedId() == 1 ? SearchField::Name : SearchField::Description};
}

void NewSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored;
    // focus and sound are left alone then.
    if (!event->spontaneous()) {
        m_SearchText->setFocus();
        m_session.PlayEventSound(SoundEvent::NewSearch);
    }
}

void NewSearch::RunSearch()
{
    // Noted before the search; without a current disk the ID saved earlier stays.
    if (m_session.DiskData.currentRow() >= 0) {
        m_session.search.savedDiskId = m_session.DiskData.current().ID;
    }
    const SearchRequest wanted = request();
    SearchRun run = runSearch(*m_session.catalog(), wanted, m_session.services.messages,
                              [this](SoundEvent event) { m_session.PlayEventSound(event); });
    // Nothing was searched, so the earlier results stay in the list.
    if (run.outcome == SearchOutcome::NoText) {
        return;
    }
    // A search that was made replaces the last one's lines, found or not.
    m_results.clear();
    if (run.outcome != SearchOutcome::Found) {
        return;
    }
    // The reader may be null, and the model then signals finished() at once. The catalog passed
    // must be the one searched, as the hits' IDs are looked up in it.
    m_results.setHits(std::move(run.hits), std::move(run.rest), m_session.catalog());
    // Remembered for searches that found something; a try without hits leaves the earlier text.
    m_session.search.lastText = wanted.text;
    accept();
}
