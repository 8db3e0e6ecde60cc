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
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <iterator>

namespace {

constexpr int captionX = 180;
constexpr int valueX = 3240;
constexpr int ruleLeft = 120;
constexpr int ruleRight = 3780;
constexpr int frameMargin = 120;

} // namespace

DiskGraph::DiskGraph(const CatalogStatistics &figures, qreal dpi, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DiskGraph"));
    setWindowTitle(QStringLiteral("Statistics"));
    const TwipsLayout px(dpi);

    auto *frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QFont arial = font();
    arial.setFamily(QStringLiteral("Arial"));
    frame->setFont(arial);

    int right = ruleRight;
    const auto label = [&](int x, int y, const QString &text, const QString &name) {
        auto *widget = new QLabel(text, frame);
        widget->setObjectName(name);
        widget->move(px(x), px(y));
        widget->adjustSize();
        right = std::max(right, x + pixelsToTwips(widget->width(), dpi));
    };
    const auto rule = [&](int y) {
        auto *line = new QFrame(frame);
        line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        line->setLineWidth(1);
        line->setGeometry(px(ruleLeft), px(y), px(ruleRight - ruleLeft), 2);
    };
    // Each line's caption and value top, the rules between the groups; the path goes below its caption.
    struct Place
    {
        int captionY;
        int valueY;
    };
    constexpr Place places[] = {{180, 180},   {480, 480},   {780, 780},   {1080, 1080},
                                {1620, 1620}, {1980, 1980}, {2520, 2760}, {3120, 3120}};
    const QList<StatisticsLine> lines = statisticsLines(figures);
    Q_ASSERT(lines.size() == qsizetype(std::size(places)));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        label(captionX, places[index].captionY, lines.at(index).caption, QString());
        label(valueX, places[index].valueY, lines.at(index).value, lines.at(index).name);
    }
    rule(1440);
    rule(2400);

    // The frame grows with a long path; the window with the frame.
    const int frameWidth = right + frameMargin;
    constexpr int frameHeight = 3540;
    frame->setGeometry(px(frameMargin), px(frameMargin), px(frameWidth), px(frameHeight));

    constexpr int buttonWidth = 1095;
    constexpr int buttonHeight = 375;
    const int buttonTop = frameMargin + frameHeight + frameMargin;
    QPushButton *btnDone =
        commandButton(QStringLiteral("btnDone"), QStringLiteral("&Ok"),
                      px(frameMargin + (frameWidth - buttonWidth) / 2, buttonTop, buttonWidth, buttonHeight), this);
    btnDone->setDefault(true);
    connect(btnDone, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(px(frameWidth + 2 * frameMargin), px(buttonTop + buttonHeight + frameMargin));
}

void ShowStatistics(Session &session, QWidget *parent)
{
    if (session.DiskData.rowCount() == 0) {
        return;
    }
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
