/*
 * Draws a print job with QPainter, converting between twips and the printer's own units.
 * selectPrinter prepares a printer, lets the dialog change it, and passes it to a page that owns
 * it from then on. Font and pen are kept as members and handed to the painter at each drawing
 * step, so setting them needs no active painter.
 */
#include "platform/qt/qtprinttarget.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// At 600 dots per inch, 720 twips are 300 device units.
constexpr qreal twipsPerInch = 1440.0;

} // namespace

QtPrintPage::QtPrintPage(std::unique_ptr<QPrinter> printer)
    : m_printer(std::move(printer))
    , m_pen(Qt::black)
{
    // A printer that cannot be opened leaves the painter inactive: every step is then skipped.
    m_painter.begin(m_printer.get());
}

QtPrintPage::~QtPrintPage()
{
    // Does nothing if the job was already ended; otherwise a page dropped early still ends its
    // job.
    end();
}

QPointF QtPrintPage::device(QPoint twips) const
{
    return {twips.x() * m_printer->logicalDpiX() / twipsPerInch, twips.y() * m_printer->logicalDpiY() / twipsPerInch};
}

int QtPrintPage::pageWidth() const
{
    // The reverse of device(): 4800 units at 600 dots per inch are 11520 twips.
    return qRound(m_printer->width() * twipsPerInch / m_printer->logicalDpiX());
}

void QtPrintPage::setFont(const QString &family, int pointSize)
{
    m_font.setFamily(family);
    m_font.setPointSize(pointSize);
}

void QtPrintPage::setBoldItalic(bool on)
{
    m_font.setBold(on);
    m_font.setItalic(on);
}

void QtPrintPage::setLineWidth(int width)
{
    // Not converted from twips, unlike positions.
    m_pen.setWidth(width);
}

void QtPrintPage::line(QPoint from, QPoint to)
{
    if (m_painter.isActive()) {
        m_painter.setPen(m_pen);
        m_painter.drawLine(device(from), device(to));
    }
}

void QtPrintPage::text(QPoint at, const QString &text)
{
    if (m_painter.isActive()) {
        m_painter.setPen(m_pen);
        m_painter.setFont(m_font);
        // The painter places a text by its baseline; the listing gives its top edge.
        const QPointF top = device(at);
        m_painter.drawText(QPointF(top.x(), top.y() + m_painter.fontMetrics().ascent()), text);
    }
}

int QtPrintPage::textWidth(const QString &text) const
{
    // Measured for the printer rather than the screen, so the width fits what text() draws.
    return qRound(QFontMetricsF(m_font, m_printer.get()).horizontalAdvance(text) * twipsPerInch /
                  m_printer->logicalDpiX());
}

void QtPrintPage::newPage()
{
    if (m_painter.isActive()) {
        m_printer->newPage();
    }
}

void QtPrintPage::end()
{
    if (m_painter.isActive()) {
        m_painter.end();
    }
}

std::unique_ptr<PrintPage> QtPrintTarget::selectPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Without a printer, PDF output is set before the dialog opens, so it starts from a usable
    // choice.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QDir::home().filePath(QStringLiteral("voldex.pdf")));
    }
    // The dialog works on the printer through a bare pointer, so the printer is declared first and
    // outlives it.
    QPrintDialog dialog(printer.get(), QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Select Printer"));
    // No page range, selection or current page: a listing is printed whole.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted) {
        return nullptr;
    }
    // Each listing goes out once, whatever count the dialog offered.
    printer->setCopyCount(1);
    // Set after the dialog, which writes the user's choices into the printer.
    printer->setPrintRange(QPrinter::AllPages);
    return std::make_unique<QtPrintPage>(std::move(printer));
}
