#pragma once

#include "platform/printtarget.h"

#include <QStringList>

// A printer that writes every step of a job as a line of text ("text 500,250 Disk Name"), so a
// test reads back what was drawn where and where the pages break.
class RecordingPrintTarget final : public PrintTarget
{
public:
    std::unique_ptr<PrintPage> selectPrinter() override
    {
        ++asked;
        if (cancel) {
            return nullptr;
        }
        return std::make_unique<Page>(*this);
    }

    bool cancel = false;
    int asked = 0;
    int pageWidth = 12240;    // a Letter page less 500 twips of margin on each side
    int characterWidth = 120; // every character of a text as wide, about Arial 12's average
    QStringList steps;

private:
    class Page final : public PrintPage
    {
    public:
        explicit Page(RecordingPrintTarget &target)
            : m_target(target)
        {}

        int pageWidth() const override { return m_target.pageWidth; }
        void setFont(const QString &family, int pointSize) override
        {
            record(QStringLiteral("font %1 %2").arg(family).arg(pointSize));
        }
        void setBoldItalic(bool on) override { record(on ? "bold italic on" : "bold italic off"); }
        void setLineWidth(int width) override { record(QStringLiteral("line width %1").arg(width)); }
        void line(QPoint from, QPoint to) override
        {
            record(QStringLiteral("line %1,%2 %3,%4").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()));
        }
        void text(QPoint at, const QString &text) override
        {
            record(QStringLiteral("text %1,%2 %3").arg(at.x()).arg(at.y()).arg(text));
        }
        int textWidth(const QString &text) const override { return int(text.size()) * m_target.characterWidth; }
        void newPage() override { record("new page"); }
        void end() override { record("end"); }

    private:
        void record(const QString &step) { m_target.steps.append(step); }

        RecordingPrintTarget &m_target;
    };
};
