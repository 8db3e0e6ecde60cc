/*
 * Shows the report's lines in a read-only text box and gives the same lines out to a printer or a
 * text file. The constructor keeps them in m_lines, and both printReport and saveReport work from
 * that list, not from the text box. Each starts with a choice by the user, and backing out of it
 * ends the method with nothing printed or written.
 */
#include "logging/windows/updatereport.h"

#include "listings/listings.h"
#include "platform/homefolder.h"
#include "platform/messagebox.h"
#include "platform/printtarget.h"
#include "platform/qt/controls.h"
#include "shell/session.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

constexpr int reportLeft = 500; // twips, as the listings' first column

} // namespace

UpdateReportWindow::UpdateReportWindow(Session &session, QStringList lines, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_lines(std::move(lines))
{
    setObjectName(QStringLiteral("UpdateReport"));
    setWindowTitle(QStringLiteral("Update Report"));

    auto *text =
        named(new QPlainTextEdit(this), QStringLiteral("ReportText"), QStringLiteral("What the update changed"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Read from m_lines, because lines has been moved from by now.
    text->setPlainText(m_lines.join(QLatin1Char('\n')));

    QPushButton *print = commandButton(QStringLiteral("btnPrint"), QStringLiteral("&Print..."), this);
    QPushButton *save = commandButton(QStringLiteral("btnSave"), QStringLiteral("&Save..."), this);
    QPushButton *close = commandButton(QStringLiteral("btnClose"), QStringLiteral("&Close"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttonRow({print, save, close}));
    resize(560, 400);

    connect(print, &QPushButton::clicked, this, &UpdateReportWindow::printReport);
    connect(save, &QPushButton::clicked, this, &UpdateReportWindow::saveReport);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void UpdateReportWindow::printReport()
{
    const std::unique_ptr<PrintPage> page = m_session.services.printer.selectPrinter();
    if (!page) {
        return;
    }
    ListingPages listing;
    // The first line becomes the heading and the others the rows: of three lines, the second and
    // third are rows. value(0) gives an empty string for an empty list, where at(0) would not be
    // allowed.
    listing.headings = {{reportLeft, m_lines.value(0)}};
    for (const QString &line : m_lines.mid(1)) {
        listing.rows.append({{reportLeft, line}});
    }
    printListing(listing, *page);
}

void UpdateReportWindow::saveReport()
{
    QString path;
    {
        QFileDialog chooser(this, QStringLiteral("Save Report"), userHome());
        chooser.setObjectName(QStringLiteral("ReportFile"));
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setNameFilter(QStringLiteral("Text files (*.txt)"));
        chooser.setDefaultSuffix(QStringLiteral("txt"));
        if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
            return;
        }
        path = chooser.selectedFiles().constFirst();
    }
    // QSaveFile writes to a temporary file and replaces path only in commit(), so a failure on the
    // way leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write((m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 || !file.commit()) {
        showFailure(m_session.services.messages, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
}
