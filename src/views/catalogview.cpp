/*
 * Keeps a table model's current row and one unsaved note in step with the catalog. Moving to
 * another row and refreshing both pass through updateRecord() first, because the pending text
 * belongs to m_currentRow and would otherwise land on the wrong record. Subclasses supply the rows
 * and the actual save; a CatalogError from either ends in failed().
 */
#include "views/catalogview.h"

#include "catalog/catalogerror.h"
#include "catalog/notes.h"
#include "platform/messagebox.h"

CatalogView::CatalogView(QStringList headings, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headings(std::move(headings))
{}

int CatalogView::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows();
}

int CatalogView::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

QVariant CatalogView::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_headings.size()) {
        return m_headings.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool CatalogView::setCurrentRow(int row)
{
    // The current row itself counts as success without a save or a signal, even -1 in an empty
    // view. With 5 rows and row 2 current, 2 gives true, while 5 and -1 give false.
    if (row == m_currentRow || row < 0 || row >= rows()) {
        return row == m_currentRow;
    }
    if (!updateRecord()) {
        return false;
    }
    m_currentRow = row;
    Q_EMIT currentRowChanged(row);
    return true;
}

QString CatalogView::description() const
{
    if (m_pendingDescription) {
        return *m_pendingDescription;
    }
    return m_currentRow < 0 ? QString() : storedDescription(m_currentRow);
}

// Without a current row there is nothing to attach the text to, so it is dropped.
void CatalogView::editDescription(const QString &text)
{
    if (m_currentRow >= 0) {
        m_pendingDescription = text;
    }
}

bool CatalogView::updateRecord()
{
    if (!m_pendingDescription || m_currentRow < 0 || !m_catalog) {
        return true;
    }
    try {
        // Until it is saved or the other text is kept: someone may change the note once more
        // while the user chooses.
        for (NoteSave save = storeDescription(*m_catalog, m_currentRow, *m_pendingDescription); !save.saved;
             save = storeDescription(*m_catalog, m_currentRow, *m_pendingDescription)) {
            // Keeping the other note ends the loop without a further write; the pending text is
            // then discarded below.
            if (!keepEdit(save.current, *m_pendingDescription)) {
                break;
            }
        }
    } catch (const CatalogError &error) {
        Q_EMIT failed(error.text());
        return false;
    }
    m_pendingDescription.reset();
    Q_EMIT dataChanged(index(m_currentRow, 0), index(m_currentRow, columnCount() - 1));
    return true;
}

bool CatalogView::keepEdit(const QString &theirs, const QString &mine)
{
    // Both notes go into one arg() call, so a "%2" inside the first note is not taken for a
    // placeholder.
    const QString text = QStringLiteral("Someone else changed this note while you were editing it.\n\n"
                                        "Their note:\n%1\n\nYour note:\n%2\n\n"
                                        "Keep your note? No keeps theirs.")
                             .arg(theirs, mine);
    // updateRecord() catches this, reports the text through failed() and leaves the edit pending.
    if (!m_messages) {
        throw CatalogError(text);
    }
    return m_messages->show(text, int(MessageBox::Question) | MessageBox::YesNo, QStringLiteral("Note changed")) ==
           MessageBox::Yes;
}

bool CatalogView::refresh()
{
    if (!updateRecord()) {
        return false;
    }
    beginResetModel();
    try {
        load(m_catalog);
    } catch (const CatalogError &error) {
        // A reset once begun must also end on failure, or attached views would stay in mid-reset.
        endResetModel();
        Q_EMIT failed(error.text());
        return false;
    }
    m_currentRow = rows() > 0 ? 0 : -1;
    endResetModel();
    // Emitted even if the row number is still 0, since another record may now be there.
    Q_EMIT currentRowChanged(m_currentRow);
    return true;
}
