#pragma once

#include "views/zipentryview.h"

#include <QDialog>

#include <optional>

class QPlainTextEdit;
class QTableView;
class Session;

// The ZIP details window: the recorded entries of the archive current in the main window's file
// view, the comment of the current entry, Delete and Done. Done, the close button and Escape
// save a comment being typed; a confirmed Delete removes the entries and closes.
class ZipForm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZipForm)

public:
    // Loads the window on the file view's current file, its first entry current.
    ZipForm(Session &session, QWidget *parent);
    ~ZipForm() override;

    ZipEntryView &zipData() { return m_ZipData; }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void deleteEntries();

    Session &m_session;
    qint64 m_fileId;
    QString m_shownName;
    ZipEntryView m_ZipData;
    QTableView *m_grdZip;
    QPlainTextEdit *m_txtComments;
};

// Opens ZipForm on the file view's current archive, modal and centred, with the entry of this
// ItemID current when it is given (and recorded); returns when the window has closed.
void OpenZipForm(Session &session, QWidget *parent, std::optional<qint64> itemId = std::nullopt);

// The ZIP details command: for the current file of the main window, whose name must end in ZIP,
// shows the recorded entries, or offers to log them from the diskette first.
void ShowZipDetails(Session &session, QWidget *parent);
