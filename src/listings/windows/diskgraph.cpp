/*
 * Shows the catalog's figures in a modal window of fixed size. ShowStatistics gathers the figures
 * first and builds the window only when that succeeded. The constructor then lays out whatever
 * lines statisticsLines returns, recognising two of them by name to place the rules and the path.
 * Nothing is read from the catalog once the window exists.
 */
#include "listings/windows/diskgraph.h"

#include "catalog/catalogerror.h"
#include "listings/statistics.h"
#include "platform/messagebox.h"
#include "platform/qt/centerform.h"
#include "platform/qt/controls.h"
#include "platform/screeninfo.h"
#include "platform/twips.h"
#include "shell/session.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DiskGraph::DiskGraph(const CatalogStatistics &figures, qreal dpi, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DiskGraph"));
    setWindowTitle(QStringLiteral("Statistics"));
    // Lengths below are in twips, 1440 to the inch, turned into pixels for the given dpi: 180
    // twips at 96 dpi are 12 pixels.
    const TwipsLayout px(dpi);

    auto *frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QFont arial = font();
    arial.setFamily(QStringLiteral("Arial"));
    // Set on the frame, the font reaches the labels because they are its children; the button
    // belongs to the dialog and keeps the dialog's font.
    frame->setFont(arial);

    // A caption and its value a line, a rule between the counts, the space and the catalog file;
    // the catalog's path goes on a line of its own below its caption, however long it is.
    auto *lines = new QGridLayout(frame);
    lines->setContentsMargins(px(180), px(180), px(180), px(180));
    lines->setHorizontalSpacing(px(300));
    lines->setVerticalSpacing(px(120));
    int row = 0;
    for (const StatisticsLine &line : statisticsLines(figures)) {
        if (line.name == QLatin1String("SpaceUsed") || line.name == QLatin1String("MDBPath")) {
            auto *rule = new QFrame(frame);
            rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
            lines->addWidget(rule, row++, 0, 1, 2);
        }
        lines->addWidget(new QLabel(line.caption, frame), row, 0);
        auto *value = new QLabel(line.value, frame);
        value->setObjectName(line.name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (line.name == QLatin1String("MDBPath")) {
            lines->addWidget(value, ++row, 0, 1, 2);
        } else {
            lines->addWidget(value, row, 1);
        }
        ++row;
    }

    QPushButton *btnDone = commandButton(QStringLiteral("btnDone"), QStringLiteral("&Ok"), this);
    btnDone->setMinimumSize(px(1095), px(375));
    btnDone->setDefault(true);
    connect(btnDone, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(px(120), px(120), px(120), px(120));
    layout->addWidget(frame);
    layout->addWidget(btnDone, 0, Qt::AlignHCenter);
    // The window fits what it shows: a long path, a larger font or a longer caption widen it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowStatistics(Session &session, QWidget *parent)
{
    if (session.DiskData.rowCount() == 0) {
        return;
    }
    // Declared outside the try so that the window can use it afterwards; a failed read shows its
    // message and returns before any window is made.
    CatalogStatistics figures;
    try {
        figures = gatherStatistics(*session.catalog(), session.settings.CatalogFolder, session.settings.CatalogPath);
    } catch (const CatalogError &error) {
        showFailure(session.services.messages, error.text());
        return;
    }
    DiskGraph window(figures, session.services.screen.logicalDpi(), parent);
    CenterForm(&window, session.services.screen);
    window.exec();
}
