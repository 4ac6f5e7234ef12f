/*
 * Presents the outcome of a recognition check as a heading, a table with one line per gesture, and
 * a painted timeline. A result enters through showResult, which copies it, fills the table, passes
 * it on to the timeline and only then fits and shows the dialog. The timeline keeps its own copy
 * and repaints from it at any time. Save hands the dialog's copy to the core and shows either the
 * file written or the first error.
 */
#include "RecognitionCheckResultWindow.h"

#include "ApplicationCore.h"
#include "Dialogs.h"
#include "RecognitionCheckReport.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace okulon {

namespace {

// The lane height and the scale height make up the timeline's height; the label width is the strip
// left of the time axis. The painting and the size hint both use them, so a change here keeps the
// two in step.
constexpr int LaneHeightPx = 22;
constexpr int LabelWidthPx = 56;
constexpr int TimelineWidthPx = 560;
constexpr int MarkWidthPx = 3;
constexpr int ScalePx = 16;

// The order must match the cells built in showResult, which are placed by index. The table takes
// its column count from this list.
QStringList Columns()
{
    return {QStringLiteral("Row"),      QStringLiteral("Gesture"), QStringLiteral("Asked"),
            QStringLiteral("Recognised"), QStringLiteral("Missed"), QStringLiteral("False"),
            QStringLiteral("Median ms"), QStringLiteral("Worst ms")};
}

// Tests whether a value is present, not whether it is zero: a time of 0 ms reads "0", and only a
// missing time reads "-".
QString MsText(const std::optional<std::uint32_t>& ms)
{
    return ms ? QString::number(*ms) : QStringLiteral("-");
}

} // namespace

CheckTimeline::CheckTimeline(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("checkTimeline"));
    setToolTip(QStringLiteral("Prompts as bands, one line per gesture; decisions as marks: green recognised when "
                              "asked, red recognised when not asked, grey the open eyes or no sample"));
}

// A repeated recognition shares the green of a hit. Any kind not named here falls to grey.
QColor CheckTimeline::MarkColour(CheckMark::Kind kind)
{
    switch (kind) {
    case CheckMark::Kind::Hit:
    case CheckMark::Kind::Again:
        return QColor(0, 150, 0);
    case CheckMark::Kind::False:
        return QColor(210, 0, 0);
    default:
        return QColor(140, 140, 140);
    }
}

// The new row count can change the height, so the layout is told to ask for the size hint again
// before the repaint is scheduled.
void CheckTimeline::setResult(const CheckResult& result)
{
    m_result = result;
    updateGeometry();
    update();
}

// Four rows give 616 by 104 pixels: 56 + 560 wide, 4 * 22 + 16 high. An empty result still counts
// as one lane, leaving room for the scale.
QSize CheckTimeline::sizeHint() const
{
    const int lanes = std::max<int>(1, static_cast<int>(m_result.rows.size()));
    return {LabelWidthPx + TimelineWidthPx, lanes * LaneHeightPx + ScalePx};
}

void CheckTimeline::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int lanes = std::max<int>(1, static_cast<int>(m_result.rows.size()));
    const int width = std::max(1, this->width() - LabelWidthPx - 1);
    // At least 1, so that a result of zero length does not divide by zero below.
    const double length = std::max<double>(1, m_result.lengthMs);
    // Maps a time to a pixel column right of the labels. With the widget 616 wide, width is 559,
    // and 15000 ms of a 30000 ms check lands at 56 + 279 = 335, the fraction being cut off.
    const auto xOf = [&](std::uint32_t ms) { return LabelWidthPx + static_cast<int>(ms * width / length); };
    // Finds the lane by the gesture's row number, since lanes follow the order of the result's
    // rows and not the numbers themselves. Returns -1 for a row the result does not list.
    const auto laneOf = [&](int row) {
        for (std::size_t i = 0; i < m_result.rows.size(); ++i)
            if (m_result.rows[i].gesture.row == row)
                return static_cast<int>(i);
        return -1;
    };

    p.setPen(Qt::black);
    for (int i = 0; i < static_cast<int>(m_result.rows.size()); ++i)
        p.drawText(QRect(0, i * LaneHeightPx, LabelWidthPx - 4, LaneHeightPx), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Row %1").arg(m_result.rows[static_cast<std::size_t>(i)].gesture.row));
    // Bands are painted before the marks so that the marks stay visible on top of them.
    for (const CheckPrompt& prompt : m_result.prompts) {
        const int lane = laneOf(prompt.gesture.row);
        if (lane < 0)
            continue;
        // A prompt whose end lies beyond the length of the check is cut off at the end of the
        // axis, and a very short one still gets one pixel.
        const QRect band(xOf(prompt.startMs), lane * LaneHeightPx + 3,
                         std::max(1, xOf(std::min(prompt.endMs, m_result.lengthMs)) - xOf(prompt.startMs)),
                         LaneHeightPx - 6);
        p.fillRect(band, QColor(200, 220, 255));
    }
    for (const CheckMark& mark : m_result.marks) {
        const int lane = laneOf(mark.row);
        // A decision without a lane of its own is drawn across all lanes, so it shows whichever
        // gesture was being asked for. The bar starts one pixel early to centre its three pixels
        // on the time.
        const QRect bar = lane >= 0 ? QRect(xOf(mark.atMs) - 1, lane * LaneHeightPx + 1, MarkWidthPx, LaneHeightPx - 2)
                                    : QRect(xOf(mark.atMs) - 1, 0, MarkWidthPx, lanes * LaneHeightPx);
        p.fillRect(bar, MarkColour(mark.kind));
    }
    // Seconds along the bottom.
    const int base = lanes * LaneHeightPx;
    p.setPen(Qt::darkGray);
    p.drawLine(LabelWidthPx, base, LabelWidthPx + width, base);
    // Labels stand every 5 seconds up to and including 60000 ms and every 10 seconds beyond, which
    // keeps them from crowding. A check of 45 seconds gets ten, from 0 s to 45 s.
    const int step = m_result.lengthMs > 60000 ? 10 : 5;
    for (std::uint32_t s = 0; s * 1000 <= m_result.lengthMs; s += step) {
        const int x = xOf(s * 1000);
        p.drawLine(x, base, x, base + 3);
        p.drawText(QRect(x - 20, base + 2, 40, ScalePx - 2), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("%1 s").arg(s));
    }
}

