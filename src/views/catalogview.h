#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <optional>

class Catalog;
class MessageBox;
struct NoteSave;

// A data view over catalog rows: a record source, Refresh (re-run it; the first row becomes
// current), a current row, and the current row's description as edited in the bound text box.
// An edit is kept pending until Update-record, which also runs when the current row changes, so
// a note being typed is saved before the view moves on.
class CatalogView : public QAbstractTableModel
{
    Q_OBJECT

public:
    CatalogView(QStringList headings, QObject *parent);

    void setCatalog(Catalog *catalog) { m_catalog = catalog; }
    Catalog *catalog() const { return m_catalog; }
    // Where the user is asked which note to keep when someone else changed the note being
    // edited meanwhile; without it, such an edit stays pending and failed() says why.
    void setMessages(MessageBox *messages) { m_messages = messages; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // -1 when the view holds no rows.
    int currentRow() const { return m_currentRow; }
    // Saves a pending edit first; refuses the move (returns false) when that save fails.
    bool setCurrentRow(int row);

    // The current row's description, with the pending edit if there is one.
    QString description() const;
    // An edit typed into the bound text box; written by updateRecord().
    void editDescription(const QString &text);
    bool hasPendingEdit() const { return m_pendingDescription.has_value(); }

    // Writes the pending edit to the catalog. False (and failed() emitted) when the engine
    // refuses; the edit then stays pending. When the row's note changed elsewhere since it was
    // read, the user sees both texts and keeps one of them.
    bool updateRecord();

    // Saves a pending edit, re-runs the record source and makes the first row current.
    bool refresh();

Q_SIGNALS:
    void currentRowChanged(int row);
    void failed(const QString &engineText);

protected:
    virtual int rows() const = 0;
    // Re-runs the record source; with no catalog open the view holds no rows.
    virtual void load(Catalog *catalog) = 0;
    virtual QString storedDescription(int row) const = 0;
    // Saves text as the row's note provided the row still holds the note the view read; the
    // view keeps what the row holds afterwards.
    virtual NoteSave storeDescription(Catalog &catalog, int row, const QString &text) = 0;

private:
    QStringList m_headings;
    // The edit given up for the other text (false), or saved over it (true).
    bool keepEdit(const QString &theirs, const QString &mine);

    Catalog *m_catalog = nullptr;
    MessageBox *m_messages = nullptr;
    int m_currentRow = -1;
    std::optional<QString> m_pendingDescription;
};
