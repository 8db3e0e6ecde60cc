#pragma once

#include "platform/printtarget.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <memory>

class QPrinter;

// A print job drawn with QPainter on a QPrinter: a real printer, or a PDF file.
class QtPrintPage final : public PrintPage
{
    Q_DISABLE_COPY_MOVE(QtPrintPage)

public:
    explicit QtPrintPage(std::unique_ptr<QPrinter> printer);
    ~QtPrintPage() override;

    int pageWidth() const override;
    void setFont(const QString &family, int pointSize) override;
    void setBoldItalic(bool on) override;
    void setLineWidth(int width) override;
    void line(QPoint from, QPoint to) override;
    void text(QPoint at, const QString &text) override;
    int textWidth(const QString &text) const override;
    void newPage() override;
    void end() override;

private:
    QPointF device(QPoint twips) const;

    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    QFont m_font;
    QPen m_pen;
};

// The platform's print dialog, titled "Select Printer". Without any printer installed it offers a
// PDF file, so a listing can be printed all the same.
class QtPrintTarget final : public PrintTarget
{
public:
    std::unique_ptr<PrintPage> selectPrinter() override;
};
