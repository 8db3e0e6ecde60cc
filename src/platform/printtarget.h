#pragma once

#include <QPoint>
#include <QString>

#include <memory>

// One print job as it is drawn, page after page. Positions are in twips from the top left corner
// of the printable page; a text's top edge stands at its y. A step the printer cannot carry out is
// skipped and the job goes on with the next one.
class PrintPage
{
public:
    virtual ~PrintPage() = default;

    // Width of the printable page, in twips.
    virtual int pageWidth() const = 0;
    virtual void setFont(const QString &family, int pointSize) = 0;
    virtual void setBoldItalic(bool on) = 0;
    // In the printer's own device units.
    virtual void setLineWidth(int width) = 0;
    virtual void line(QPoint from, QPoint to) = 0;
    virtual void text(QPoint at, const QString &text) = 0;
    // How wide the text is drawn in the font set, in twips.
    virtual int textWidth(const QString &text) const = 0;
    virtual void newPage() = 0;
    // Ends the job: the printer gets it now.
    virtual void end() = 0;
};

// The printer dialog ("Select Printer"): the user picks a printer, or a PDF file.
class PrintTarget
{
public:
    virtual ~PrintTarget() = default;
    // A job on the chosen printer; null when the user cancels or the dialog fails.
    virtual std::unique_ptr<PrintPage> selectPrinter() = 0;
};