RecognitionCheckResultWindow::RecognitionCheckResultWindow(ApplicationCore& core, IDialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_core(core)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("RecognitionCheckResult"));
    setWindowTitle(QStringLiteral("Recognition Check"));

    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("lHeading"));
    heading->setWordWrap(true);

    table = new QTableWidget(0, static_cast<int>(Columns().size()), this);
    table->setObjectName(QStringLiteral("tResult"));
    table->setHorizontalHeaderLabels(Columns());
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

    timeline = new CheckTimeline(this);

    savedTo = new QLabel(this);
    savedTo->setObjectName(QStringLiteral("lSavedTo"));
    savedTo->setWordWrap(true);
    savedTo->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(this);
    // The action role leaves the dialog open after saving, while the reject role of Close ends it
    // through the rejected signal.
    saveButton = buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::ActionRole);
    saveButton->setObjectName(QStringLiteral("bSave"));
    saveButton->setToolTip(QStringLiteral("Write the table to a CSV file beside the profile"));
    closeButton = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    closeButton->setObjectName(QStringLiteral("bClose"));
    closeButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, &RecognitionCheckResultWindow::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(table);
    auto* legend = new QLabel(QStringLiteral("Timeline: prompts as blue bands, decisions as marks (green: asked "
                                             "for and recognised, red: recognised when not asked for, grey: open "
                                             "eyes or no sample)"),
                              this);
    legend->setWordWrap(true);
    layout->addWidget(legend);
    layout->addWidget(timeline);
    layout->addWidget(savedTo);
    layout->addWidget(buttons);
}

// Can be called again for each new check: the copy, the heading and the table are replaced, and
// the caller's result is not needed afterwards.
void RecognitionCheckResultWindow::showResult(const CheckResult& result)
{
    m_result = result;
    heading->setText(result.partial
                         ? QStringLiteral("Partial result: the check was ended after %1 of %2 prompts.")
                               .arg(result.promptsRun)
                               .arg(result.promptsPlanned)
                         : QStringLiteral("The check is complete: %1 prompts.").arg(result.promptsPlanned));
    // Only the row count is set here; each cell is replaced below.
    table->setRowCount(static_cast<int>(result.rows.size()));
    for (int i = 0; i < static_cast<int>(result.rows.size()); ++i) {
        const CheckRowResult& r = result.rows[static_cast<std::size_t>(i)];
        const QStringList cells = {QString::number(r.gesture.row),
                                   QString::fromStdString(GestureText(r.gesture.eyes)),
                                   QString::number(r.asked),
                                   QString::number(r.recognised),
                                   QString::number(r.missed),
                                   QString::number(r.falseDecisions),
                                   MsText(r.medianMs),
                                   MsText(r.worstMs)};
        for (int c = 0; c < cells.size(); ++c) {
            // The table takes ownership of the item and deletes the one that was in that cell
            // before.
            auto* item = new QTableWidgetItem(cells.at(c));
            item->setTextAlignment(c == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(i, c, item);
        }
    }
    timeline->setResult(result);
    // A path left from an earlier save would not belong to this result.
    savedTo->clear();
    saveButton->setEnabled(true);
    // Comes after the table and the timeline are filled, because the fitted size depends on both.
    adjustSize();
    show();
    raise();
    activateWindow();
}

// On failure only the first error is shown and the line with the saved path stays as it was. On
// success the path comes back from the core through the file argument.
void RecognitionCheckResultWindow::save()
{
    QString file;
    const CommandErrors errors = m_core.SaveCheckResult(m_result, file);
    if (!errors.empty()) {
        m_dialogs.showError(this, QString::fromStdString(errors.front()));
        return;
    }
    savedTo->setText(QStringLiteral("Saved to %1").arg(QDir::toNativeSeparators(file)));
}

} // namespace okulon
