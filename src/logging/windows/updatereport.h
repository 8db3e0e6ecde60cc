#pragma once

#include <QDialog>
#include <QStringList>

class Session;

// The window that shows what an update changed, "Update Report": the report's lines
// (updateReportLines), which Print sends to the printer the user picks, a line a row under the
// disk's heading, and Save writes as a UTF-8 text file chosen in a file chooser ("ReportFile").
// Close ends it.
class UpdateReportWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateReportWindow)

public:
    UpdateReportWindow(Session &session, QStringList lines, QWidget *parent);

    void printReport();
    void saveReport();

private:
    Session &m_session;
    QStringList m_lines;
};
